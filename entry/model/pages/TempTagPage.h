#pragma once

#include "core/forms/validation/ValTypes.h"
#include "entry/model/fields/ControlRegistry.h"
#include "entry/model/pages/CustomerInquiry.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class DealSession;
class FieldModel;
class TRegDataModule;
namespace db {
class Table;
}

// The 60-day and in-transit temporary tags on the entry form: the new
// status of a printed tag and its reason list, the police report and the
// transfer-tag fields with their inquiry, the state the vehicle is to be
// titled in, the fee-estimate notice, the print button of a temporary-tag
// deal and the colour item of the 60-day loader. The rules are plain
// functions of their inputs; the member functions bind them to the
// session. The session owns the page.
class TempTagPage : public QObject {
    Q_OBJECT
public:
    TempTagPage(DealSession& session, TRegDataModule& dataModule);

    // ---- the layers above (the entry window registers them) ----
    // Sends the inquiry rows of `references` in `requests` to the host in a
    // session of its own and archives the answers; false when no session
    // opened. Default: none, nothing is sent.
    std::function<bool(QStringList& references, db::Table& requests)> sendInquiry;
    // Shows the archived answer of `reference` in preview. Default: none.
    std::function<void(const QString& reference)> printInquiryAnswer;

    // ---- rules ----
    // The reason items for a new status (a number, 0 when none).
    static QStringList ReasonItems(int newStatus);
    // The refusal of a new status code chosen on `today` for a temporary tag
    // expiring on `expiration` that a reissue would make expire on
    // `reissued`; empty when it stands. A reissue is refused before the
    // tag's last ten days, and when the reissued tag would be expired the
    // day it is printed (a tag that expired more than a month ago).
    static QString NewStatusRefusal(const QString& newStatus, const QDate& today, const QDate& expiration,
                                    const QDate& reissued);
    // The expiration of a temporary tag of the deal type: 60 days (91 for a
    // reissue) after delivery for a 60-day tag, 14 for an in-transit tag;
    // null for other deal types or without a delivery date.
    static QDate Expiration(const QString& plateTagCode, const QDate& delivery, const QString& newStatus);
    // The expiration the 60-day group shows for a new status chosen: the
    // computed one while the deal is unsent (status I, J, N, O or none);
    // for a sent deal the computed one for a reissue (the tag runs 91 days
    // from delivery once it is reissued), else the expiration it has
    // (`stored`). Null when there is nothing to show.
    static QDate ExpirationShown(const QString& plateTagCode, const QString& dealStatus, const QDate& delivery,
                                 const QString& newStatus, const QDate& stored);

    // The validated controls of the 60-day group and their rule: the
    // default test (blank invalid) where the rule asks for it.
    static const QList<FieldId>& validatedControls();
    static TValStatus Validate(FieldId control, const QString& newStatus, bool transferTagBlank,
                               TValStatus defaultTest);

    // The print button of a shown deal.
    struct PrintButton {
        bool dropDown = false;       // Full Report / Reprint Temp Tag offered
        bool enabled = true;
        bool reprintWarning = false; // the five-reprints warning is due
    };
    static PrintButton PrintButtonState(const QString& plateTagCode, const QString& status,
                                        const QString& currentTagStatus, const QString& reprints,
                                        const QString& msg2);
    static constexpr const char* ReprintWarning =
        "This Transaction has 5 Reprints and Therefore\r\nCannot be Changed or Reprinted again.";

    struct FeeInputs {
        QString plateTagCode;
        int stationType = 0;
        bool settingOn = false;
        QString status;
        QString own1Sex;
        bool stateNotMaryland = false;
    };
    static bool FeeEstimateRequired(const FeeInputs& in);
    static constexpr const char* FeeEstimateNotice = "Fee Estimate must be completed before Transmit.";

    // The transfer tag's owners not taken over (%1 the tag), and why, when
    // the state's record names no customer ID for an owner.
    static constexpr const char* OwnersKeptText =
        "The owners of tag %1 were not taken over from the state's record; the owners as typed are kept.";
    static constexpr const char* NoOwnerIdText = "The state's record names no customer ID for the owner.";

    // The state-to-be-titled list: the state codes, reduced for a lessor
    // deal by the lessee's and the first owner's states; `selected` empty
    // when the rule selects nothing.
    struct StateList {
        QStringList items;
        QString selected;
    };
    static StateList StatesToBeTitled(const QStringList& codes, bool firstOwnerLessor, const QString& lesseeState,
                                      const QString& ownerState);

    // The current tag type of the renewal page: for a duplicate registration
    // (kind D) with a type chosen, valid with laser-printed registration
    // cards or held inventory; for a substitute sticker (kind SS) of an
    // all-terrain vehicle ("AT") valid; else the default test.
    static TValStatus CurrentTagTypeRule(quint8 dealKind, const QString& tagType, bool laserRegCert,
                                         bool inventoryHeld, TValStatus defaultTest);

    // ---- handlers ----
    void mcb60dayNewStatusChange();
    void mcb60dayNewStatusExit();
    void mcb60dayReasonCodeBuildList();
    void edTagNumberForTempTagExit();
    // What the group shows of the deal loaded beyond its loader items: the
    // tag's current status, the transfer tag's type from the snapshot, and
    // the stored reason among the reasons of the stored new status.
    void ShowStoredTempTag();
    void mcbTempTagTransferTagTypeExit();
    void btnTempTagNumberInqClick();
    // The all-terrain vehicle permit of a title-only deal (the permit's
    // number and id are the deal's sticker).
    void cbATVPermitEnter();
    void cbATVPermitExit();
    // Whether the body code is one of an all-terrain vehicle's.
    static bool PermitBody(const QString& body);
    void RenewValGroupCurrentTagTypeValidate(TValStatus& status);
    void RefreshStateToBeTitled();
    void SetPrintButtonState();
    bool FeeEstimateRequired() const;
    // The state-code boxes of the form filled from the shipped state codes.
    void LoadStateLists();

private:
    void install();
    // The owners of the tag's answer become the deal's, each as the host's
    // customer record has them (the owner page's customer inquiry, without
    // its print-out): ID, name, date of birth and address are one person's.
    // Where an owner cannot be asked about the clerk is told and the owners
    // typed stay whole.
    void takeOverOwners(db::Table& answer, const QString& tag);
    void takeOverOwner(CustomerInquiry& inquiry, CustomerInquiry::Party party, const QString& id,
                       const CustomerAnswer& answer);
    // `box` offers `items` and shows the code `stored`.
    void showStoredCode(FieldId box, QStringList items, const QString& stored);
    void recheck(const QList<FieldId>& ids);
    void valChange(FieldId id);
    QString dealField(const QString& field) const;
    bool tempTagDeal() const;
    bool titleOnlyDeal() const;

    DealSession& s_;
    FieldModel& m_;
    TRegDataModule& dm_;
};
