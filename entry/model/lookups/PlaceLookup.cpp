/*
 * Fills the city, state and county boxes of an address from its ZIP and switches the city and
 * county boxes between free text and lists. FillFromZip overwrites what the clerk is editing,
 * while CompleteFromZip fills blanks; both pass a found county to showCounty, which picks the
 * Maryland list or free text. The box contents and styles live in the shared field model. A city
 * box gets its items first and its style afterwards, because the style follows from the item
 * count.
 */
#include "entry/model/lookups/PlaceLookup.h"

#include "entry/model/fields/FieldModel.h"

namespace {
// Looks at the first letter alone and is case-sensitive; an empty status, as when dealStatus is
// unset, gives false and so no automatic choice of city.
bool singleCityStatus(const QString& status) {
    return !status.isEmpty() && QStringLiteral("IJNOYZ").contains(status.at(0));
}
QStringList nonEmptyTrimmed(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}
} // namespace

PlaceLookup::PlaceLookup(FieldModel& model, ZipLookupFn zipLookup, LinesFn tblsLines)
    : model_(model), zipLookup_(std::move(zipLookup)), lines_(std::move(tblsLines)) {}

QStringList PlaceLookup::countyNames() const {
    return lines_ ? nonEmptyTrimmed(lines_(QStringLiteral("County.dat"))) : QStringList();
}

QStringList PlaceLookup::stateCodes() const {
    return lines_ ? nonEmptyTrimmed(lines_(QStringLiteral("StateCode.dat"))) : QStringList();
}

void PlaceLookup::loadStateCodeList(FieldId box) {
    model_.setItems(box, stateCodes());
}

// Counts the items now in the box, so it must run after setItems: one city gives free text, two
// give a drop-down.
void PlaceLookup::AdjustCityBoxStyle(FieldId city) {
    model_.setComboStyle(city, model_.items(city).size() < 2 ? ComboStyle::FreeText : ComboStyle::DropDown);
}

void PlaceLookup::MakeCountyList(FieldId county) {
    // A name the list lacks stays shown for the clerk to choose from the
    // list (UnlistedCounty), never dropped.
    if (model_.items(county).isEmpty())
        model_.setItems(county, countyNames());
    model_.setComboStyle(county, ComboStyle::List);
}

QString PlaceLookup::UnlistedCounty(FieldId county, FieldId state) const {
    const QString name = model_.text(county).trimmed();
    if (name.isEmpty() || model_.text(state).trimmed() != QLatin1String("MD")
        || model_.comboStyle(county) == ComboStyle::FreeText)
        return {};
    // A box whose list is not loaded yet is judged against the file. The match is exact, so a
    // difference in case alone makes a name unlisted.
    const QStringList names = model_.items(county).isEmpty() ? countyNames() : model_.items(county);
    if (names.contains(name))
        return {};
    return QStringLiteral("The county \"%1\" is not one of the Maryland counties as the county list names them: "
                          "choose the county from the list.")
        .arg(name);
}

// Emptying the items also makes a later MakeCountyList load the names again.
void PlaceLookup::MakeCountyFreeText(FieldId county) {
    model_.setItems(county, {});
    model_.setComboStyle(county, ComboStyle::FreeText);
}

void PlaceLookup::FillFromZip(const QString& zip, FieldId city, bool setCounty, bool setState, FieldId state,
                              FieldId county) {
    const QString z = zip.trimmed();
    // A ZIP still being typed, such as "2120", changes no text and no items.
    if (z.size() < 5) {
        AdjustCityBoxStyle(city);
        return;
    }
    QStringList cities;
    QString foundCounty, foundState;
    const bool found = zipLookup_ && zipLookup_(z, cities, foundCounty, foundState);
    if (found) {
        if (setState)
            model_.setText(state, foundState);
        // The typed city stays while the list is replaced.
        if (model_.comboStyle(city) == ComboStyle::List)
            model_.setComboStyle(city, ComboStyle::DropDown);
        model_.setItems(city, cities);
        // One city under status "N" is selected; under "P", or with two cities, the choice is left
        // to the clerk.
        if (cities.size() == 1 && singleCityStatus(dealStatus ? dealStatus() : QString()))
            model_.setIndex(city, 0);
        AdjustCityBoxStyle(city);
        if (setCounty && county != FieldId::Count)
            showCounty(county, foundState, foundCounty);
        return;
    }
    if (!setState)
        return;
    // An unknown ZIP empties the city and its list but still writes the state the look-up offers,
    // which may be empty. The county loses its text and keeps its style.
    model_.setItems(city, {});
    model_.clear(city);
    AdjustCityBoxStyle(city);
    model_.setText(state, foundState);
    if (county != FieldId::Count)
        model_.clear(county);
}

void PlaceLookup::showCounty(FieldId county, const QString& foundState, const QString& foundCounty) {
    // An empty state also counts as outside Maryland. The county text is written last, after the
    // box has been cleared and restyled.
    if (foundState != QLatin1String("MD")) {
        model_.clear(county);
        MakeCountyFreeText(county);
        model_.setText(county, foundCounty);
        return;
    }
    if (model_.items(county).isEmpty())
        model_.setItems(county, countyNames());
    model_.setComboStyle(county, ComboStyle::List);
    // Needs the items loaded above. A county the list does not hold exactly leaves the box blank
    // here, instead of showing an unlisted name.
    const int at = model_.items(county).indexOf(foundCounty);
    if (at >= 0)
        model_.setIndex(county, at);
    else
        model_.clear(county);
}

void PlaceLookup::CompleteFromZip(const QString& zip, FieldId city, FieldId state, FieldId county) {
    QStringList cities;
    QString foundCounty, foundState;
    const QString z = zip.trimmed();
    if (z.size() >= 5 && zipLookup_ && zipLookup_(z, cities, foundCounty, foundState)) {
        if (model_.comboStyle(city) == ComboStyle::List)
            model_.setComboStyle(city, ComboStyle::DropDown);
        // Read before the items are replaced, so the test is about the city as it stood before
        // this call.
        const bool noCity = model_.text(city).trimmed().isEmpty();
        model_.setItems(city, cities);
        if (noCity && cities.size() == 1 && singleCityStatus(dealStatus ? dealStatus() : QString()))
            model_.setIndex(city, 0);
        if (state != FieldId::Count && model_.text(state).trimmed().isEmpty())
            model_.setText(state, foundState);
        if (county != FieldId::Count && model_.text(county).trimmed().isEmpty())
            showCounty(county, foundState, foundCounty);
    }
    // Runs for short and unknown ZIPs too, so the style fits whatever items the box has.
    AdjustCityBoxStyle(city);
}

void PlaceLookup::ClearPlace(FieldId zip, FieldId city, FieldId state, FieldId county) {
    if (!model_.text(zip).trimmed().isEmpty())
        return;
    model_.setItems(city, {});
    model_.clear(city);
    AdjustCityBoxStyle(city);
    model_.clear(state);
    if (county != FieldId::Count)
        model_.clear(county);
    // Only the city and the ZIP are checked again here; callers wanting the other boxes checked do
    // that themselves.
    doRecheck({city, zip});
}

void PlaceLookup::ClearCityIfZipChanged(FieldId city, const QString& zip, const QString& entryValue) {
    if (zip != entryValue)
        model_.clear(city);
}

// Owner state "MD" with licence "VA" gives the list, as does an empty owner state with licence
// "MD". Owner state "VA" with licence "MD" does not, nor does "MD" with "OC".
bool PlaceLookup::TempTagOwnerCountyIsList(const QString& ownerState, const QString& licenceState) {
    return (ownerState == QLatin1String("MD") && licenceState != QLatin1String("OC")) ||
           (licenceState == QLatin1String("MD") && ownerState.isEmpty());
}

void PlaceLookup::ApplyTempTagOwnerCounty(bool tempTag, const QString& ownerType, const QString& ownerState,
                                          const QString& licenceState, FieldId county, FieldId addressPanel,
                                          FieldId addressBox) {
    const bool individual = tempTag && ownerType == QLatin1String("I");
    if (addressPanel != FieldId::Count)
        model_.setVisible(addressPanel, individual);
    // For other deals and owner types the address tick is removed and the county is left as it is.
    if (!individual) {
        if (addressBox != FieldId::Count)
            model_.setChecked(addressBox, false);
        return;
    }
    if (TempTagOwnerCountyIsList(ownerState, licenceState)) {
        MakeCountyList(county);
        return;
    }
    // Taken before the box is restyled, so that licence state "OC" can put the same text back.
    // With "VA" for both states the text becomes "Out of State".
    const QString kept = model_.text(county);
    MakeCountyFreeText(county);
    model_.setText(county, licenceState != QLatin1String("OC") ? QStringLiteral("Out of State") : kept);
}

void PlaceLookup::ApplyTempTagLesseeCounty(const QString& lesseeState, const QString& storedCounty, FieldId county) {
    // A blank lessee state takes this branch as well and shows the stored county as free text.
    if (lesseeState != QLatin1String("MD")) {
        MakeCountyFreeText(county);
        model_.setText(county, storedCounty);
    } else {
        MakeCountyList(county);
    }
}
