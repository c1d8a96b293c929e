#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QString>

class DealLoaders;
class DealPageHooks;
class DealSave;
class DealSession;
class EntryHooks;
class FieldModel;
class TRegDataModule;
struct DealSnapshot;

// What the deal loaders do beyond copying a box to its field and back: the
// title loaders', the secondary title loader's and the Regt2 loader's load
// and save events, and the loader items whose box shows a field otherwise
// (lienholder names, colours, courtesy delivery, the beneficiary mark).
// Loading, they fill the lists the deal's boxes choose from and the boxes
// derived from its row, and copy the row into the deal snapshot; saving,
// they put what the form derives (owner names, beneficiary, check boxes,
// plate class) and the stock the deal holds through DealSave's writes. The
// pages wire the events of their own loaders; the session owns this one.
class DealLoaderEvents {
public:
    // Sets the events on the session's loaders and items.
    DealLoaderEvents(DealSession& session, TRegDataModule& dataModule, DealSave& save);

    // The deal snapshot from the located Regt row (and the Regt2 plate class
    // of a tag/sticker return).
    void CopyDealSnapshot();

private:
    void wire();
    QString regt(const QString& field) const;
    QString regt2(const QString& field) const;
    QChar companyType() const;
    bool isTempTagDeal() const;
    void titleBeforeLoad();
    void titleAfterLoad();
    void titleBeforeSave();
    void titleAfterSave();
    void secondaryAfterLoad();
    void secondaryBeforeSave();
    void regt2AfterLoad();
    void regt2BeforeSave();
    void selectPlateTypes(FieldId combo, const QString& code);
    // An unsent title deal takes today's issue date with the clerk's work:
    // the issue date box shows it from then on.
    void stampIssueDate();
    // A temporary tag whose Owner page shows no licence box for its owner
    // (the lessor of a lease, a company) takes Maryland's licence state with
    // the clerk's work, as a new deal does from New on: the clerk cannot
    // choose it, and the deal is not ready without it.
    void completeHiddenLicence();
    void setBox(FieldId id, const QString& code);

    DealSession& s_;
    TRegDataModule& dm_;
    DealSave& save_;
    FieldModel& model_;
    DealSnapshot& snap_;
    EntryHooks& hooks_;
    DealPageHooks& pageHooks_;
    DealLoaders& loaders_;
    bool issuedToday_ = false; // the title deal shown is unsent: issued today
};
