/*
 * Applies the rules that hang on the vehicle class: weight bands, purposes, tax exemptions,
 * estimated excise tax, historic vehicles and validation. The static functions work on plain
 * values, and the methods around them read the field model, call them and write the result back.
 * install() ties these methods to field changes, field exits and page hooks, and must run before
 * they react to the clerk. Exit handlers settle or restore the edited value first, then rebuild
 * dependent lists and re-check boxes through the engine.
 */
#include "entry/model/vehicle/VehicleClassRules.h"

#include "core/data/TCompany.h"
#include "core/data/TDefaultsEditorLogic.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/MapItemList.h"
#include "core/forms/validation/TValControlItem.h"
#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/DealPredicates.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"

#include <cmath>

using F = FieldId;

namespace {

// The class groups for which Validate leaves the number of axles optional.
bool vehClassHistoricGroup(int g) {
    return g == 3 || g == 14 || g == 15 || g == 16;
}

// Text that is blank or not a whole number reads as 0. Callers rely on this: a blank axle count
// falls below the minimum of 2, and a blank year ends gbVehicleExit early.
int vehClassNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// One band per thousand from `from` + 1 up to 80000.
void vehClassThousands(QStringList& bands, int from) {
    // The code after the bar is the upper end of the band. From 5000 the first entry is
    // "5001-6000|6000" and the last "79001-80000|80000", 75 in all.
    for (int low = from; low < 80000; low += 1000)
        bands << QStringLiteral("%1-%2|%2").arg(low + 1).arg(low + 1000);
}

const QString kVehClassLoaner = QStringLiteral("LOANER");

} // namespace

VehicleClassRules::VehicleClassRules(DealSession& session, TRegDataModule* dataModule, QObject* parent)
    : QObject(parent), s_(session), m_(session.model()), dm_(dataModule) {
    // The weight-band box moves a temporary tag's gross weight with its
    // loader; the page shows the gross weight in its edit, on one row.
    m_.setVisible(F::mcbVehGVW, false);
}

// ---- item lists ------------------------------------------------------------------

QStringList VehicleClassRules::GvwBands(const QString& rawCode) {
    const QString code = rawCode.trimmed().toUpper();
    QStringList bands;
    // These classes get an empty list, without even the 00N/A entry.
    if (code == QLatin1String("D") || code == QLatin1String("K") || code == QLatin1String("T"))
        return bands;
    bands << QStringLiteral("00N/A|0");
    if (code == QLatin1String("A") || code == QLatin1String("M")) {
        // The codes of the lower bands are not uniform: 3501-3700 is stored as 3501, its lower
        // end, but 4001-5000 as 5000, its upper end. mcbVehGVWExit compares these codes as
        // weights, so changing one can change which moves count as crossing a threshold.
        bands << QStringLiteral("0-3500|3500") << QStringLiteral("3501-3700|3501") << QStringLiteral("3701-4000|3701")
              << QStringLiteral("4001-5000|5000");
        vehClassThousands(bands, 5000);
    } else if (code == QLatin1String("E")) {
        bands << QStringLiteral("0-3500|3500") << QStringLiteral("3501-5000|3501") << QStringLiteral("5001-7000|5001")
              << QStringLiteral("7001-10000|7001");
        // The band before this ends at 10000 but has the code 7001, and the next is
        // "10001-11000|11000".
        vehClassThousands(bands, 10000);
    } else {
        bands << QStringLiteral("0-3700|3700") << QStringLiteral("3701-4000|3701") << QStringLiteral("4001-5000|5000");
        vehClassThousands(bands, 5000);
    }
    return bands;
}

QStringList VehicleClassRules::PurposeItems(const QString& classCode, const QString& bodyClass) {
    QStringList items;
    // The two tests are independent: one looks at the class code, the other at the body class, and
    // a vehicle that meets both gets all four purposes.
    if (classCode == QLatin1String("EP"))
        items << QStringLiteral("FARMING|F") << QStringLiteral("LOGGING|L");
    if (bodyClass == QLatin1String("TL"))
        items << QStringLiteral("LEASE|E") << QStringLiteral("RENTAL|R");
    return items;
}

// Each entry is the shown text, a bar and the code. NONE has an empty code, so choosing it reads
// the same as having no exemption.
QStringList VehicleClassRules::TaxExemptItems(QChar companyType) {
    if (companyType == u'N')
        return {QStringLiteral("NONE|"), QStringLiteral("RENTAL VEHICLE|RENTAL"),
                QStringLiteral("LESSEE VEHICLE PURCHASE|LESSEE")};
    return {QStringLiteral("NONE|"),
            QStringLiteral("INSURANCE COMPANY CLAIM|INSUR"),
            QStringLiteral("LESSEE VEHICLE PURCHASE|LESSEE"),
            QStringLiteral("RENTAL VEHICLE|RENTAL"),
            QStringLiteral("TRANSFER TO/FROM FAMILY MEMBER|XFR"),
            QStringLiteral("STATE OR LOCAL GOVERNMENT|STATE"),
            QStringLiteral("SURVIVING SPOUSE|SURSPO")};
}

// ---- tax ----------------------------------------------------------------------------

double VehicleClassRules::ExciseTaxRate(int deliveryYear) {
    // Deliveries up to the end of 2007 are taxed at 5 percent, those from 2008 on at 6 percent.
    return deliveryYear <= 2007 ? 0.05 : 0.06;
}

// Taking almost half a cent off before rounding to the nearest cent drops the fraction instead of
// rounding it up. A price of 1000110 cents at 0.06 gives 600.066 dollars, less 0.00499999 is
// 600.06100001, so the result is 60006 cents. A trade-in worth more than the price gives 0, not a
// negative tax.
qint64 VehicleClassRules::ExciseTaxCents(qint64 priceCents, qint64 tradeCents, double rate) {
    const double base = double(priceCents - tradeCents) / 100.0;
    const double tax = rate * base - 0.00499999;
    if (tax < 0)
        return 0;
    return qint64(std::llround(tax * 100.0));
}

// Only the first letter counts, and an empty status is not final.
bool VehicleClassRules::TaxIsFinal(const QString& status) {
    return status.size() >= 1 && QStringLiteral("PRTX").contains(status.at(0));
}

// Expects the text of the box, not its code: SURVIVING SPOUSE is the description in
// TaxExemptItems, whose code is SURSPO. The comparison is exact, so rewording that entry must be
// matched here.
bool VehicleClassRules::ExemptionClearsLiens(const QString& d) {
    return d == QLatin1String("GFT") || d == QLatin1String("XSP") || d == QLatin1String("GIFT")
           || d == QLatin1String("SURVIVING SPOUSE");
}

// The code XMP is reserved for owner type L; other codes pass for every owner type.
bool VehicleClassRules::TaxExemptAllowed(const QString& ownerType, const QString& exemptCode) {
    return ownerType == QLatin1String("L") || exemptCode != QLatin1String("XMP");
}

// ---- historic vehicles ------------------------------------------------------------------

QString VehicleClassRules::HistoricAgeRefusal(const QString& classCode, const QString& year, int currentYear) {
    // A missing year is not refused, which also lets CheckHistoricAge empty the box without being
    // refused again for the blank.
    if (year.trimmed().isEmpty())
        return {};
    int minimum = 0;
    QString word;
    if (classCode.startsWith(u'L')) {
        minimum = 20;
        word = QStringLiteral("Historic");
    } else if (classCode.startsWith(u'N')) {
        minimum = 25;
        word = QStringLiteral("Street Rod");
    } else {
        return {};
    }
    // Only calendar years are compared. In 2024 a class L vehicle of 2004 is 20 and passes, while
    // one of 2005 is 19 and is refused.
    if (currentYear - vehClassNumber(year) >= minimum)
        return {};
    return QStringLiteral("%1 vehicles must be at least %2 years old!").arg(word).arg(minimum);
}

// Returns the reason a vehicle could be registered as historic, or an empty text. A vehicle over
// 25 goes through both blocks, but the weight and body tests keep them apart: a 30-year-old motor
// home of group 2 matches only the first, any other body of that group only the second. A group 4
// vehicle of exactly 10000 matches neither.
QString VehicleClassRules::HistoricNotice(int age, int g, int gvw, const QString& body) {
    QString text;
    if (age > 25) {
        if (g == 4 && gvw > 10000)
            text = QStringLiteral("Vehicle is over 25 years old, is an E class vehicle, and is over 10,000 lbs.");
        else if (g == 10 && gvw > 39999)
            text = QStringLiteral("Vehicle is over 25 years old, is an F class vehicle, and is over or equal to 40,000 lbs.");
        else if (g == 2 && body == QLatin1String("MH"))
            text = QStringLiteral("Vehicle is over 25 years old, is an M class vehicle, and is a Motor Home.");
    }
    if (age > 20) {
        if (g == 4 && gvw < 10000)
            text = QStringLiteral("Vehicle is over 20 years old, is an E class vehicle, and is under 10,000 lbs.");
        else if ((g == 0 || g == 2) && body != QLatin1String("MH"))
            text = QStringLiteral("Vehicle is over 20 years old and is an A/M class vehicle.");
    }
    return text;
}

// The threshold itself belongs to the lower side: in group 4 a move from 26000 to 26001 crosses,
// one from 25000 to 26000 does not. Other groups use 10000.
bool VehicleClassRules::CrossesThreshold(int g, int before, int after) {
    const int t = g == 4 ? 26000 : 10000;
    return (before > t) != (after > t);
}

// ---- rules ------------------------------------------------------------------------------------

const QList<FieldId>& VehicleClassRules::validatedControls() {
    // install() registers Validate for each control listed here. A control added to the list needs
    // its own case there, since the default case reports vsInvalid.
    static const QList<FieldId> ids{F::mcbVehAxles, F::edVehGVWR, F::edVehGVW, F::ceVehSalesPrice, F::mcbVehTaxExempt};
    return ids;
}

TValStatus VehicleClassRules::Validate(const RuleInputs& in) {
    switch (in.control) {
    // Axles are demanded only for classes starting with EP. A salvage company with a previous
    // Maryland title or an affidavit is let off, as are the historic groups; the rest need at
    // least 2.
    case F::mcbVehAxles: {
        if (!in.classCode.startsWith(QLatin1String("EP")))
            return vsOptional;
        if (in.salvageCompany && (in.prevTitleMD || in.affidavitInLieu))
            return vsOptional;
        if (vehClassHistoricGroup(in.classGroup))
            return vsOptional;
        return vehClassNumber(in.axles) < 2 ? vsInvalid : vsValid;
    }
    case F::edVehGVWR:
        return vsOptional;
    case F::edVehGVW:
        // A 60-day or in-transit deal keeps its weight in the band box.
        if (in.tempTag || !in.gvwRequired)
            return vsOptional;
        return in.blank ? vsInvalid : vsValid;
    // The price is never judged here; the company's limit is applied by ceVehSalesPriceExit when
    // the clerk leaves the box.
    case F::ceVehSalesPrice:
        return vsDisabled;
    case F::mcbVehTaxExempt:
        // The owner test comes first, so a code the owner may not use is invalid whatever the use
        // type.
        if (!in.taxExemptAllowed)
            return vsInvalid;
        if (in.useType == kVehClassLoaner)
            return in.exemptCode == kVehClassLoaner ? vsValid : vsInvalid;
        return vsValid;
    default:
        return vsInvalid;
    }
}

// Collects everything Validate may ask for, so that Validate itself needs neither the model nor
// the database.
VehicleClassRules::RuleInputs VehicleClassRules::inputsFor(FieldId id) const {
    RuleInputs in;
    in.control = id;
    in.classGroup = s_.engine().ClassGroupOf();
    in.plateTagCode = s_.snapshot().PlateTagCode.str();
    in.classCode = m_.code(F::mcbVehicleClass);
    in.axles = m_.code(F::mcbVehAxles);
    in.salvageCompany = s_.engine().context().companyType == u'S';
    in.prevTitleMD = m_.code(F::mcbVehPrevTitleState).trimmed().toUpper() == QLatin1String("MD");
    in.affidavitInLieu = m_.checked(F::CheckBoxAffidavitInLieu);
    in.tempTag = in.plateTagCode == QLatin1String("X") || in.plateTagCode == QLatin1String("XI");
    // The table is asked only where the answer counts: for the gross weight box of a deal that is
    // not X or XI.
    if (id == F::edVehGVW && dm_ && !in.tempTag) {
        try {
            in.gvwRequired = dm_->GvwRequired(m_.code(F::mcbVehBody), m_.code(F::mcbUseType), in.classCode);
        } catch (const db::Error&) {
            in.gvwRequired = false; // no mapping table: the weight stays optional
        }
    }
    // The owner type box wins; the snapshot's type stands in while the box is empty.
    const QString ownerType = m_.code(F::mcbOwnType).isEmpty() ? s_.snapshot().Own1Type.str() : m_.code(F::mcbOwnType);
    in.exemptCode = m_.code(F::mcbVehTaxExempt);
    in.taxExemptAllowed = TaxExemptAllowed(ownerType, in.exemptCode);
    in.useType = m_.code(F::mcbUseType);
    in.blank = TValControlItem::BlankStatus(m_.control(id)) == vsInvalid;
    return in;
}

// ---- steps ---------------------------------------------------------------------------------------

void VehicleClassRules::recheck(const QList<FieldId>& ids) {
    s_.engine().RefreshAndRecheck(ids);
}

QDate VehicleClassRules::today() const {
    return s_.engine().today();
}

void VehicleClassRules::FillGvwList() {
    QString code = m_.code(F::mcbVehicleClass);
    // Before the class box is filled, the list follows the class stored on the deal row.
    if (code.isEmpty())
        code = s_.engine().dealField(QStringLiteral("VehType"));
    // Read before the items are replaced, so the clerk's band can be selected again in the new
    // list.
    const QString kept = m_.code(F::mcbVehGVW);
    m_.setItems(F::mcbVehGVW, GvwBands(code));
    if (!kept.isEmpty())
        m_.selectCode(F::mcbVehGVW, kept);
}

void VehicleClassRules::FillPurposeList(const QString& code) {
    const QString classCode = m_.code(F::mcbVehicleClass).isEmpty() ? s_.engine().dealField(QStringLiteral("VehType"))
                                                                    : m_.code(F::mcbVehicleClass);
    QString bodyClass;
    // Without a data module or a class, bodyClass stays empty and only the class code can add
    // purposes.
    if (dm_ && !classCode.isEmpty()) {
        try {
            bodyClass = dm_->VehicleBodyClass(classCode);
        } catch (const db::Error&) {
            bodyClass.clear(); // no class table: no lease or rental purposes
        }
    }
    m_.setItems(F::mcbPurpose, PurposeItems(classCode, bodyClass));
    // An empty list also empties the box, so no purpose of the former class remains in it.
    if (m_.items(F::mcbPurpose).isEmpty())
        m_.clear(F::mcbPurpose);
    else
        m_.selectCode(F::mcbPurpose, code);
}

void VehicleClassRules::FillTaxExemptList() {
    const QString kept = m_.code(F::mcbVehTaxExempt);
    m_.setItems(F::mcbVehTaxExempt, TaxExemptItems(s_.engine().context().companyType));
    // Selected even when the kept code is empty, because that is the code of NONE.
    m_.selectCode(F::mcbVehTaxExempt, kept);
}

void VehicleClassRules::EstimateExciseTax() {
    const DealSnapshot& snap = s_.snapshot();
    // A deal with a final status keeps its stored tax; only the caption changes.
    if (TaxIsFinal(snap.TransactionStatus.str())) {
        m_.setCaption(F::ceVehTaxAmount, QStringLiteral("Tax Amount:"));
        return;
    }
    const QString ptc = snap.PlateTagCode.str();
    const QString rowStatus = s_.engine().dealField(QStringLiteral("TransactionStatus"));
    // True for special code L once the deal row has a status other than I, J, N or O. The status
    // comes from the row, not from the snapshot tested above.
    const bool leaseEndPastEntry = m_.code(F::mcbVehSpecial) == QLatin1String("L") && !rowStatus.isEmpty()
                                   && !QStringLiteral("IJNO").contains(rowStatus.at(0));
    qint64 tax = 0;
    // Temporary tags, gifts and the lease case above are estimated at 0, and that 0 is written
    // over any earlier estimate.
    if (!(ptc == QLatin1String("X") || ptc == QLatin1String("XI") || m_.code(F::mcbAcquisitionType) == QLatin1String("GIFT")
          || leaseEndPastEntry)) {
        const qint64 t1 = m_.storage(F::ceTrade1Amt).toLongLong();
        const qint64 t2 = m_.storage(F::ceTrade2Amt).toLongLong();
        // Amounts are in cents. Two trade-ins count with the higher one, not their sum: 300000 and
        // 500000 deduct 500000.
        const qint64 trade = m_.code(F::mcbNumOfTradeIn) == QLatin1String("2") ? qMax(t1, t2)
                                                                                : m_.storage(F::ceVehTradein).toLongLong();
        const QDate delivery = QDate::fromString(m_.storage(F::deDeliveryDate), QStringLiteral("yyyyMMdd"));
        // The delivery year picks the tax rate; without a valid delivery date the current year
        // does.
        const int year = delivery.isValid() ? delivery.year() : today().year();
        tax = ExciseTaxCents(m_.storage(F::ceVehSalesPrice).toLongLong(), trade, ExciseTaxRate(year));
    }
    m_.setStorage(F::ceVehTaxAmount, QString::number(tax));
    m_.setCaption(F::ceVehTaxAmount, QStringLiteral("Est. Tax Amount:"));
}

void VehicleClassRules::CheckHistoricAge() {
    const QString refusal = HistoricAgeRefusal(m_.code(F::mcbVehicleClass), m_.text(F::edVehYear), today().year());
    if (refusal.isEmpty())
        return;
    plat::ui().ask(refusal, plat::MsgIcon::Confirmation, plat::BtnOk, plat::BtnOk);
    m_.refuseExit();
    m_.clear(F::edVehYear);
    emit focusRequested(F::edVehYear);
}

// Tells whether a weight change could call for another plate: there must be a previous class, of
// another family, that the table marks as a switch code. A missing data module or a database error
// answers false, so mcbVehGVWExit then lets the change through without asking.
bool VehicleClassRules::NeedsPlateSwitch() const {
    const QString previous = m_.code(F::mcbTagStickerPreviousVehicleClass);
    if (previous.isEmpty() || DealPredicates::SameClassFamily(m_.code(F::mcbVehicleClass), previous) || !dm_)
        return false;
    try {
        return dm_->IsPlateSwitchCode(previous);
    } catch (const db::Error&) {
        return false;
    }
}

void VehicleClassRules::mcbVehicleClassExit() {
    const QString code = m_.code(F::mcbVehicleClass);
    // Taken before the questions below, which can empty the class box or restore its old text. The
    // level list is still loaded with this group.
    const int groupAtStart = s_.engine().ClassGroupOf(code);
    if (!code.isEmpty() && (code.startsWith(u'L') || code.startsWith(u'N'))) {
        const QString first =
            code.startsWith(u'L')
                ? QStringLiteral("This vehicle is 20/25 calendar years or older and has not been substantially altered, "
                                 "remodeled, or remanufactured from its original construction.")
                : QStringLiteral("This vehicle is 25 calendar years or older and has been substantially altered from "
                                 "the manufacturer's original design.");
        const QString second = QStringLiteral(
            "I/We certify that the vehicle will be maintained for use in exhibitions, club activites, parades, tours, "
            "occasional transportation and similar uses.  I/We further certify that this vehicle will not be used for "
            "general daily transportation or primarily for the transportation of passengers or property on highways.");
        // The second statement is shown only after Yes to the first. Anything but two Yes answers
        // keeps the clerk in the box and empties the class.
        if (plat::ui().ask(first, plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnNo) != plat::BtnYes
            || plat::ui().ask(second, plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnNo)
                   != plat::BtnYes) {
            m_.refuseExit();
            m_.setIndex(F::mcbVehicleClass, -1);
        }
    }
    // Reset before the re-checks below, because the screen rules read this flag.
    s_.engine().context().classBeingEdited = false;
    if (m_.changedSinceEntry(F::mcbVehicleClass)) {
        const EntryHooks& h = s_.hooks();
        // Without a confirmation hook the change counts as agreed.
        if (!h.confirmInventoryChange || h.confirmInventoryChange(QStringLiteral("Vehicle Class?"))) {
            // The argument packs level code, year and class group into one text separated by
            // slashes.
            s_.pageHooks().call(DealHook::LoadCalLevList, QStringLiteral("%1/%2/%3")
                                                              .arg(m_.code(F::mcbCALLEV), m_.text(F::edVehYear))
                                                              .arg(groupAtStart));
            s_.pageHooks().call(DealHook::RebuildPlateTypeList);
        } else {
            // A refused change puts back the class the box had on entry, so the lists and
            // re-checks that follow work with the old class.
            m_.setText(F::mcbVehicleClass, m_.entryValue());
        }
    }
    recheck({F::mcbVehicleClass, F::mcbVehAxles, F::mcbVehFuel, F::edVehGVWR, F::edVehGCW, F::CheckBoxAffidavitInLieu});
    recheck({F::edVehGVW});
    // The bands depend on the class, so they are rebuilt only now that it is settled, and the
    // weight is re-checked again afterwards.
    FillGvwList();
    recheck({F::edVehGVW, F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode});
    FillPurposeList(m_.code(F::mcbPurpose));
    s_.engine().UpdateOneTonTruck();
    recheck({F::edVehMileage, F::mcbVehStatus, F::deOdometerDate});
}

void VehicleClassRules::mcbVehGVWExit(FieldId sender) {
    const int g = s_.engine().ClassGroupOf();
    // The band box compares the weights of its codes; the edit its text.
    const bool bands = sender == F::mcbVehGVW;
    QString entry = m_.entryValue();
    // The band box remembers its entry value as a description, so it is turned into its code
    // first: "3501-3700" becomes 3501 and can be compared with the code chosen now.
    if (bands)
        entry = MapItemList::codeOfDescription(m_.items(sender), entry, QStringLiteral("|"));
    const QString now = bands ? m_.code(sender).trimmed() : m_.text(sender).trimmed();
    const bool changed = bands ? m_.changedSinceEntry(sender) : now != m_.entryValue();
    const bool crosses = CrossesThreshold(g, vehClassNumber(entry), vehClassNumber(now));
    const QString ownerType = m_.code(F::mcbOwnType).isEmpty() ? s_.snapshot().Own1Type.str() : m_.code(F::mcbOwnType);
    const bool guarded = (g == 4 || g == 5 || g == 12 || g == 13)
                             ? changed && crosses
                             : changed && ownerType == QLatin1String("I") && crosses && NeedsPlateSwitch();
    const EntryHooks& h = s_.hooks();
    if (guarded && h.confirmInventoryChange && !h.confirmInventoryChange(QStringLiteral("GVW?")))
        m_.setText(sender, m_.entryValue());
    // These steps run whether the new weight was kept or the old one put back.
    s_.pageHooks().call(DealHook::RebuildPlateTypeList);
    s_.engine().UpdateOneTonTruck();
    recheck({F::edVehGVW});
    s_.pageHooks().call(DealHook::LoadCalLevList,
                        QStringLiteral("%1/%2/%3").arg(m_.code(F::mcbCALLEV), m_.text(F::edVehYear)).arg(g));
    recheck({F::mcbCALLEV});
}

void VehicleClassRules::gbVehicleExit() {
    ScreenContext& ctx = s_.engine().context();
    const int year = vehClassNumber(m_.text(F::edVehYear));
    // The notice is given once for as long as the context's flag stays set, and not at all without
    // a readable year.
    if (year <= 0 || ctx.historicNoticeShown)
        return;
    const QString text = HistoricNotice(today().year() - year, s_.engine().ClassGroupOf(),
                                        vehClassNumber(m_.text(F::edVehGVW)), m_.code(F::mcbVehBody));
    if (text.isEmpty())
        return;
    plat::ui().showMessage(text + QStringLiteral(" This vehicle is eligible to be registered as a historic vehicle."),
                           plat::MsgIcon::Information);
    // Set only after a notice was shown, so a vehicle that did not qualify is tested again the
    // next time the group is left.
    ctx.historicNoticeShown = true;
    emit focusRequested(F::mcbVehicleClass);
}

void VehicleClassRules::ceVehSalesPriceExit() {
    // The limit as stored now: another station may have changed it.
    if (ActiveCompany)
        ActiveCompany->Reread();
    const QString maxPrice = ActiveCompany ? ActiveCompany->MaxPrice : QString();
    // A price beyond what a whole number of cents can read counts as the largest one.
    bool ok = false;
    qint64 cents = m_.storage(F::ceVehSalesPrice).trimmed().toLongLong(&ok);
    if (!ok)
        cents = 2147483647;
    const qint64 limit = TDefaultsEditorLogic::PriceLimit(maxPrice);
    // A price equal to the limit is accepted.
    if (cents > limit) {
        plat::ui().showMessage(QStringLiteral("Sales price exceeds specified company limit.\rChange company master value first."),
                               plat::MsgIcon::Warning);
        m_.refuseExit();
        m_.clear(F::ceVehSalesPrice);
        emit focusRequested(F::ceVehSalesPrice);
    }
    // Also runs after a refused price, so the estimate is reworked from the emptied box.
    EstimateExciseTax();
}

void VehicleClassRules::SyncTradeInAmount() {
    const QString n = m_.code(F::mcbNumOfTradeIn);
    const qint64 t1 = m_.storage(F::ceTrade1Amt).toLongLong();
    const qint64 t2 = m_.storage(F::ceTrade2Amt).toLongLong();
    const qint64 higher = n == QLatin1String("1") ? t1 : n == QLatin1String("2") ? qMax(t1, t2) : 0;
    // Stored before the estimate, which reads this box unless there are two trade-ins. With
    // neither 1 nor 2 chosen it becomes 0.
    m_.setStorage(F::ceVehTradein, QString::number(higher));
    EstimateExciseTax();
}

void VehicleClassRules::mcbVehTaxExemptExit() {
    // Looks at the exemption box whichever box was left, since leaving mcbLienReleasePaperwork
    // ends up here too.
    if (ExemptionClearsLiens(m_.text(F::mcbVehTaxExempt))) {
        m_.selectCode(F::mcbLienNames, QStringLiteral("N"));
        recheck({F::mcbLienNames});
    }
    EstimateExciseTax();
}

// ---- installation ---------------------------------------------------------------------------------

void VehicleClassRules::install() {
    DealPageHooks& ph = s_.pageHooks();
    EntryHooks& h = s_.hooks();
    ph.set(DealHook::FillGvwList, [this](const DealHookCall&) { FillGvwList(); });
    ph.set(DealHook::FillPurposeList, [this](const DealHookCall& c) { FillPurposeList(c.arg); });
    ph.set(DealHook::EstimateExciseTax, [this](const DealHookCall&) { EstimateExciseTax(); });
    h.checkHistoricAge = [this] { CheckHistoricAge(); };
    h.fillTaxExemptList = [this] { FillTaxExemptList(); };
    // Filled at once, so the box has its choices before any hook asks for them.
    FillTaxExemptList();

    h.addChangeHandler(F::mcbVehicleClass, [this](FieldModel&, FieldId) { recheck({F::dmeVehSafetyInspectionDate}); });
    h.addExitHandler(F::mcbVehicleClass, [this](FieldModel&, FieldId) { mcbVehicleClassExit(); });
    // A change in either weight re-checks both boxes.
    for (F id : {F::edVehGVWR, F::edVehGCW})
        h.addChangeHandler(id, [this](FieldModel&, FieldId) { recheck({F::edVehGVWR, F::edVehGCW}); });
    for (F id : {F::mcbVehGVW, F::edVehGVW}) {
        h.addChangeHandler(id, [this](FieldModel&, FieldId sender) {
            // Deals coded CP skip this re-check, though the exit handler below still runs for
            // them.
            if (s_.snapshot().PlateTagCode.str() != QLatin1String("CP"))
                recheck({sender, F::mcbVehInsuranceCompany, F::mcbVehMVAInsuranceCode});
        });
        h.addExitHandler(id, [this](FieldModel&, FieldId sender) { mcbVehGVWExit(sender); });
    }
    h.addExitHandler(F::ceVehSalesPrice, [this](FieldModel&, FieldId) { ceVehSalesPriceExit(); });
    for (F id : {F::ceTrade1Amt, F::ceTrade2Amt})
        h.addExitHandler(id, [this](FieldModel&, FieldId) { SyncTradeInAmount(); });
    h.addExitHandler(F::mcbNumOfTradeIn, [this](FieldModel&, FieldId id) { s_.engine().ValChange(id); });
    h.addChangeHandler(F::mcbVehTaxExempt, [this](FieldModel&, FieldId) { recheck({F::dmeVehSafetyInspectionDate}); });
    for (F id : {F::mcbVehTaxExempt, F::mcbLienReleasePaperwork})
        h.addExitHandler(id, [this](FieldModel&, FieldId) { mcbVehTaxExemptExit(); });

    // Leaving the "Vehicle" group: the focus moves from one of its boxes to
    // a box outside it.
    connect(&m_, &FieldModel::fieldExited, this, [this](FieldId id) { lastExited_ = id; });
    // F::Count stands for no field. Forgetting the last box keeps the first focus in another deal
    // from counting as leaving this group.
    connect(&s_, &DealSession::anotherDealShown, this, [this] { lastExited_ = F::Count; });
    connect(&m_, &FieldModel::fieldEntered, this, [this](FieldId id) {
        const auto inVehicleGroup = [](FieldId f) {
            // F::Count is ruled out before the registry lookup, as it names no control.
            return f != F::Count && ControlRegistry::def(f).parent == QLatin1String("gbVehicle");
        };
        // The exit signal only records the box; the decision waits for the next entry, when it is
        // known where the focus went. Moving between two boxes of the group does nothing.
        if (inVehicleGroup(lastExited_) && !inVehicleGroup(id))
            gbVehicleExit();
    });

    // The inputs are gathered anew at each validation, so the verdict follows the current state of
    // the other boxes.
    for (FieldId id : validatedControls())
        h.setValidator(id, [this, id](TValControlItem*, EntryControl*, TValStatus& st) { st = Validate(inputsFor(id)); });
}
