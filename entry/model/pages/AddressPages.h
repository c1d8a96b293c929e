#pragma once

#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/lookups/PlaceLookup.h"
#include "platform/Clock.h"

#include <QDate>
#include <QObject>
#include <functional>

class DealSession;
class TRegDataModule;

// The address blocks of the entry form on a deal session: the ZIP handlers
// of the owner, co-owner, owner mailing, lessee, both lienholders and the
// Address Change page's two blocks; the long-city loader events of every
// city box; the number-of-lienholders box; the Address Change page's
// handlers, loader events and validators; and the owner and lessee county
// rules of temporary-tag deals.
class AddressPages : public QObject {
    Q_OBJECT
public:
    AddressPages(DealSession& session, TRegDataModule& dataModule, QObject* parent = nullptr);

    PlaceLookup& place() { return place_; }
    // Today's date for the saved notary date (tests inject a clock).
    std::function<QDate()> today = [] { return plat::clock().today(); };

    // The ZIP change and exit handlers (sender: the handler runs for the
    // clerk's edit of the ZIP box; otherwise only while the box has the focus).
    // An exit empties the city, state and county only of a ZIP the clerk
    // emptied in the box: a ZIP box passed through as it was found leaves
    // the place it shows as it is (a template's state, a lienholder's city
    // from the list), so that the deal is stored as the clerk saw it.
    void edOwn1ZipChange(bool sender);
    void edOwn1ZipExit();
    void edOwn2ZipChange();
    void edOwn2ZipExit();
    void edLesseeZipChange(bool sender);
    void edLesseeZipExit();
    void edLienholderZipChange(int which);
    void edLienholderZipExit(int which);
    void edtOwnLocZipChange();
    void edtOwnLocZipExit();
    void edtACZipChange();
    void edtACZipExit();
    void edtACMZIPChange();
    void edtACMZIPExit();
    void ldrLesseeAfterLoad();
    void mcbLienNamesChange();

    void ApplyTempTagOwnerCounty();
    void ApplyTempTagLesseeCounty();
    // The New Address box is shown for an individual owner of a 60-day or
    // in-transit deal, and for no one else; set for every deal shown.
    void ShowTempTagAddressBox();

    // The Address Change page.
    void tsAddChShow();
    void mcbACOwnerTypeChange();
    void mcbACOwnerTypeExit();
    void chkDEMAClick();
    // Captions and hints of the name boxes by owner type: caption and hint
    // of the first box, caption and hint of the second.
    static QStringList ownerNameCaptions(const QString& ownerType);

private:
    bool isTempTag() const;
    // The ZIP box being left is empty and held a ZIP when the clerk came
    // into it.
    bool emptiedByClerk(FieldId zip) const;
    QString licence1() const;
    void recheck(const QList<FieldId>& ids);
    void valChange(FieldId sender);
    void installCityEvents();
    void installHandlers();
    void installAddressChange();

    DealSession& session_;
    TRegDataModule& dm_;
    PlaceLookup place_;
    bool inHandler_ = false;
};
