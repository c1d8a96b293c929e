#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class DealSession;
class FieldModel;
class TRegDataModule;

// The class side of the vehicle page: the class box's exit with its historic
// questions, the weight bands, purposes and tax-exemption lists, the GVW
// threshold guard, the historic age rules, the sales price limit and the
// local excise-tax estimate, and the rules of axles, weights, sales price
// and tax exemption.
//
// The lists, the tax arithmetic and the rules are plain functions of their
// inputs; the members bind them to the session's field model.
class VehicleClassRules : public QObject {
    Q_OBJECT
public:
    VehicleClassRules(DealSession& session, TRegDataModule* dataModule, QObject* parent = nullptr);

    // Registers the page hooks (FillGvwList, FillPurposeList,
    // EstimateExciseTax), the handlers and the validators.
    void install();

    // ---- item lists ----
    // The weight bands of a class code (trimmed, upper case).
    static QStringList GvwBands(const QString& classCode);
    // The purposes of a class code and its body class.
    static QStringList PurposeItems(const QString& classCode, const QString& bodyClass);
    // The tax exemptions offered by the company type letter.
    static QStringList TaxExemptItems(QChar companyType);

    // ---- tax ----
    // 5 % for deliveries up to 2007, 6 % from 2008 on.
    static double ExciseTaxRate(int deliveryYear);
    // The estimate in cents: the rate times price less trade-in, cut to the
    // cent (a fraction of a cent is dropped), never below 0.
    static qint64 ExciseTaxCents(qint64 priceCents, qint64 tradeCents, double rate);
    // The stored tax stands (status P, R, T or X).
    static bool TaxIsFinal(const QString& status);
    static bool ExemptionClearsLiens(const QString& description);
    static bool TaxExemptAllowed(const QString& ownerType, const QString& exemptCode);

    // ---- historic vehicles ----
    // The text of the age check for a class and model year in `currentYear`;
    // empty when the vehicle is old enough (or the rule does not apply).
    static QString HistoricAgeRefusal(const QString& classCode, const QString& year, int currentYear);
    // The eligibility notice of the Vehicle group (without its closing
    // sentence); empty for none.
    static QString HistoricNotice(int age, int classGroup, int gvw, const QString& body);

    // ---- the GVW guard ----
    // Whether a change of the gross weight from `before` to `after` crosses
    // the class group's plate threshold (26000 for group 4, else 10000).
    static bool CrossesThreshold(int classGroup, int before, int after);

    // ---- rules ----
    struct RuleInputs {
        FieldId control = FieldId::Count;
        int classGroup = 0;
        QString plateTagCode;
        QString classCode;
        QString axles;
        bool salvageCompany = false;
        bool prevTitleMD = false;
        bool affidavitInLieu = false;
        bool gvwRequired = false;
        bool tempTag = false;     // X or XI: the weight lives in the band box
        bool taxExemptAllowed = true;
        QString useType;
        QString exemptCode;
        bool blank = true;
    };
    static TValStatus Validate(const RuleInputs& in);
    static const QList<FieldId>& validatedControls();

    // ---- steps ----
    void FillGvwList();
    void FillPurposeList(const QString& code);
    void FillTaxExemptList();
    void EstimateExciseTax();
    void CheckHistoricAge();
    bool NeedsPlateSwitch() const;
    void mcbVehicleClassExit();
    void mcbVehGVWExit(FieldId sender);
    void gbVehicleExit();
    void ceVehSalesPriceExit();
    void SyncTradeInAmount();
    void mcbVehTaxExemptExit();

signals:
    // A rule sends the clerk back to a field (the year of a too young
    // historic vehicle, a refused sales price, the class after the notice).
    void focusRequested(FieldId id);

private:
    RuleInputs inputsFor(FieldId id) const;
    void recheck(const QList<FieldId>& ids);
    QDate today() const;

    DealSession& s_;
    FieldModel& m_;
    TRegDataModule* dm_;
    FieldId lastExited_ = FieldId::Count;
};
