#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"
#include "platform/Clock.h"

#include <QDate>
#include <QObject>
#include <functional>

class DealSession;
class FieldModel;

// The Owner page of the entry form on a deal session: the owner type and
// the number of owners with the layout and captions they decide, the owner
// names the deal's save writes (kept in the deal snapshot as the clerk types
// them, so the save lays them out by the owner type shown), the combo
// defaults of the page's boxes when they are left, the licence-state and
// country rule of temporary tags, the ownership-document handlers and the
// rules of OwnerValGroup. Its refresh (RefreshOwnerPage) is the deal
// switch's hook. The session owns it.
class OwnerPage : public QObject {
    Q_OBJECT
public:
    explicit OwnerPage(DealSession& session);

    // Today for the date rules (tests fix it).
    std::function<QDate()> today = [] { return plat::clock().today(); };

    void OwnerSheetShow();
    void mcbOwn1TypeChange();
    void mcbOwnTypeExit();
    void mcbNumOfOwnersChange();
    void RefreshOwnerPage();
    void SetOwnerNameCaptions();
    // The page's layout for the owner type and the number of owners; with
    // `defaults` (the clerk changed them, or New made the deal) an
    // individual's empty licence states and the state to be titled of a
    // temporary tag become "MD". A deal shown keeps what it holds.
    void ApplyOwnerTypeLayout(bool defaults = false);
    // An owner name box's text into the deal snapshot.
    void ownerNameToSnapshot(FieldId box);
    void mcb60dayLicenseChange(int owner);
    // Whether the lessee group stands on the Owner page, above the owner
    // (now the lessor): a LEASE owner on a temporary tag.
    bool LesseeOnOwnerPage() const { return lesseeOnOwnerPage_; }

    // Which owner-1 fields an owner-type change empties: from and to are
    // type codes; true when owner 1's data goes.
    static bool ClearsOwnerData(const QString& from, const QString& to);
    // Whether the previous-title-number box takes `key` for the document
    // type: "OST" letters and digits, "MDOWN" digits, others anything; the
    // editing keys (copy, backspace, paste, cut, undo) always.
    static bool TitleNumberKeyAllowed(const QString& docType, QChar key);

signals:
    // The lessee group moves onto the Owner page (true) or back to the Lessee page.
    void lesseePlaceChanged(bool onOwnerPage);

private:
    bool tempTag() const;
    void placeLesseeGroup();
    bool individual() const;
    void recheck(const QList<FieldId>& ids);
    void applyDefault(FieldId combo);
    void clearOwner1();
    void installHandlers();
    void installValidators();
    void setRule(FieldId id, std::function<TValStatus()> rule);
    // A date of birth: after today invalid for an individual; a
    // foreign-licensed temporary-tag owner must have one.
    TValStatus birthDate(FieldId id, const QString& licence) const;
    TValStatus documentDate(FieldId id, bool requiredBase) const;

    DealSession& session_;
    FieldModel& m_;
    bool busy_ = false;
    bool lesseeOnOwnerPage_ = false;
};
