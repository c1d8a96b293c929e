#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class FieldModel;

// Fills an address block of the entry form from its ZIP code: the state,
// the cities of the ZIP and, where the block has one, the county. Works on
// the field model only; the ZIP table and the reference files come in as
// functions, so the rules are tested without a database.
//
// County boxes are drop-down lists of the Maryland counties ("County.dat")
// while the address is in Maryland and free-text boxes for other states.
// City boxes are free-text boxes with fewer than two cities offered, else
// drop-down boxes that also accept typing.
class PlaceLookup {
public:
    // The ZIP table look-up (TRegDataModule::ZipLookup): true with the state,
    // county and cities of a known ZIP; false with the state of the first
    // ZIP sharing its first two digits (or empty).
    using ZipLookupFn = std::function<bool(const QString& zip, QStringList& cities, QString& county, QString& state)>;
    // The lines of a reference file of the TBLS folder ("County.dat").
    using LinesFn = std::function<QStringList(const QString& fileName)>;

    PlaceLookup(FieldModel& model, ZipLookupFn zipLookup, LinesFn tblsLines);

    // The shown deal's status letter (a single city is selected only in I, J, N, O, Y, Z).
    std::function<QString()> dealStatus;
    // Re-checks controls through the validation groups. Default: nothing.
    std::function<void(const QList<FieldId>&)> recheck;

    void FillFromZip(const QString& zip, FieldId city, bool setCounty, bool setState, FieldId state,
                     FieldId county = FieldId::Count);
    // Offers the ZIP's cities in the city box and fills only what is blank:
    // the city (a single one, as FillFromZip picks it), the state and the
    // county. Showing a stored deal uses it, so that a view completes an
    // address but never rewrites one.
    void CompleteFromZip(const QString& zip, FieldId city, FieldId state = FieldId::Count,
                         FieldId county = FieldId::Count);
    // Empties city (items too), state and county, only when the ZIP edit is empty.
    void ClearPlace(FieldId zip, FieldId city, FieldId state, FieldId county = FieldId::Count);
    // The city loses its text when the ZIP differs from the value on entering.
    void ClearCityIfZipChanged(FieldId city, const QString& zip, const QString& entryValue);
    void AdjustCityBoxStyle(FieldId city);

    // A county box as the Maryland list (loaded when it has no items) or as
    // free text. A name the list lacks stays in the box.
    void MakeCountyList(FieldId county);
    // The clerk's sentence when a county box of a Maryland address (`state`
    // its state box) holds a name the Maryland list does not offer; empty
    // when it holds none, a listed one, or free text of another state.
    QString UnlistedCounty(FieldId county, FieldId state) const;
    void MakeCountyFreeText(FieldId county);
    // The Maryland county names and the state codes ("StateCode.dat").
    QStringList countyNames() const;
    QStringList stateCodes() const;
    // The state-code boxes (loadStateCodeList): the codes as their own descriptions.
    void loadStateCodeList(FieldId box);

    // The county of an owner on a temporary-tag deal (owner type "I"): the
    // Maryland list for a Maryland address or licence, else free text
    // ("Out of State" unless the licence state is "OC", which keeps the text).
    // Returns whether the temporary-tag address panel shows.
    static bool TempTagOwnerCountyIsList(const QString& ownerState, const QString& licenceState);
    void ApplyTempTagOwnerCounty(bool tempTag, const QString& ownerType, const QString& ownerState,
                                 const QString& licenceState, FieldId county, FieldId addressPanel,
                                 FieldId addressBox);
    // The lessee county on a temporary-tag deal: free text with the stored
    // county outside Maryland, the Maryland list inside.
    void ApplyTempTagLesseeCounty(const QString& lesseeState, const QString& storedCounty, FieldId county);

private:
    // The ZIP's county in the county box: a choice of the Maryland list, or
    // free text for another state.
    void showCounty(FieldId county, const QString& foundState, const QString& foundCounty);
    void doRecheck(const QList<FieldId>& ids) const {
        if (recheck)
            recheck(ids);
    }

    FieldModel& model_;
    ZipLookupFn zipLookup_;
    LinesFn lines_;
};
