#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/rules/DealPredicates.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class DealSession;
class FieldModel;
struct DealSnapshot;

// The items a deal takes from the dealer's own stock on the entry form: the
// plate, the year sticker, the unsticker and the salvage certificate. They are
// reserved (status V) as soon as the fields that decide their series are
// valid, shown in the boxes of the deal's pages, given back when a deciding
// field changes, and swapped or reported missing or damaged through the
// "CHG" buttons. The held ids and numbers live in the deal snapshot and are
// saved with the deal.
//
// The stock is reached through `stock` (the window fills it from the
// inventory); the dialogs through `askChange` and `askReturnTag`.
class InventoryIssue : public QObject {
    Q_OBJECT
public:
    // One slot of a reservation request.
    struct Item {
        bool inUse = false;
        int seriesId = 0;
        QString serial;
        int detailId = 0;
    };

    struct Stock {
        // Reserves the in-use slots in the order plate, sticker, unsticker
        // for the deal `control`; on a failure the stock gives back what it
        // had reserved, answers false and names the failure text of the slot
        // that failed in `failedText` (40003 plate, 40002 sticker, 40004
        // unsticker), which the form tells the clerk.
        std::function<bool(Item& plate, Item& sticker, Item& unsticker, const QString& control, int& failedText)>
            reserve;
        // Reserves the chosen item (useChosen) or the next available one of
        // item.seriesId for the deal `control`; false when none could be.
        std::function<bool(Item& item, bool useChosen, const QString& control)> reserveOne;
        // The available items of a series: (serial, item id).
        std::function<QList<QPair<QString, int>>(int seriesId)> available;
        // The series of a kind ("Y" sticker year, "X" unsticker, "SA" salvage
        // certificate, else a plate class); -1 when none.
        std::function<int(const QString& kind, const QString& tagCode)> seriesId;
        // Sets one status on the held items of a deal (ids 0: none).
        std::function<void(QChar status, int plateId, const QString& control, int otherId, int unstickerId,
                           int stickerId)>
            setStatus;
        // Gives the held items of a deal back to the stock (ids 0: none):
        // the inventory's one give-back of a deal's items.
        std::function<void(int plateId, int stickerId, int unstickerId, int otherId, const QString& control)>
            release;
    };
    Stock stock;
    // Takes the stock and becomes the form's inventory: its release and show
    // of the held items, the plate page's issue, emptying of the issued
    // numbers and printed unsticker, and the renewal page's issue.
    void UseStock(Stock s);

    // The clerk's answer in the correction dialog.
    struct ChangeChoice {
        bool ok = false;
        int status = 0; // 0 Accept, 1 Missing, 2 Damaged, 3 Available
        QString serial; // the replacement chosen, empty: the next available
        int detailId = 0;
    };
    // Shows the correction dialog for the held serial, the item kind (0 Tag,
    // 2 Unsticker, 3 Sticker, 4 Salvage Certificate) and the available items.
    std::function<ChangeChoice(const QString& serial, int kind, const QList<QPair<QString, int>>& available)>
        askChange;
    // Asks the returned tag number again; false when cancelled.
    std::function<bool(QString& typed)> askReturnTag;
    // Tells the clerk a failure text of the message library at once, over
    // the deal it is about (a box posted to show later would come up over
    // whatever deal is shown by then).
    std::function<void(int textId)> tell;
    // Whether the New action's host preload failed (the returned tag's
    // expiration date is then required).
    std::function<bool()> preloadFailed;

    explicit InventoryIssue(DealSession& session);

    using Scenario = DealPredicates::Scenario;
    // The deal's inventory scenario (by TransType and PlateTagCode).
    Scenario DealScenario() const;
    bool InventoryHeld() const;

    // Reserves what the deal's scenario needs.
    void IssueInventory();
    // Reserves what one scenario needs and shows the held numbers.
    void ReserveInventoryItem(Scenario scenario);
    // A field that decides the series of a held item changed (the plate
    // page calls this after its own handling of the new plate class, the
    // expiration date and the registration period): items reserved for
    // other series go back, then what the deal needs is reserved.
    void DecidingFieldsChanged();
    void ReleaseDealInventory();
    // The reservations tried so far (a count).
    int ReservationsTried() const { return attempts_; }
    // Exit: a new issue or tag-only deal whose last reservation, for the
    // values its fields hold now, found no sticker (it holds no plate and
    // no sticker) stays open, the focus on the registration period to
    // change, and true is answered. Unless the leaving itself tried (the
    // count is no longer `triedBefore`), it is tried once more first, and
    // told once when it fails again; taken, the deal may go.
    bool KeepOpenForMissingSticker(int triedBefore);
    void ClearIssuedNumbers(bool forceAll);
    void ShowIssuedInventory();
    void SetDealItemsStatus(QChar status, int plateId, const QString& control, int otherId, int unstickerId,
                            int stickerId);

    // The "CHG" buttons, by the button's field.
    void ChangeButtonClick(FieldId button);
    // The correction-certificate boxes of the Tag/Sticker and Renewal pages.
    void cbCorrectionInvChange();
    void cbRenCorrectionInvChange();
    // The returned tag and sticker of a tag-return deal.
    void edTagStickerReturnTagNumberExit();
    void edTagStickerReturnStickerExit();
    // The correction boxes are valid with a certificate not from stock, a
    // swap made, or held inventory on a deal whose VehTransmissionType is Y or N.
    TValStatus cbCorrectionInvValidate() const;
    TValStatus RenewValGroupCorrInvValidate() const;

signals:
    // The clerk is sent back to a box once the focus move that ran the
    // handler has ended.
    void focusRequested(FieldId id);

public:
    // The text shown when a returned tag number was typed differently.
    static constexpr const char* TagMismatchText = "The Tag Numbers you typed do not match";

private:
    struct Request {
        Item plate, sticker, unsticker;
    };
    struct Reservation;
    // The request of a scenario that reserves through the common path
    // (nothing for the scenarios that take nothing from stock).
    std::optional<Reservation> reservationFor(Scenario scenario) const;
    Reservation newPlateRequest() const;
    Reservation transferRequest() const;
    Reservation renewalTransferRequest() const;
    Reservation standardRenewalRequest() const;
    Reservation renewalPlateRequest() const;
    Reservation duplicateRegistrationRequest() const;
    Reservation substituteStickerRequest() const;
    // Sends one request to the stock; a failure is told at once and kept
    // with the values it was tried for.
    bool reserve(Request& r);
    // The last reservation failed for the values the Tag/Sticker page's
    // fields hold now, and the deal holds nothing.
    bool failedForShownValues() const;
    // Those values: the series asked for and the correction box.
    QString attemptKey() const;
    // The same for a new issue or tag-only deal being entered, for want of
    // the sticker its period asks for.
    bool stickerMissingForShownValues() const;
    void storeReservation(const Reservation& res, bool ok);
    void reserveCorrectionItem(Scenario scenario);
    FieldModel& m() const;
    DealSnapshot& s() const;
    bool inventoryFromHost() const;
    bool editable() const;
    bool transmissionTypeSet() const;
    // The plate page's rule: the transferred plate must be switched.
    bool plateSwitchNeeded() const;
    bool laser() const;
    bool unstickerNotFromInventory(const QString& text) const;
    void markUnstickerUnassigned();
    int seriesOf(const QString& kind, const QString& tagCode) const;
    int stickerSeries(const QString& yearText) const;
    int unstickerSeries() const;
    int plateSeries(const QString& classCode) const;
    QString yearOf(FieldId dateField) const;
    void unstickerByBox(Item& slot, FieldId box) const;
    // The series the current fields ask for ("plate/sticker/unsticker").
    QString wantedKey() const;
    void undoCorrectionSwap(const QString& entry);
    // A correction box changed from `entry`: the swap made for it is undone;
    // without one (and unless `keepHeld`) the held items go back when the
    // deal's VehTransmissionType is Y or N and its TransType no PNDR/PNDS.
    void giveBackForCorrection(const QString& entry, bool keepHeld);
    void afterChange();

    DealSession& session_;
    QString heldKey_;     // the series the held items were reserved for
    QString heldControl_; // the deal heldKey_ belongs to
    int attempts_ = 0;
    int failedText_ = 0;     // the failure text of the last reservation (0: it succeeded)
    QString failedKey_;      // the values it was tried for (attemptKey)
    QString failedControl_;  // the deal it was tried for
    bool swap_ = false;
    bool rechecking_ = false;   // a correction certificate reserved for a correction deal
    int savedStickerId_ = 0, savedUnstickerId_ = 0;
    QString savedSticker_, savedUnsticker_;
    QString correctionEntry_, renCorrectionEntry_;
};
