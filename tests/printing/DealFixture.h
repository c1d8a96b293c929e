#pragma once

// Deal fixtures for print-out tests.
//
// DealBuilder makes one deal (its Regt row and its Regt2 row) from a filled,
// plausible Maryland deal and the changes a test names; DealFixture is a data
// root with the real company and reference tables (RegFixture), Body rows,
// the report hub with every print-out registered, a fake printer catalogue
// and a preview presenter that keeps what it is shown.
//
// The value sets the print-outs branch on are listed here so every print-out
// test draws from the same ones: plate-tag codes, owner kinds with one or two
// owners, lease names with "#", empty and lettered amounts, "Unassigned"
// stickers and company types 0 (dealer), 3 (title service) and 4 (salvage).

#include "tests/common/FakePrinterCatalogue.h"
#include "printing/hub/TdmReport.h"
#include "printing/engine/ReportPreview.h"
#include "tests/common/RegFixture.h"

#include <QHash>
#include <QStringList>
#include <memory>

namespace dealfixture {

// The plate-tag codes the deal documents tell apart.
const QStringList& PlateTagCodes(); // N NR T TX W R SR SW ST D L LD UN X XI XU
// Owner kinds: individual, business, lease.
// Company types of the company table's CompType letters.
enum CompanyType { Dealer = 0, TitleService = 3, Salvage = 4 };

// Body rows added to the reference table: POLK code -> DMV body code.
const QList<QPair<QString, QString>>& BodyRows(); // {"SED","4D"}, {"AMB","AU"}, {"PKP","PK"}

class DealBuilder {
public:
    // A deal with every column a deal document reads filled (one individual
    // owner, new registration "N", dealer amounts in cents).
    explicit DealBuilder(const QString& control);

    DealBuilder& set(const QString& column, const QString& value);
    DealBuilder& plateTagCode(const QString& code) { return set("PlateTagCode", code); }
    // Individual owner(s): a second owner is given by a non-empty last name.
    DealBuilder& individual(const QString& first, const QString& middle, const QString& last);
    DealBuilder& coOwner(const QString& first, const QString& middle, const QString& last);
    // The owner's (the co-owner's) first and middle names as the clerk types
    // them into the entry form's one box, stored the way the form stores them.
    DealBuilder& ownerAsTyped(const QString& firstAndMiddle, const QString& last);
    DealBuilder& coOwnerAsTyped(const QString& firstAndMiddle, const QString& last);
    // Business owner; `secondName` is Own2LastName (may be empty).
    DealBuilder& business(const QString& name, const QString& secondName = QString());
    // Lease: owner kind "L" with the lessor's name and address.
    DealBuilder& lease(const QString& leaseName, const QString& address = QString());
    // Every amount column empty (or all set to `text`, e.g. "12A").
    DealBuilder& amounts(const QString& text);
    // The Regt2 values of the deal.
    DealBuilder& regt2(const QString& plateType, const QString& oldPlateType = QString());

    QString value(const QString& column) const { return values_.value(column); }
    const QString& control() const { return control_; }
    // Appends the Regt and Regt2 rows to the active company's tables.
    void insert() const;

    static const QStringList& AmountColumns();

private:
    QString control_;
    QHash<QString, QString> values_;
    QString plateType_ = QStringLiteral("PA"), oldPlateType_;
};

// A deal with every column of Regt filled: distinct, plausible values, the
// names and addresses long (a 45-character lienholder, a hyphenated double
// surname), so a print-out that reads the wrong column or cuts a value shows
// it; the owner's first and middle names, typed as one, run past the 20
// characters the first-name column keeps. Completed (status T) on
// 12/14/2026, individual owner and co-owner, new
// registration "N"; its Regt2 plate types are "PAS" and "PA".
DealBuilder FullDeal(const QString& control);

// A preview presenter that keeps every report it is shown.
struct KeptPreviews : rpt::PreviewPresenter {
    void present(const rpt::PreparedReport& r, const rpt::PrintTarget& t) override {
        shown.push_back(r);
        targets.push_back(t);
    }
    QList<rpt::PreparedReport> shown;
    QList<rpt::PrintTarget> targets;
};

} // namespace dealfixture

class DealFixture : public RegFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The company type the print-outs see (the active company's).
    void setCompanyType(dealfixture::CompanyType type);
    // Points the hub's query at the company's deals (ordered by Control),
    // marked as reading Regt.
    void selectDeals(const QString& where = QString());
    // Previews a kind over the selected deals; the prepared pages.
    rpt::PreparedReport preview(TReportKind kind);
    // Adds one deal and previews the kind over it.
    rpt::PreparedReport previewDeal(TReportKind kind, const dealfixture::DealBuilder& deal);

    ScopedFakePrinters printers_;
    dealfixture::KeptPreviews previews_;
    std::unique_ptr<TdmReport> hub_;
    QStringList errors_; // what the hub reported to its error log
};
