/*
 * Drives the renewal and duplicate pages of a deal. The constructor hooks handlers and validators
 * into the session, which then calls them on load, change, exit, check and save. They read and
 * write the shared FieldModel, and the snapshot's PlateTagCode, read through type(), picks most
 * branches. Values worked out on load or exit wait in members such as expText_, insName_ and
 * insCode_ until renewalBeforeSave puts them into the row. Where an exit changes a field that
 * inventory was reserved for, the old reservation is released before a new one is issued, and the
 * fields are rechecked afterwards.
 */
#include "entry/model/pages/RenewalPages.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/DealColumns.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/loader/LoaderRow.h"
#include "core/forms/validation/TValControlItem.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/lookups/InsurerLookup.h"
#include "entry/model/lookups/PlaceLookup.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/InventoryChange.h"
#include "entry/model/rules/CodeSet.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/model/rules/RenewalRules.h"
#include "platform/UiServices.h"
#include "platform/db/Field.h"

using F = FieldId;

namespace {
using CodeSet::in;
// Needs exactly eight digits forming a real date after trimming: "20240229" is read, "20230229"
// and "2024" give an invalid date. Callers test isValid() instead of expecting an error.
QDate dateOf(const QString& yyyymmdd) { return QDate::fromString(yyyymmdd.trimmed(), QStringLiteral("yyyyMMdd")); }
// Turns an invalid date into an empty string, the counterpart of dateOf, so "no date" survives the
// way there and back.
QString storageOf(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(); }
} // namespace

RenewalPages::RenewalPages(DealSession& session, TRegDataModule& dataModule, PlaceLookup& place, QObject* parent)
    : QObject(parent), session_(session), dm_(dataModule), place_(place) {
    // The installed lambdas capture `this`, so the object has to live for as long as the session
    // may call them.
    install();
    installValidators();
}

// Reads the snapshot afresh on each call and not the type box, so a new type takes effect once
// mcbTypeOfRenewalExit has written it there.
QString RenewalPages::type() const { return session_.snapshot().PlateTagCode.str(); }

bool RenewalPages::inventoryHeld() const {
    return InventoryChange::Held(session_);
}

int RenewalPages::renewalClassGroup() const {
    const QString code = session_.model().code(F::mcbRenCurrentTagType);
    // The series lookup is an optional callback; without it the class is derived from the code and
    // an empty series.
    const QString series = seriesTagType ? seriesTagType(code) : QString();
    return DealPredicates::ClassGroupOfCode(RenewalRules::RenewalTagClass(code, series), type());
}

int RenewalPages::defaultRenewalYear() const {
    // The table must be open and hold a row before its columns are read; the order of the && terms
    // sees to that. A "Y" in either column is enough.
    const bool tempTitle = ShownDeal::Table(dm_).active() && !ShownDeal::Table(dm_).isEmpty() &&
                           (ShownDeal::Table(dm_)["PlateEmissionCode"].asString() == QLatin1String("Y") ||
                            ShownDeal::Table(dm_)["EmisTestType"].asString() == QLatin1String("Y"));
    return RenewalRules::DefaultRenewalYear(tempTitle, renewalClassGroup(), today());
}

// Takes the stored yyyyMMdd form, not the typed text, so a half-typed date shows up as an invalid
// one.
QDate RenewalPages::currentExpiration() const { return dateOf(session_.model().storage(F::dmeRenCurrentTagExpiration)); }

void RenewalPages::revalidate(const QList<FieldId>& ids) {
    // The result of each recheck is dropped here; mcbRenTagTypeExit calls recheck itself because
    // it needs the answer.
    for (FieldId id : ids)
        session_.groups().recheck(id);
}

void RenewalPages::release() {
    if (releaseDealInventory)
        releaseDealInventory();
}

void RenewalPages::issue() {
    if (issueInventory)
        issueInventory();
}

bool RenewalPages::confirm(const QString& subject) {
    // An installed callback decides alone. Otherwise InventoryChange::Confirm asks and is handed
    // release() as the action to run.
    if (confirmInventoryChange)
        return confirmInventoryChange(subject);
    return InventoryChange::Confirm(session_, subject, [this] { release(); });
}

// ---- type list, captions, tag type lists ---------------------------------------------------

QStringList RenewalPages::typeItems() const {
    const QString t = type();
    // SR and SW share a list, so a clerk can switch between them. Each other known type offers
    // just itself, and an unknown code leaves the box without items.
    if (in(t, {"SR", "SW"}))
        return {QStringLiteral("STANDARD RENEWAL|SR"), QStringLiteral("RENEWAL WITH REPLACEMENT|SW")};
    if (t == QLatin1String("ST"))
        return {QStringLiteral("SUBSTITUTE TAG|ST")};
    if (t == QLatin1String("SS"))
        return {QStringLiteral("SUBSTITUTE STICKER|SS")};
    if (t == QLatin1String("D"))
        return {QStringLiteral("DUPLICATE REGISTRATION|D")};
    return {};
}

void RenewalPages::SetRenewalCaptions() {
    FieldModel& m = session_.model();
    // The items are set before the code is selected, so the selection is made in the list of the
    // current type and not in that of the deal before.
    m.setItems(F::mcbTypeOfRenewal, typeItems());
    m.selectCode(F::mcbTypeOfRenewal, type());
    m.setCaption(F::flblTypeOfRenewal, in(type(), {"SR", "SW"}) ? QStringLiteral("Type of Renewal:")
                                                                 : QStringLiteral("Type of Substitution:"));
    m.setVisible(F::gbOwnerInformation, type() != QLatin1String("SS"));
    applyCaptions();
}

void RenewalPages::RenewSheetShow() {
    SetRenewalCaptions();
    InsurerLookup::ShowKept(dm_, session_.model(), F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, insName_,
                            insCode_, false);
    buildRenewalTagTypeList();
}

void RenewalPages::applyCaptions() {
    FieldModel& m = session_.model();
    const QString t = type();
    const bool sr = t == QLatin1String("SR");
    m.setCaption(F::gbRenewalInfomation, sr ? QStringLiteral("Renewal Information")
                                            : QStringLiteral("Replace/Substitution Information"));
    m.setCaption(F::mcbRenTagType, t == QLatin1String("SW") || t == QLatin1String("ST") ? QStringLiteral("New Tag Type:")
                                                                                        : QStringLiteral("Tag Type:"));
    // Only SR and SW show the new expiration date and the period; stSetNewExpiration fills both
    // fields for ST as well, but there they stay hidden.
    const bool renewal = in(t, {"SR", "SW"});
    m.setVisible(F::deNewExpirationDate, renewal);
    m.setVisible(F::edRegistrationPeriod, renewal);
}

void RenewalPages::buildCurrentTagTypeList() {
    QStringList all;
    dm_.FillPlateTypes(all);
    session_.model().setItems(F::mcbRenCurrentTagType, all);
}

void RenewalPages::buildRenewalTagTypeList() {
    FieldModel& m = session_.model();
    const QString t = type();
    using DealPredicates::Scenario;
    const Scenario scenario = DealPredicates::InventoryScenario(session_.snapshot().TransType, t);
    QStringList all;
    // The full plate list serves SS, and SR in the two scenarios named. SW and ST get the series
    // list when its callback is set, else the full list. In any other case, type D for example,
    // the items already in the box remain.
    if (t == QLatin1String("SS")
        || (t == QLatin1String("SR")
            && (scenario == Scenario::StandardRenewal || scenario == Scenario::SubstituteSticker))) {
        dm_.FillPlateTypes(all);
        m.setItems(F::mcbRenTagType, all);
    } else if (in(t, {"SW", "ST"})) {
        if (plateSeriesList) {
            m.setItems(F::mcbRenTagType, plateSeriesList());
        } else {
            dm_.FillPlateTypes(all);
            m.setItems(F::mcbRenTagType, all);
        }
    }
}

// ---- handlers ------------------------------------------------------------------------------

void RenewalPages::mcbTypeOfRenewalExit() {
    FieldModel& m = session_.model();
    const QString entry = m.entryValue();
    const QString shown = m.text(F::mcbTypeOfRenewal);
    // entryValue() is the text the box held when it was entered. An empty one means there was no
    // earlier choice to give up, so no question is asked.
    if (!entry.isEmpty() && entry != shown) {
        if (confirm(QStringLiteral("Type of Renewal?"))) {
            revalidate({F::edRenNewExpirationYear, F::edRenSticker});
        } else {
            // Putting the old text back makes the code read below the old one again, so the
            // snapshot keeps its type after a refusal.
            m.setText(F::mcbTypeOfRenewal, entry);
        }
    }
    const QString code = m.code(F::mcbTypeOfRenewal);
    if (!code.isEmpty())
        session_.snapshot().PlateTagCode = code;
    // Compares the text as it stands after a possible refusal, so a change taken back does not
    // rebuild the list.
    if (m.text(F::mcbTypeOfRenewal) != entry)
        buildCurrentTagTypeList();
    // Both calls read type() and therefore have to follow the write to PlateTagCode.
    buildRenewalTagTypeList();
    applyCaptions();
    revalidate({F::mcbTypeOfRenewal});
}

void RenewalPages::mcbRenCurrentTagTypeExit() {
    FieldModel& m = session_.model();
    const QString t = type();
    if (in(t, {"SW", "D", "ST"})) {
        // Inventory reserved for the former tag type is given back before anything is issued or
        // offered for the new one.
        if (m.text(F::mcbRenCurrentTagType) != m.entryValue() && inventoryHeld())
            release();
        if (t == QLatin1String("D")) {
            // A duplicate has no later step on this page that issues, so it does so here, ahead of
            // the recheck, which then sees the result.
            issue();
            revalidate({F::mcbRenCurrentTagType});
        } else {
            buildRenewalTagTypeList();
            revalidate({F::mcbRenTagType});
        }
    } else if (t == QLatin1String("SS")) {
        buildRenewalTagTypeList();
        // For SS the current tag type is also the deal's plate type; mcbRenTagTypeExit writes the
        // same snapshot field from the new tag type.
        session_.snapshot().PlateType = m.code(F::mcbRenCurrentTagType);
    } else {
        buildRenewalTagTypeList();
    }
    // The insurance validators depend on the class group, which comes from the tag type just left.
    revalidate({F::mcbRenPurpose, F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, F::edRenPolicyNumber,
                F::deInsuranceEffDate});
}

void RenewalPages::mcbRenCurrentTagTypeChange() {
    // The expiration is rechecked last because its validator takes the current tag type code as an
    // argument.
    revalidate({F::mcbRenCurrentTagType});
    OverrideVinExplosionDataUsing();
    revalidate({F::dmeRenCurrentTagExpiration});
}

void RenewalPages::OverrideVinExplosionDataUsing() {
    FieldModel& m = session_.model();
    const QString year = m.text(F::EditVehicleModelYear).trimmed();
    // The vehicle fields report each keystroke; a year such as "202" is still being typed and
    // starts no history check.
    if (year.size() != 4)
        return;
    CheckHistory(QString(), m.code(F::MapComboBoxVehicleType), m.code(F::mcbRenCurrentTagType), year,
                 m.text(F::EditVehicleWeight).trimmed());
}

void RenewalPages::CheckHistory(const QString& body, const QString& vehicleType, const QString& tagType,
                                const QString& year, const QString& weight) {
    if (checkHistoryRules) {
        // The rules only widen the series offered: a failing check is logged
        // and the page goes on with the list it would show without them.
        try {
            checkHistoryRules(body, vehicleType, tagType, year, weight);
        } catch (const std::exception& e) {
            MainWindow().LogError(QStringLiteral("Vehicle history rules: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            MainWindow().LogError(QStringLiteral("Vehicle history rules: unknown error"));
        }
    }
    // Runs whether the check succeeded, failed or has no callback, so the list is rebuilt in each
    // case.
    buildRenewalTagTypeList();
}

void RenewalPages::stSetNewExpiration() {
    FieldModel& m = session_.model();
    const QDate current = currentExpiration();
    const QString yearText = m.text(F::edRenNewExpirationYear).trimmed();
    if (yearText.isEmpty()) {
        // A missing year is filled with that of the current expiration and the method ends; no
        // period is worked out or posted on this pass.
        if (current.isValid())
            m.setText(F::edRenNewExpirationYear, QString::number(current.year()));
        return;
    }
    if (!current.isValid())
        return;
    const int year = yearText.toInt();
    const QDate newDate = RenewalRules::SubstituteExpiration(current, year);
    m.setStorage(F::deNewExpirationDate, storageOf(newDate));
    // The period counts whole years only: a current expiration in 2024 and the year 2026 give 24
    // months, whatever the month.
    const QString months = QString::number(12 * (year - current.year()));
    m.setText(F::edRegistrationPeriod, months);
    // Posted at once, to the row of the shown deal.
    if (session_.LocateDeal(session_.snapshot().Control)) {
        // The row is written only once LocateDeal has found the deal. If it is not found, the
        // fields above and expText_ below are set all the same.
        ShownDeal::Table(dm_).edit();
        ShownDeal::Table(dm_)["RegMonths"].setAsString(months);
        ShownDeal::Table(dm_).post();
    }
    expText_ = storageOf(newDate);
}

void RenewalPages::dmeRenCurrentTagExpirationDateExit() {
    FieldModel& m = session_.model();
    const QString t = type();
    const QString stored = m.storage(F::dmeRenCurrentTagExpiration);
    // For SS and ST the reservation is kept only if the date is longer than four characters and
    // equals its entry value; a changed or shortened date gives it back.
    if (in(t, {"SS", "ST"}) && !(m.text(F::dmeRenCurrentTagExpiration).trimmed().size() > 4 && stored == m.entryValue()) &&
        inventoryHeld()) {
        release();
        // The validator takes inventoryHeld() as an argument, so the recheck has to come after the
        // release.
        revalidate({F::dmeRenCurrentTagExpiration});
    }
    // Passed through as it was, the date changes nothing: the year the
    // clerk typed after it, and the sticker reserved for that year, stay.
    if (stored.isEmpty() || !m.changedSinceEntry(F::dmeRenCurrentTagExpiration))
        return;
    const QString snapped = RenewalRules::SnapToMonthEnd(stored);
    if (snapped != stored)
        m.setStorage(F::dmeRenCurrentTagExpiration, snapped);
    const QDate current = dateOf(snapped);
    const int months = RenewalRules::MonthsFromNow(current, today());
    const QString error = RenewalRules::ExpirationWindowError(t, months);
    // An error shows the message and refuses the exit but does not end the method: the year is
    // still filled from the date below. What it prevents is the issue for SS.
    if (!error.isEmpty()) {
        plat::ui().showMessage(error, plat::MsgIcon::Error);
        m.refuseExit();
    }
    if (t == QLatin1String("SS")) {
        // Issuing comes before the recheck, since the validator of this date looks at whether
        // inventory is held.
        if (error.isEmpty())
            issue();
        revalidate({F::dmeRenCurrentTagExpiration});
    }
    // Types other than ST start from the year of the current expiration, and expText_ holds that
    // date until a year is entered. ST instead works out the substitute date from the year already
    // in its box.
    if (t != QLatin1String("ST")) {
        m.setText(F::edRenNewExpirationYear, QString::number(current.year()));
        expText_ = snapped;
        return;
    }
    stSetNewExpiration();
}

bool RenewalPages::yearCheck() {
    const RenewalRules::YearCheck c = RenewalRules::CheckYear(type(), session_.model().text(F::edRenNewExpirationYear),
                                                              currentExpiration(), today());
    // A year out of range leaves years_ at its last accepted value, and the period shown is that
    // of this value. Range and `passed` are separate answers: the first governs years_, the second
    // is what callers get.
    if (c.inRange)
        years_ = c.years;
    session_.model().setText(F::edRegistrationPeriod, RenewalRules::PeriodText(years_));
    return c.passed;
}

void RenewalPages::edRenNewExpirationYearExit() {
    FieldModel& m = session_.model();
    const QString typed = m.text(F::edRenNewExpirationYear).trimmed();
    // Two digits are expanded before the comparison with the entry value, so the comparison and
    // the year check both work on the expanded text.
    if (typed.size() == 2)
        m.setText(F::edRenNewExpirationYear, TGlobal::ExpandYear(typed));
    const QString t = type();
    if (m.text(F::edRenNewExpirationYear) != m.entryValue() && inventoryHeld())
        release();
    // Has to run before issue() and the date below: it sets years_ and the period field for the
    // year just entered.
    const bool passed = yearCheck();
    if (passed && in(t, {"SR", "SW"}))
        issue();
    // For SR the validator demands held inventory, so the recheck waits until issue() has run.
    revalidate({F::edRenNewExpirationYear});
    if (passed && in(t, {"SR", "SW"})) {
        // years_ counts years and the rule takes months: 2 years are passed as 24, counted from
        // the current expiration.
        const QDate d = RenewalRules::EndOfMonthAfter(years_ * 12, currentExpiration());
        m.setStorage(F::deNewExpirationDate, storageOf(d));
        expText_ = storageOf(d);
    } else {
        // Without an accepted renewal year only the typed year is kept, "2026" and not a full
        // date. For ST, stSetNewExpiration then replaces it with the full date if both the year
        // and the current expiration are there.
        expText_ = m.text(F::edRenNewExpirationYear).left(8);
    }
    if (t == QLatin1String("ST"))
        stSetNewExpiration();
}

void RenewalPages::mcbRenTagTypeExit() {
    FieldModel& m = session_.model();
    if (m.text(F::mcbRenTagType) != m.entryValue() && inventoryHeld()) {
        release();
        revalidate({F::mcbRenTagType});
    }
    const QString t = type();
    const bool selected = !m.code(F::mcbRenTagType).isEmpty();
    // Nothing is issued for a tag type until the field it depends on passes its recheck: the
    // current expiration for SR, the new year for SW and ST.
    if (t == QLatin1String("SR") && selected &&
        session_.groups().recheck(F::dmeRenCurrentTagExpiration))
        issue();
    else if (in(t, {"SW", "ST"}) && selected && session_.groups().recheck(F::edRenNewExpirationYear))
        issue();
    // The tag type counts as valid only with inventory held, so this follows both the release and
    // the issue.
    revalidate({F::mcbRenTagType});
    session_.snapshot().PlateType = m.code(F::mcbRenTagType);
}

void RenewalPages::insurerNameExit() { insurerExit(true); }

void RenewalPages::insurerCodeExit() { insurerExit(false); }

void RenewalPages::insurerExit(bool byName) {
    FieldModel& m = session_.model();
    const FieldId left = byName ? F::mcbRenInsuranceCompany : F::mcbRenMVAInsuranceCode;
    // LeaveBox works on both boxes, name and code, whichever was left, so the two members below
    // are read only after it.
    const QString refusal = InsurerLookup::LeaveBox(m, F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, byName,
                                                    m.changedSinceEntry(left), InsurerLookup::FinderOn(dm_));
    // Saving uses these copies and not the boxes; they are cut to 30 and 8 characters here.
    insName_ = m.text(F::mcbRenInsuranceCompany).left(30);
    insCode_ = m.text(F::mcbRenMVAInsuranceCode).left(8);
    revalidate({F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, F::edRenPolicyNumber, F::deInsuranceEffDate});
    if (!refusal.isEmpty())
        plat::ui().showMessage(refusal, plat::MsgIcon::Warning);
}

void RenewalPages::ckbAddressChangeExit(bool mailing) {
    FieldModel& m = session_.model();
    const FieldId box = mailing ? F::ckbAddressChangeM : F::ckbAddressChange;
    // Only the clerk's unchecking empties the address: a box merely passed
    // with Tab leaves the stored address as it is.
    if (m.checked(box) || !m.changedSinceEntry(box))
        return;
    // Street, city, state and ZIP are emptied; the county box is not among them and keeps its
    // content.
    for (FieldId id : mailing ? QList<FieldId>{F::edStreetAddressM, F::cbCityM, F::edStateM, F::edZipM}
                              : QList<FieldId>{F::edStreetAddress, F::cbCity, F::edState, F::edZip})
        m.clear(id);
}

void RenewalPages::edZipChange(bool mailing) {
    FieldModel& m = session_.model();
    const F zipBox = mailing ? F::edZipM : F::edZip;
    const F city = mailing ? F::cbCityM : F::cbCity;
    const F state = mailing ? F::edStateM : F::edState;
    const F county = mailing ? F::cbCountyM : F::cbCounty;
    // Acts only while the ZIP box has the focus, so a ZIP written by code while the clerk is
    // elsewhere does not overwrite the address.
    if (m.focused() != zipBox)
        return;
    const QString zip = m.text(zipBox);
    if (zip.trimmed().isEmpty()) {
        place_.ClearPlace(zipBox, city, state, county);
    } else {
        // A county already there is replaced only if the ZIP differs from its entry value.
        // Retyping the same ZIP keeps a county the clerk chose; an empty county is filled in
        // either case.
        const bool setCounty = zip != m.entryValue() || m.text(county).isEmpty();
        place_.FillFromZip(zip, city, setCounty, true, state, county);
    }
    // The street goes along because its validator compares street and ZIP together with the
    // company's address.
    revalidate({mailing ? F::edStreetAddressM : F::edStreetAddress, city, state, county});
}

void RenewalPages::VehSafetyInspectionDateExit() {
    const QDate d = dateOf(session_.model().storage(F::dmeSafetyInspection));
    // Today's date is accepted and only a later one refused; an empty or unreadable date passes
    // without a message.
    if (d.isValid() && d > today()) {
        plat::ui().showMessage(QString::fromLatin1(RenewalRules::kFutureInspection), plat::MsgIcon::Error);
        session_.model().refuseExit();
    }
}

// ---- the duplicate page ----------------------------------------------------------------------

void RenewalPages::DuplicateTitleSheetShow() {
    // The ZIP's change handler stays out of a deal's load, so city and state are completed here
    // when the page is shown.
    place_.CompleteFromZip(session_.model().text(F::edDlrMailZip), F::cbDlrMailCity, F::edDlrMailState);
}

void RenewalPages::edDlrMailZipChange() {
    FieldModel& m = session_.model();
    if (m.focused() != F::edDlrMailZip)
        return;
    const QString zip = m.text(F::edDlrMailZip);
    if (zip.trimmed().isEmpty())
        place_.ClearPlace(F::edDlrMailZip, F::cbDlrMailCity, F::edDlrMailState);
    else
        place_.FillFromZip(zip, F::cbDlrMailCity, false, true, F::edDlrMailState);
    revalidate({F::edDlrMailZip, F::cbDlrMailCity, F::edDlrMailState});
}

void RenewalPages::edDlrMailZipExit() {
    FieldModel& m = session_.model();
    // Covers a ZIP left blank without edDlrMailZipChange having run, so no city or state stands
    // without its ZIP.
    if (!m.text(F::edDlrMailZip).trimmed().isEmpty())
        return;
    m.clear(F::cbDlrMailCity);
    m.clear(F::edDlrMailState);
}

void RenewalPages::dealerMailChange(FieldId sender) {
    FieldModel& m = session_.model();
    // A leading blank in the name is the shortcut for the active company: its name and address
    // replace all five fields. Without an active company the blank is treated like any other
    // typing.
    if (m.text(F::edDlrMailName).startsWith(u' ') && ActiveCompany) {
        m.setText(F::edDlrMailName, ActiveCompany->Name1);
        m.setText(F::edDlrMailAddress, ActiveCompany->Address1);
        m.setText(F::edDlrMailZip, ActiveCompany->Zip);
        m.setText(F::cbDlrMailCity, ActiveCompany->City);
        m.setText(F::edDlrMailState, ActiveCompany->State);
        revalidate({F::edDlrMailName, F::edDlrMailAddress, F::edDlrMailZip, F::cbDlrMailCity, F::edDlrMailState});
    } else {
        revalidate({sender});
    }
    // Rechecked in both branches, because the ZIP and city are optional or required depending on
    // whether the address is blank.
    revalidate({F::edDlrMailZip, F::cbDlrMailCity});
}

// ---- wiring --------------------------------------------------------------------------------

void RenewalPages::install() {
    installRenewalLoader();
    installDuplicateLoader();
    installPageEvents();
    installExitHandlers();
}

void RenewalPages::installRenewalLoader() {
    TLoader* ren = session_.loaders().loader(LoaderId::RegRenewalLoader);
    ren->OnBeforeLoad = [this](TLoader* l) { renewalBeforeLoad(l->row()); };
    ren->OnAfterLoad = [this](TLoader*) {
        FieldModel& model = session_.model();
        buildRenewalTagTypeList();
        buildCurrentTagTypeList();
        InsurerLookup::FillBoxes(dm_, model, F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode);
        InsurerLookup::ShowKept(dm_, model, F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, insName_, insCode_,
                                false);
        // Comes last, with year and expiration loaded: renewalBeforeLoad has set years_ to 0, and
        // this works out the years and the period text of the deal now shown.
        yearCheck();
    };
    ren->OnBeforeSave = [this](TLoader* l) { renewalBeforeSave(l->row()); };
}

void RenewalPages::renewalBeforeLoad(LoaderRow* row) {
    FieldModel& model = session_.model();
    const auto f = [row](const char* name) { return row->fieldText(QString::fromLatin1(name)); };
    const QString status = session_.snapshot().TransactionStatus.str();
    issuedToday_ = false;
    tradeMake_ = f(DealColumns::SubstitutedTag);
    insName_ = f("InsCo");
    insCode_ = f("InsCode");
    const QString check = f("OwnCheck");
    model.setChecked(F::ckbAddressChange, RenewalRules::PhysicalChecked(check));
    model.setChecked(F::ckbAddressChangeM, RenewalRules::MailingChecked(check));
    const QString exp = f("PlateExpDate");
    // In these four statuses the whole date is kept: "20250630" shows 2025 in the year box and
    // stays complete in expText_. In other statuses expText_ holds just the four digits of the
    // year.
    if (in(status, {"I", "J", "N", "O"})) {
        if (!exp.trimmed().isEmpty()) {
            model.setText(F::edRenNewExpirationYear, exp.left(4));
            expText_ = exp.left(8);
        } else {
            expText_.clear();
            model.clear(F::edRenNewExpirationYear);
        }
        // Issued today: the deal takes the date with the clerk's work on it.
        issuedToday_ = true;
        session_.snapshot().PlateIssueDate = storageOf(today());
    } else {
        expText_ = exp.left(4);
        model.setText(F::edRenNewExpirationYear, expText_);
    }
    // For types with a substituted tag the Plate column is the new tag and the other column the
    // current one. For the rest Plate is the current tag and the new tag box is emptied.
    // renewalBeforeSave has to use the same split.
    if (DealColumns::HoldsSubstitutedTag(type())) {
        model.setText(F::edRenTagNumber, f("Plate"));
        model.setText(F::edRenCurrentTagNumber, tradeMake_);
    } else {
        model.clear(F::edRenTagNumber);
        model.setText(F::edRenCurrentTagNumber, f("Plate"));
    }
    // Without this, a year out of range would leave the previous deal's count in place, since
    // yearCheck changes it only for a year in range.
    years_ = 0;
}

void RenewalPages::renewalBeforeSave(LoaderRow* row) {
    FieldModel& model = session_.model();
    const DealSnapshot& s = session_.snapshot();
    // The row is written in three ways: putDerived here, putHeld for the inventory ids, and
    // putWithWork for the status and issue date.
    const auto put = [&](const char* field, const QString& value) {
        session_.putDerived(row, QString::fromLatin1(field), value);
    };
    const auto held = [&](const char* field, const QString& value) {
        session_.putHeld(row, QString::fromLatin1(field), value);
    };
    session_.putWithWork(row, QStringLiteral("TransactionStatus"), s.TransactionStatus.str());
    // The issue date goes into the row only if this deal's load set it to today.
    if (issuedToday_)
        session_.putWithWork(row, QStringLiteral("PlateIssueDate"), s.PlateIssueDate.str());
    held("PlateId", QString::number(s.PlateId));
    held("StickerId", QString::number(s.StickerId));
    held("UnstickerId", QString::number(s.UnstickerId));
    put("PlateTagCode", s.PlateTagCode.str());
    // Tests the same statuses as the load, where expText_ took the whole date. In any other status
    // PlateExpDate is not written.
    if (in(s.TransactionStatus.str(), {"I", "J", "N", "O"}))
        put("PlateExpDate", RenewalRules::StoredExpiration(type(), expText_, defaultRenewalYear()));
    put("ExemptCode", QString());
    put("InsCo", insName_);
    put("InsCode", insCode_);
    // Mirror of the split in renewalBeforeLoad. Without a substituted tag that column is not
    // written at all, so the row keeps what it had.
    if (DealColumns::HoldsSubstitutedTag(type())) {
        put("Plate", model.text(F::edRenTagNumber));
        put(DealColumns::SubstitutedTag, model.text(F::edRenCurrentTagNumber));
    } else {
        put("Plate", model.text(F::edRenCurrentTagNumber));
    }
    // Both address boxes share this one column; PhysicalChecked and MailingChecked take it apart
    // again on load.
    put("OwnCheck", RenewalRules::OwnCheckOf(model.checked(F::ckbAddressChange), model.checked(F::ckbAddressChangeM)));
}

void RenewalPages::installDuplicateLoader() {
    TLoader* dup = session_.loaders().loader(LoaderId::RegDuplicateTitleLoader);
    dup->OnBeforeLoad = [this](TLoader*) {
        // Issued today: the deal takes the date with the clerk's work on it.
        issuedToday_ = in(session_.snapshot().TransactionStatus.str(), {"J", "O"});
        if (issuedToday_)
            session_.snapshot().PlateIssueDate = storageOf(today());
    };
    const auto dupAfter = [this](TLoader* l) {
        buildRenewalTagTypeList();
        buildCurrentTagTypeList();
        // The lists are built first, so the plate type is selected among the items of this deal.
        session_.model().selectCode(F::mcbRenTagType, session_.snapshot().PlateType.str());
        session_.model().setChecked(F::cbIsDealerDuplicate,
                                    RenewalRules::DealerDuplicateChecked(l->row()->fieldText(QStringLiteral("RepPlateType"))));
    };
    dup->OnAfterLoad = dupAfter;
    // After a save the lists and the dealer box are set again from the row, so the page shows what
    // was stored.
    dup->OnAfterSave = dupAfter;
    dup->OnBeforeSave = [this](TLoader* l) {
        session_.putWithWork(l->row(), QStringLiteral("TransactionStatus"), session_.snapshot().TransactionStatus.str());
        if (issuedToday_)
            session_.putWithWork(l->row(), QStringLiteral("PlateIssueDate"), session_.snapshot().PlateIssueDate.str());
        session_.putDerived(l->row(), QStringLiteral("RepPlateType"),
                            RenewalRules::DealerDuplicateStored(session_.model().checked(F::cbIsDealerDuplicate)));
    };
}

void RenewalPages::installPageEvents() {
    FieldModel& m = session_.model();
    // A renewal deal shown: its type list and the captions of its type,
    // also when the page stays the active one from the deal before.
    session_.pageHooks().set(DealHook::SetRenewalCaptions, [this](const DealHookCall&) { SetRenewalCaptions(); });
    connect(&m, &FieldModel::activePageChanged, this, [this](EntryPage page) {
        if (page == EntryPage::Renewal)
            RenewSheetShow();
        else if (page == EntryPage::Duplicate)
            DuplicateTitleSheetShow();
    });
    connect(&m, &FieldModel::changeEvent, this, [this](FieldId id, ChangeOrigin origin) {
        // The handlers set fields themselves, which raises this event again. The flag ends such
        // nested calls, so filling in the company's address, for instance, does not start the ZIP
        // or name handler.
        if (inHandler_)
            return;
        inHandler_ = true;
        // A deal's load sets the ZIPs; only the clerk's ZIP fills the address.
        const bool loading = origin != ChangeOrigin::User && !session_.engine().screenReady();
        switch (id) {
        // The tag type reacts to the clerk alone, whereas the year, weight and vehicle type below
        // react to any origin, a load included.
        case F::mcbRenCurrentTagType: if (origin == ChangeOrigin::User) mcbRenCurrentTagTypeChange(); break;
        case F::EditVehicleModelYear:
        case F::EditVehicleWeight:
        case F::MapComboBoxVehicleType: OverrideVinExplosionDataUsing(); break;
        case F::edZip: if (!loading) edZipChange(false); break;
        case F::edZipM: if (!loading) edZipChange(true); break;
        case F::edDlrMailZip: if (!loading) edDlrMailZipChange(); break;
        case F::edDlrMailAddress:
        case F::edDlrMailName: if (origin == ChangeOrigin::User) dealerMailChange(id); break;
        default: break;
        }
        inHandler_ = false;
    });
}

void RenewalPages::installExitHandlers() {
    EntryHooks& h = session_.hooks();
    h.addExitHandler(F::mcbTypeOfRenewal, [this](FieldModel&, FieldId) { mcbTypeOfRenewalExit(); });
    h.addExitHandler(F::mcbRenCurrentTagType, [this](FieldModel&, FieldId) { mcbRenCurrentTagTypeExit(); });
    h.addExitHandler(F::dmeRenCurrentTagExpiration, [this](FieldModel&, FieldId) { dmeRenCurrentTagExpirationDateExit(); });
    h.addExitHandler(F::edRenNewExpirationYear, [this](FieldModel&, FieldId) { edRenNewExpirationYearExit(); });
    h.addExitHandler(F::mcbRenTagType, [this](FieldModel&, FieldId) { mcbRenTagTypeExit(); });
    // The insurance validators let a blank purpose excuse group G, so leaving the purpose can
    // change their result.
    h.addExitHandler(F::mcbRenPurpose, [this](FieldModel&, FieldId) {
        revalidate({F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, F::edRenPolicyNumber, F::deInsuranceEffDate});
    });
    h.addExitHandler(F::mcbRenInsuranceCompany, [this](FieldModel&, FieldId) { insurerNameExit(); });
    h.addExitHandler(F::mcbRenMVAInsuranceCode, [this](FieldModel&, FieldId) { insurerCodeExit(); });
    // Vehicle type "C" makes the insurance fields optional, so they are checked again when the
    // type is left.
    h.addExitHandler(F::MapComboBoxVehicleType, [this](FieldModel&, FieldId) {
        revalidate({F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, F::edRenPolicyNumber});
    });
    h.addExitHandler(F::dmeSafetyInspection, [this](FieldModel&, FieldId) { VehSafetyInspectionDateExit(); });
    h.addExitHandler(F::ckbAddressChange, [this](FieldModel&, FieldId) { ckbAddressChangeExit(false); });
    h.addExitHandler(F::ckbAddressChangeM, [this](FieldModel&, FieldId) { ckbAddressChangeExit(true); });
    h.addExitHandler(F::edDlrMailZip, [this](FieldModel&, FieldId) { edDlrMailZipExit(); });
    h.addExitHandler(F::cbDlrMailCity, [this](FieldModel&, FieldId) { revalidate({F::edDlrMailZip, F::cbDlrMailCity}); });
}

void RenewalPages::installValidators() {
    EntryHooks& h = session_.hooks();
    FieldModel* m = &session_.model();
    // Adapts a rule that returns a status to the hook's output parameter. `rule` is copied into
    // the lambda because it is called long after this method has ended; `h` is used only during
    // installation.
    const auto set = [&h](FieldId id, std::function<TValStatus(EntryControl*)> rule) {
        h.setValidator(id, [rule](TValControlItem*, EntryControl* t, TValStatus& s) { s = rule(t); });
    };
    const auto optional = [](EntryControl*) { return vsOptional; };
    set(F::dmeRenCurrentTagExpiration, [this, m](EntryControl*) {
        const QString text = m->text(F::dmeRenCurrentTagExpiration);
        const QDate d = currentExpiration();
        // The rule gets the typed text and the parsed date side by side, as an invalid date alone
        // would not tell a blank field from an unreadable one.
        return RenewalRules::CurrentExpirationValid(type(), text, d, today(), m->code(F::mcbRenCurrentTagType),
                                                    inventoryHeld())
                   ? vsValid
                   : vsInvalid;
    });
    set(F::mcbRenPurpose, optional);
    set(F::edRenNewExpirationYear, [this](EntryControl*) {
        // yearCheck runs first on every check and so also refreshes years_ and the period field.
        // SW, ST and SS pass without inventory; any other type, SR among them, needs it held.
        return yearCheck() && (inventoryHeld() || in(type(), {"SW", "ST", "SS"})) ? vsValid : vsInvalid;
    });
    set(F::mcbRenTagType, [this, m](EntryControl*) {
        // A chosen type is not enough: the field stays invalid until inventory is held for it.
        return !m->code(F::mcbRenTagType).isEmpty() && inventoryHeld() ? vsValid : vsInvalid;
    });
    set(F::edRenVIN, [this](EntryControl* t) {
        // The VIN status comes from the optional callback when there is one; otherwise the field
        // just follows the blank rule.
        if (vinStatus)
            return vinStatus();
        return TValControlItem::BlankStatus(t);
    });
    for (FieldId id : {F::mcbRenInsuranceCompany, F::mcbRenMVAInsuranceCode, F::edRenPolicyNumber})
        set(id, [this, m](EntryControl* t) {
            // Three cases excuse the insurer and policy fields: type SS, group G with no purpose
            // chosen, and vehicle type "C". Otherwise the blank rule applies.
            if (type() == QLatin1String("SS"))
                return vsOptional;
            if (renewalClassGroup() == DealPredicates::GroupG && m->code(F::mcbRenPurpose).isEmpty())
                return vsOptional;
            if (m->code(F::MapComboBoxVehicleType) == QLatin1String("C"))
                return vsOptional;
            return TValControlItem::BlankStatus(t);
        });
    set(F::deInsuranceEffDate, optional);
    for (const auto& [street, zip] : {std::pair{F::edStreetAddress, F::edZip}, std::pair{F::edStreetAddressM, F::edZipM}})
        for (FieldId id : {street, zip})
            set(id, [m, street = street, zip = zip](EntryControl*) {
                // An owner address equal to the company's is refused on both the street and the
                // ZIP field; with no active company there is nothing to compare and the fields are
                // optional.
                if (ActiveCompany &&
                    RenewalRules::SameAsCompany(m->text(street), m->text(zip), ActiveCompany->Address1, ActiveCompany->Zip))
                    return vsInvalid;
                return vsOptional;
            });
    for (FieldId id : {F::cbCity, F::edState, F::cbCounty, F::cbCityM, F::edStateM, F::cbCountyM})
        set(id, optional);

    for (FieldId id : {F::edDlrMailName, F::edDlrMailAddress, F::edDlrMailZip, F::cbDlrMailCity})
        set(id, [m](EntryControl* t) {
            // The address line decides for all four fields: while it is blank they are optional,
            // and once it has text each one follows the blank rule.
            return m->text(F::edDlrMailAddress).trimmed().isEmpty() ? vsOptional : TValControlItem::BlankStatus(t);
        });
    set(F::edDuplicateTitleVIN, [m](EntryControl*) {
        // Four characters after trimming are enough: "1234" passes, "123" does not.
        return m->text(F::edDuplicateTitleVIN).trimmed().size() < 4 ? vsInvalid : vsValid;
    });
    set(F::dmeVehSafetyIns, optional);
}
