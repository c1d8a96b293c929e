/*
 * Lays out the receipt once, in the constructor, as labels on a single detail band, and leaves the
 * text of the value labels to callbacks that run while a row is printed. The callbacks read the
 * current row of the hub's shared query through field(), so no deal data is kept in the form and
 * each row prints its own values. Two tables, one for the left column and one for the money on the
 * right, hold caption, element names and callback of each line, and a loop places them from the
 * top down. Sums are worked in whole cents and become text only at the end.
 */
#include "printing/dealdocuments/TqrMVAReceipt.h"

#include "core/data/DealColumns.h"
#include "core/data/LesseeColumns.h"
#include "core/data/TCompany.h"
#include "core/data/TFeeBreakdown.h"
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/hub/ReportValueRules.h"
#include "printing/hub/TdmReport.h"

using namespace rpt;
namespace R = DealDocumentRules;
namespace V = ReportValueRules;

namespace {
// Positions are written in inches throughout the form and turned into page units only here.
QRectF in(double x, double y, double w, double h) { return QRectF(inch(x), inch(y), inch(w), inch(h)); }
} // namespace

// The callbacks set up here keep `this` and run long after the constructor has returned, so the
// form must outlive the printing.
TqrMVAReceipt::TqrMVAReceipt(TdmReport& hub) : TPrintoutForm(hub, QStringLiteral("qrMVAReceipt")) {
    // The name of the print-out in the preview and of its PDF file.
    reportTitle = QStringLiteral("Title/Reg Receipt");
    page.paper = PaperKind::Letter;
    page.units = PageUnits::Inches;
    baseFont = QFont(QStringLiteral("Courier New"), 12);

    // The band takes the full height between the margins. It is worked out once from `page`, so
    // paper and margins have to be set before this line; a later change would not reach the band.
    ReportBand* band = addBand(BandKind::Detail, QStringLiteral("MVAReceiptBand"), page.pageLength() - page.topMargin -
                                                                                    page.bottomMargin);
    band->forceNewPage = true;

    const QFont font(QStringLiteral("Courier New"), 12);
    // Takes its locals by reference, which holds only because it is called inside the constructor.
    // Nothing that runs at print time may capture it.
    auto caption = [&](const QString& name, const QRectF& r, const QString& text) {
        ReportElement* e = band->addLabel(name, r, text);
        e->font = font;
        return e;
    };
    // A value is a caption with empty text whose callback supplies the text at each print. The
    // callback is moved into the element, so it does not depend on this helper afterwards.
    auto value = [&](const QString& name, const QRectF& r, std::function<QString()> fn) {
        ReportElement* e = caption(name, r, QString());
        e->onPrint = [fn = std::move(fn)](ReportElement&, QString& v) { v = fn(); };
        return e;
    };

    // Heading, top right.
    const char* const heading[] = {"Maryland", "M.V.A.", "Title/Reg Receipt"};
    // The lines stand at 0, 0.2 and 0.4 inches and end at 0.6, above the first owner's name at
    // 0.8.
    for (int i = 0; i < 3; ++i)
        caption(QStringLiteral("qrlHeading%1").arg(i + 1), in(4.5, 0.2 * i, 3.0, 0.2), QString::fromLatin1(heading[i]))
            ->alignment = Qt::AlignHCenter | Qt::AlignTop;

    value("qrdName1", in(0, 0.8, 4.2, 0.2), [this] {
        return V::NameInReadingOrder(field("Own1FirstName"), field("Own1MiddleName"), field("Own1LastName"));
    });
    value("qrdName2", in(0, 1.0, 4.2, 0.2), [this] {
        // On a lease the second name line belongs to the lessee, and the second owner's columns
        // are not read at all.
        if (field("Own1Type") == QLatin1String("L"))
            return V::CareOfLessee(field(LesseeColumns::Names));
        return V::NameInReadingOrder(field("Own2FirstName"), field("Own2MiddleName"), field("Own2LastName"));
    });

    // These two helpers are copied into the callbacks that use them; a capture by reference would
    // dangle once the constructor ends.
    auto code = [this] { return field("PlateTagCode"); };
    auto deliveryShown = [this, code] {
        return R::DeliveryDateHolds(companyType(), code(), field("VehicleClass"));
    };
    // Shared by both columns. A null caption, with a null caption name, marks a value that prints
    // without one. Only the loop of the left column tests for it, so the money lines need both.
    struct Line {
        const char* caption;
        const char* captionName;
        const char* valueName;
        std::function<QString()> fn;
    };
    // The order of the entries is the order on paper. For plate tag code "UN" the title number
    // moves from the TITLE line, which stays blank, to the CTL NO line, where it replaces the
    // control number. A salvage company takes its transaction and dealer numbers from first-owner
    // columns; for other companies the transaction number is blank and the dealer number comes
    // from "Dealer".
    const Line left[] = {
        {"TR DATE:", "qrlTRDate", "qrdTRDate", [this] { return TdmReport::FormatDate(field("PlateIssueDate")); }},
        {"TR NUMBER:", "qrlTRNumber", "qrdTRNumber",
         [this] { return companyType() == ctSalvage ? field("Own1TimeCity") : QString(); }},
        {"TR TYPE:", "qrlTRType", "qrdTRType",
         [this, code] {
             // `this->hub()` is needed because the constructor's parameter `hub` hides the method
             // of that name. The plate types come from the hub, not from the row.
             return TRegDataModule::FormTransactionCode(code(), this->hub().PlateType, this->hub().OldPlateType,
                                                        field("EmisTestType"), field("PlateEmissionCode"));
         }},
        {"TITLE:", "qrlTitle", "qrdTitleNum",
         [this, code] { return code() == QLatin1String("UN") ? QString() : field("TitleNum"); }},
        {"CTL NO:", "qrlCtlNo", "qrdcntNum",
         [this, code] { return code() == QLatin1String("UN") ? field("TitleNum") : field("Control"); }},
        {"CL/TAG:", "qrlCLTAG", "qrdCLTAG",
         [this] { return R::FormatText(QStringLiteral("%s/%s"), {this->hub().PlateType, field("Plate")}); }},
        {"STKR:", "qrlSTKR", "qrdSTKR",
         [this, code] { return R::ReceiptSticker(code(), field("Unsticker"), field(DealColumns::Sticker)); }},
        {"MULTI:", "qrlMULTI", "qrdMULTI", [] { return QStringLiteral("00"); }},
        {"1ST LIEN:", "qrl1stLIEN", "qrd1stLIEN", [this] { return field("Lien1Code"); }},
        {nullptr, nullptr, "LienHolderName", [this] { return field("Lien1LastName").left(20); }},
        {"VIN:", "qrlVIN", "qrdVIN", [this] { return field("VehVIN"); }},
        {"DLR CUST ID:", "qrlDlrSoundex", "QRDBTextDlrSoundex", [this] { return field("Lease1MiddleName"); }},
        {"DLR #:", "qrlDlrNumberCaption", "QRLabelDlrNumber",
         [this] { return companyType() == ctSalvage ? field("Own1Character") : field("Dealer"); }},
        {"DLR NAME:", "qrlDlrNameCaption", "QRLabelDlrName",
         [this] { return ActiveCompany ? ActiveCompany->Name1 : this->hub().CompanyName; }},
    };
    // Fourteen lines of 0.25 inch starting at 1.4 leave `y` at 4.9, where the delivery date goes;
    // adding an entry moves that line down by itself.
    double y = 1.4;
    for (const Line& l : left) {
        // A line without a caption still takes its step, so the lien holder's name at 3.65 stands
        // right below the lien code at 3.4.
        if (l.caption)
            caption(QString::fromLatin1(l.captionName), in(0, y, 1.5, 0.2), QString::fromLatin1(l.caption));
        value(QString::fromLatin1(l.valueName), in(1.6, y, 2.6, 0.2), l.fn);
        y += 0.25;
    }
    // The caption is a value too, because it depends on the row. It asks the same question as the
    // date beside it, so the two appear or vanish together.
    value("qrlNotaryDate", in(0, y, 2.3, 0.2),
          [deliveryShown] { return deliveryShown() ? QStringLiteral("DLR DELIVERY DATE:") : QString(); });
    value("qrtNotaryDate", in(2.4, y, 1.8, 0.2), [this, deliveryShown] {
        return deliveryShown() ? TdmReport::FormatDate(field("NotaryDate")) : QString();
    });

    // Money, right column.
    auto localTax = [this] { return V::CentsOf(field("LocalTax")); };
    // "LocalTax" is the tax after the allowance, so the total is found by adding the allowance
    // back: a net tax of 59400 cents with an allowance of 600 prints as a total of 60000 cents.
    auto allowance = [this, localTax] { return this->hub().DealerTaxAllowance(localTax()); };
    // Makes the callback for one amount column. It keeps the pointer and not the text, so it must
    // be given a string literal.
    auto cents = [this](const char* f) { return [this, f] { return CentsToText(V::CentsOf(field(f))); }; };
    // "Tot Cust Fees" and "MVA Amount" both start from "EFTAmount" and differ by exactly the
    // allowance, as "Total Tax" and "Net Tax" do.
    const Line money[] = {
        {"Total Tax ", "qrlTotTax", "qrdTotTax", [localTax, allowance] { return CentsToText(localTax() + allowance()); }},
        {"MVA Discount", "qrlPercent", "qrdPercent", [allowance] { return CentsToText(allowance()); }},
        {"Net Tax", "qrlNetTax", "qrdNetTax", cents("LocalTax")},
        {"Title Fee", "qrlTitleFee", "qrdTitleFee", cents("Fee3")},
        {"Lien", "qrlLien", "qrdLien", cents("LienFee")},
        {"Transfer", "qrlTransfer", "qrdTransfer", cents("TransferFee")},
        {"Admin", "qrlAdmin", "qrdAdmin", cents("Fee2")},
        {"Misc", "qrlMisc", "qrdMisc", cents("Fee5")},
        {"Registration", "qrlRegistration", "qrdRegistration", cents("RegFee")},
        {"Surcharge", "qrlSurcharge", "qrdSurcharge", cents("Fee4")},
        {"Tot Cust Fees", "qrlTotFees", "qrdTotFees",
         [this, allowance] { return CentsToText(V::CentsOf(field("EFTAmount")) + allowance()); }},
        {"MVA Amount", "qrlMVAAmt", "qrdMVAAmt", cents("EFTAmount")},
    };
    // Back to the top of the left column, so that the two columns run level line by line.
    y = 1.4;
    for (const Line& l : money) {
        caption(QString::fromLatin1(l.captionName), in(4.4, y, 1.6, 0.2), QString::fromLatin1(l.caption));
        value(QString::fromLatin1(l.valueName), in(6.0, y, 1.5, 0.2), l.fn)->alignment = Qt::AlignRight | Qt::AlignTop;
        y += 0.25;
    }

    // The setting is read at print time; with no settings object the number counts as not set.
    value("qrlFraudHotline", in(0, 9.5, 7.5, 0.2),
          [] { return FraudHotlineLine(Settings ? Settings->MVAFraudHotline() : QString()); });
}

// A number of blanks alone counts as none, and blanks around a number are not printed.
QString TqrMVAReceipt::FraudHotlineLine(const QString& phone) {
    return phone.trimmed().isEmpty() ? QString() : QStringLiteral("MVA Fraud Hotline: ") + phone.trimmed();
}

// Reads whichever row the shared query stands on, so the result means something only while that
// row is being printed.
QString TqrMVAReceipt::field(const char* name) const {
    return hub().Query.fieldByName(QString::fromLatin1(name)).asString();
}

// The active company decides first, then the company in the settings; -1 is returned when neither
// exists.
int TqrMVAReceipt::companyType() const {
    if (ActiveCompany)
        return ActiveCompany->CompType;
    if (Settings)
        return Settings->ActiveCompany().CompanyType;
    return -1;
}
