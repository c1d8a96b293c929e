#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <array>

// The tag return receipt (report kind 9): one receipt per tag return deal,
// printed twice side by side over the picture of the receipt form, the
// owner's copy and the office's. Printed after a tag return is transmitted,
// from the registration list and with the day's reports.
//
// The picture is "TagReturnReceipt.png" of the artwork folder (see
// TqrRegCert2011::ArtFolder); without it the values print on plain paper.
class TqrTagReturnReceipt : public TPrintoutForm {
public:
    explicit TqrTagReturnReceipt(TdmReport& hub);

    // The right copy is this far right of the left one: half the page.
    static constexpr double CopyOffset = 306;

    // ---- value rules ----------------------------------------------------------------
    // "ERT Returned" for "20", "ERT Returned Missing" for "21", else unchanged.
    static QString ReasonText(const QString& leaseMailZip);
    // "A" FRONT, "B" BACK, "C" BOTH; other values unchanged.
    static QString TagsReturnedText(const QString& leaseNames);
    // "%02s-%02s-%04s" of month, day and year of a "yyyymmdd" date; empty
    // stays empty.
    static QString ReturnDateText(const QString& insEffDate);
    // The four name and address lines by the owner type.
    struct AddressValues {
        QString ownerType; // first character of Own1Type
        bool twoOwners = false;
        QString ownerName, coOwnerName, own2LastName;
        QString address, city, state, zip;
        QString leaseName; // LeaseName as stored
        QString leaseAddress, leaseCity, leaseState, leaseZip;
    };
    static std::array<QString, 4> AddressLines(const AddressValues& v);

private:
    QString field(const QString& name) const;
    AddressValues addressValues() const;
    void buildCopy(rpt::ReportBand* band, const QString& suffix, double dx);
};
