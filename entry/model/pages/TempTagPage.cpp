/*
 * Runs the temporary tag side of a deal form: the new status with its reasons and expiration, the
 * transfer tag and its inquiry, the permit box, the state to be titled, the print button and the
 * fee estimate test. The rules come first, as functions that work on passed values; the handlers
 * after them read the field model and the session's snapshot, call those rules and write the
 * outcome back. The constructor ends in the installation step, which registers the handlers,
 * validators and loader events on the session's hooks. From then on the session drives the page
 * through those callbacks. The model's boxes and the snapshot are the shared state, so a handler
 * that changes one often has to update or recheck the other.
 */
#include "entry/model/pages/TempTagPage.h"

#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TRegRecord.h"
#include "core/data/TempTagColumns.h"
#include "core/data/TempTagExpiry.h"
#include "core/forms/controls/MapItemList.h"
#include "core/forms/validation/TValControlItem.h"
#include "entry/model/pages/AddressPages.h"
#include "entry/model/fields/DealPageHooks.h"
#include "entry/model/rules/DealRules.h"
#include "entry/model/rules/DealPredicates.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/InventoryChange.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

using F = FieldId;

namespace {

// Used both as the code compared with the owner's and lessee's state and as the list item itself,
// so it must be spelled as the place list spells it.
const QString kTempTagMd = QStringLiteral("MD");

// The transfer tag's details, asked for once its number is given.
const QList<FieldId> kTempTagTransferDetails{F::mcbTempTagTransferTagType, F::edTempTagtransferSticker,
                                             F::edVINforTempTagTransfer};

// Both codes get the temporary tag treatment, but the transfer tag's type is restored for X alone
// (see ShowStoredTempTag).
bool tempTagDealType(const QString& ptc) { return ptc == QLatin1String("X") || ptc == QLatin1String("XI"); }

// A status code as a number, 0 when none.
int tempTagStatusNumber(const QString& code) {
    // Blank and non-numeric text both give 0, the same as a stored "0", so callers cannot tell "no
    // status" from status 0.
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Blank or malformed text gives an invalid date, not an error; callers test isValid before they
// rely on the result.
QDate tempTagDate(const QString& stored) { return QDate::fromString(stored.trimmed(), QStringLiteral("yyyyMMdd")); }

// A deal the host has not issued a tag for yet (status I, J, N, O or none).
bool tempTagUnsent(const QString& dealStatus) {
    // Only the first character counts. The empty test has to come first, because at(0) needs at
    // least one character.
    return dealStatus.isEmpty() || QStringLiteral("IJNO").contains(dealStatus.at(0));
}

// The state-code boxes of the form (the owners' licence states, the
// ownership document's and the acquisition's jurisdictions, the state to
// be titled).
const QList<FieldId>& tempTagStateBoxes() {
    static const QList<FieldId> boxes{F::mcb60dayOwn1License, F::mcb60dayOwn2License, F::mcbOwnershipDocJurisdiction,
                                      F::mcbAcquJudiriction, F::mcbStateToBeTitled};
    return boxes;
}

} // namespace

// The page becomes a child of the session, so the session deletes it. The callbacks registered
// below capture this page and are held by that same session.
TempTagPage::TempTagPage(DealSession& session, TRegDataModule& dataModule)
    : QObject(&session), s_(session), m_(session.model()), dm_(dataModule) {
    install();
}

// ---- rules ------------------------------------------------------------------------

QStringList TempTagPage::ReasonItems(int newStatus) {
    // Items are written as caption|code. The reasons depend on the status: 2 offers the reissue
    // reasons, 5 a single one, and 0, which also stands for a blank status, the long list. Any
    // other number gives an empty list, which makes the caller clear the box.
    switch (newStatus) {
    case 2:
        return {QStringLiteral("Duplicate Title|1"), QStringLiteral("Owner is in Military|2"),
                QStringLiteral("Owner Lives Out of State|3")};
    case 5:
        return {QStringLiteral("Other|4")};
    case 0:
    case 1:
    case 3:
    case 4:
        return {QStringLiteral("Lost|9"),          QStringLiteral("Damaged|10"),
                QStringLiteral("Dealer File Copy|11"), QStringLiteral("Printer Malfunction|12"),
                QStringLiteral("Military Personnel|13"), QStringLiteral("Other|4")};
    default:
        return {};
    }
}

// Returns the text to show when the status may not be chosen, or an empty string when it may. The
// tests run in order, so a reissue that is too early is reported before one that would already
// have run out.
QString TempTagPage::NewStatusRefusal(const QString& newStatus, const QDate& today, const QDate& expiration,
                                      const QDate& reissued) {
    // With an expiration of March 31 the limit is March 21: on March 20 the reissue is refused, on
    // March 21 it passes. An invalid expiration skips the test.
    if (newStatus == QLatin1String("2") && expiration.isValid() && today < expiration.addDays(-10))
        return QStringLiteral("You can only choose to reissue in the last ten days before current expiration");
    // The reissued date must lie after today; a tag that would end today is refused too.
    if (newStatus == QLatin1String("2") && reissued.isValid() && reissued <= today)
        return QStringLiteral("This tag cannot be reissued: a reissued tag runs 91 days from the delivery date, "
                              "until %1, which is not after today. Make a new 60 Day Temp Tag deal for the "
                              "vehicle instead.")
            .arg(reissued.toString(QStringLiteral("MM/dd/yyyy")));
    if (newStatus == QLatin1String("3") || newStatus == QLatin1String("4"))
        return QStringLiteral("Lost or Damage staus is not supported");
    return {};
}

// Gives an invalid date when the expiry rule finds none, so callers check the result before
// storing it.
QDate TempTagPage::Expiration(const QString& ptc, const QDate& delivery, const QString& newStatus) {
    return TempTagExpiry::FromDelivery(ptc, delivery, newStatus);
}

// An unsent deal, or one being reissued with status 2, gets a date calculated from the delivery
// date. Any other sent deal keeps the stored one, so switching a sent tag from 2 to another status
// brings the issued date back.
QDate TempTagPage::ExpirationShown(const QString& ptc, const QString& dealStatus, const QDate& delivery,
                                   const QString& newStatus, const QDate& stored) {
    if (tempTagUnsent(dealStatus) || newStatus == QLatin1String("2"))
        return Expiration(ptc, delivery, newStatus);
    return stored;
}

// The installation step gives each of these a validator that calls Validate. An id added here
// without a case of its own there simply gets the blank test.
const QList<FieldId>& TempTagPage::validatedControls() {
    static const QList<FieldId> ids{F::ed60dayPoliceReportNumber, F::ed60dayPoliceJurisdiction,
                                    F::mcb60dayReasonCode,        F::mcbTempTagTransferTagType,
                                    F::edTempTagtransferSticker,  F::edVINforTempTagTransfer,
                                    F::edTagNumberForTempTag};
    return ids;
}

// Works on passed values alone. defaultTest is the result of the blank test, so returning it makes
// the field required, while vsValid and vsOptional let it stay empty.
TValStatus TempTagPage::Validate(FieldId control, const QString& newStatus, bool transferTagBlank,
                                 TValStatus defaultTest) {
    const int status = tempTagStatusNumber(newStatus);
    switch (control) {
    case F::ed60dayPoliceReportNumber:
    case F::ed60dayPoliceJurisdiction:
        // Police details are asked for with status 5 only: with "5" a blank report number fails
        // the blank test, with "2" it counts as valid.
        return status == 5 ? defaultTest : vsValid;
    case F::mcb60dayReasonCode:
        // Status 0, which is also what a cleared status box gives, asks for no reason. That is why
        // a refused status leaves no open demand for one.
        return status >= 1 && status <= 7 ? defaultTest : vsValid;
    case F::mcbTempTagTransferTagType:
    case F::edTempTagtransferSticker:
    case F::edVINforTempTagTransfer:
        // The three details depend on the transfer tag's number: once it is filled in they are
        // required, and without it they are optional.
        return transferTagBlank ? vsOptional : defaultTest;
    case F::edTagNumberForTempTag:
        return vsOptional;
    default:
        return defaultTest;
    }
}

// Decides the button's state from the deal's fields without touching the form. Deals that are not
// temporary tags get the default state.
TempTagPage::PrintButton TempTagPage::PrintButtonState(const QString& ptc, const QString& status,
                                                       const QString& currentTagStatus, const QString& reprints,
                                                       const QString& msg2) {
    PrintButton b;
    if (!tempTagDealType(ptc))
        return b; // the full report of any other deal
    const int count = tempTagStatusNumber(reprints);
    // A sent tag (status starting with T) offers the drop-down while its current status is not 5
    // and the reprint count is at most 4. A blank count reads as 0.
    b.dropDown = status.startsWith(u'T') && currentTagStatus != QLatin1String("5") && count <= 4;
    // The fifth reprint brings the warning: a count of 4 still gives the drop-down, 5 gives the
    // warning instead.
    b.reprintWarning = !b.dropDown && count > 4;
    // Without the drop-down the button stays usable only if the deal carries a second message to
    // print.
    b.enabled = b.dropDown || !msg2.trimmed().isEmpty();
    return b;
}

// Every condition must hold: a temporary tag, station type 1, the setting on, a deal not yet in a
// T status, a first owner value other than Y, and a state to be titled that does not count as
// outside the home state.
bool TempTagPage::FeeEstimateRequired(const FeeInputs& in) {
    return tempTagDealType(in.plateTagCode) && in.stationType == 1 && in.settingOn
           && !in.status.startsWith(u'T') && in.own1Sex != QLatin1String("Y") && !in.stateNotMaryland;
}

// Returns the list to offer plus an optional selection; an empty selection tells the caller to
// choose nothing. Deals that are not leases get the full list.
TempTagPage::StateList TempTagPage::StatesToBeTitled(const QStringList& codes, bool lessor,
                                                     const QString& lesseeState, const QString& ownerState) {
    StateList list{codes, {}};
    if (!lessor)
        return list;
    // The lessee's state is tested first. A lessee in MD narrows the list to that one entry, even
    // when the owner lives elsewhere.
    if (lesseeState == kTempTagMd) {
        list.items = {kTempTagMd};
        list.selected = kTempTagMd;
    } else if (ownerState != kTempTagMd) {
        // Neither party is in MD here, so that entry goes. With lessee VA and owner PA the list
        // loses MD and VA is selected, provided the list holds it. With an owner in MD and a
        // lessee elsewhere neither branch runs, and the full list is kept without a selection.
        list.items.removeAll(kTempTagMd);
        list.selected = list.items.contains(lesseeState) ? lesseeState : QString();
    }
    return list;
}

bool TempTagPage::PermitBody(const QString& body) {
    static const QStringList bodies{"AT",  "MC",  "MD",  "MS",  "TV",  "DT",  "SN",
                                    "OAT", "OCO", "ODT", "OMN", "OMS", "OOR", "OSS"};
    return bodies.contains(body);
}

// The order matters: a filled tag type on a D deal is settled by the certificate setting or the
// held inventory alone, and the blank test has no say. An empty type on such a deal falls through
// to defaultTest.
TValStatus TempTagPage::CurrentTagTypeRule(quint8 kind, const QString& tagType, bool laserRegCert,
                                           bool inventoryHeld, TValStatus defaultTest) {
    if (kind == DealPredicates::KindD && !tagType.isEmpty())
        return laserRegCert || inventoryHeld ? vsValid : vsInvalid;
    if (kind == DealPredicates::KindSS && tagType == QLatin1String("AT"))
        return vsValid;
    return defaultTest;
}

// ---- helpers ----------------------------------------------------------------------

QString TempTagPage::dealField(const QString& field) const { return s_.engine().dealField(field); }

bool TempTagPage::titleOnlyDeal() const {
    const quint8 k = s_.snapshot().DealKind;
    return k == DealPredicates::KindLD || k == DealPredicates::KindL;
}

bool TempTagPage::tempTagDeal() const { return tempTagDealType(s_.snapshot().PlateTagCode.str()); }

// Goes through the engine, which refreshes as well as rechecks. The per-key handler in the
// installation step calls the groups directly to avoid the refresh.
void TempTagPage::recheck(const QList<FieldId>& ids) { s_.engine().RefreshAndRecheck(ids); }

void TempTagPage::valChange(FieldId id) { s_.engine().ValChange(id); }

// ---- handlers ---------------------------------------------------------------------

void TempTagPage::mcb60dayReasonCodeBuildList() {
    // Read before the items are replaced, so that the same reason can be selected again if the new
    // list still has it.
    const QString kept = m_.code(F::mcb60dayReasonCode);
    const int status = tempTagStatusNumber(m_.code(F::mcb60dayNewStatus));
    const QStringList items = ReasonItems(status);
    m_.setItems(F::mcb60dayReasonCode, items);
    // Status 5 has one possible reason, so it is selected without asking. An empty list clears the
    // box, and otherwise the earlier choice is tried again.
    if (status == 5)
        m_.setIndex(F::mcb60dayReasonCode, 0);
    else if (items.isEmpty())
        m_.clear(F::mcb60dayReasonCode);
    else
        m_.selectCode(F::mcb60dayReasonCode, kept);
}

// The list is rebuilt before the recheck, so the check judges the reason left after the new
// status, not the one chosen for the old status.
void TempTagPage::mcb60dayNewStatusChange() {
    mcb60dayReasonCodeBuildList();
    recheck({F::mcb60dayReasonCode});
}

// Works in three steps: find the expiration in force, ask whether the status is allowed, then
// either undo the choice or store the expiration that goes with it.
void TempTagPage::mcb60dayNewStatusExit() {
    const QString status = m_.code(F::mcb60dayNewStatus);
    const QString dealStatus = s_.snapshot().TransactionStatus.str();
    // A sent tag runs until the expiration it was issued with, whatever a
    // reissue chosen before shows.
    const QDate issued = tempTagDate(dealField(QStringLiteral("PlateExpDate")));
    // An unsent deal, or a sent one without a readable issued date, falls back to the date in the
    // box.
    const QDate current = !tempTagUnsent(dealStatus) && issued.isValid()
                              ? issued
                              : tempTagDate(m_.storage(F::de60dayPlateExpDate));
    const QString ptc = s_.snapshot().PlateTagCode.str();
    const QDate delivery = tempTagDate(m_.storage(F::deDeliveryDate));
    // The reissue date is calculated for status 2 whatever was chosen, because the refusal rule
    // looks at it for that status only.
    const QString refusal =
        NewStatusRefusal(status, s_.engine().today(), current, Expiration(ptc, delivery, QStringLiteral("2")));
    if (!refusal.isEmpty()) {
        plat::ui().showMessage(refusal, plat::MsgIcon::Error);
        // Keeps the user in the status box; the lines below then empty it, so the refused code
        // cannot be saved.
        m_.refuseExit();
        m_.setIndex(F::mcb60dayNewStatus, -1);
        m_.clear(F::mcb60dayNewStatus);
        // An earlier reissue choice may have put a calculated date in the box; for a sent tag the
        // issued date is put back.
        if (!tempTagUnsent(dealStatus) && issued.isValid())
            m_.setStorage(F::de60dayPlateExpDate, issued.toString(QStringLiteral("yyyyMMdd")));
        // The reasons follow the status cleared: none is asked for now.
        mcb60dayNewStatusChange();
        // The reason box was already rechecked by the change handler just called, so only the
        // police fields are left.
        recheck({F::ed60dayPoliceReportNumber, F::ed60dayPoliceJurisdiction});
        return;
    }
    // The expiration follows the new status while the deal is being made,
    // and on a sent tag when it is reissued in its last ten days.
    const QDate expires = ExpirationShown(ptc, dealStatus, delivery, status, issued);
    // Without a readable delivery or issued date there may be nothing to show; the box then keeps
    // its present date instead of being blanked.
    if (expires.isValid())
        m_.setStorage(F::de60dayPlateExpDate, expires.toString(QStringLiteral("yyyyMMdd")));
    recheck({F::ed60dayPoliceReportNumber, F::ed60dayPoliceJurisdiction, F::mcb60dayReasonCode});
}

void TempTagPage::edTagNumberForTempTagExit() {
    // The transfer tag's number is stored by its own loader item (RepPlate):
    // the deal's plate number is the temporary tag the host issues.
    recheck(kTempTagTransferDetails);
}

void TempTagPage::ShowStoredTempTag() {
    const DealSnapshot& d = s_.snapshot();
    if (!tempTagDeal())
        return;
    // The tag's current status (the host's word) among its fixed items, the
    // reason among those of the stored new status.
    showStoredCode(F::mcb60dayCurrentStatus, ControlRegistry::def(F::mcb60dayCurrentStatus).items,
                   dealField(QString::fromLatin1(TempTagColumns::CurrentStatus)));
    // The items depend on the new status box, so that box must already hold the stored status when
    // this runs. The page is therefore called from the session's dealLoaded signal.
    showStoredCode(F::mcb60dayReasonCode, ReasonItems(tempTagStatusNumber(m_.code(F::mcb60dayNewStatus))),
                   dealField(QStringLiteral("RetiredCode")));
    if (d.PlateTagCode.str() != QLatin1String("X"))
        return;
    // With no type in the snapshot the box is left as it is.
    if (!d.PlateType.isEmpty())
        m_.selectCode(F::mcbTempTagTransferTagType, d.PlateType.str());
}

// Shows a stored code even when the fixed items do not include it: a stored 7 that is not in the
// list is added as 7|7 and then selected. Without that, the selection would find no matching item.
void TempTagPage::showStoredCode(FieldId box, QStringList items, const QString& stored) {
    // A code the list lacks is shown as stored, and kept.
    if (!stored.isEmpty() && MapItemList::indexOfCode(items, stored, QStringLiteral("|")) < 0)
        items << stored + u'|' + stored;
    m_.setItems(box, items);
    if (stored.isEmpty())
        m_.clear(box);
    else
        m_.selectCode(box, stored);
}

void TempTagPage::mcbTempTagTransferTagTypeExit() {
    // The save takes the transfer tag's type from the snapshot, so a choice left only in the box
    // would not be written.
    s_.snapshot().PlateType = m_.code(F::mcbTempTagTransferTagType);
}

// Sends an inquiry for the typed transfer tag and fills in the vehicle and owners from the answer.
// The steps are ordered: remove the old answer, create the request row, send it, then look for the
// new answer in the archive.
void TempTagPage::btnTempTagNumberInqClick() {
    const QString tag = m_.text(F::edTagNumberForTempTag).trimmed();
    if (tag.isEmpty())
        return;
    if (!sendInquiry) {
        plat::ui().showMessage(QStringLiteral("The tag inquiry cannot be sent from this station."), plat::MsgIcon::Error);
        return;
    }
    // The added T sets this inquiry's reference apart from the deal's own control number. The
    // result is cut to ten characters, so a nine-character control number still keeps its T.
    const QString reference = (s_.snapshot().Control.str() + u'T').left(10);
    const QString alias = QString::fromLatin1(db::Database::CompanyAlias);
    {
        // A second inquiry replaces the archived answer of the first.
        db::Table archive(alias, QStringLiteral("InquiryArch"));
        archive.open();
        // A leftover row with this reference would be found after sending and taken for the new
        // answer.
        if (archive.locate(QStringLiteral("Reference"), reference))
            archive.deleteRecord();
        archive.close();
    }
    db::Table requests(alias, QStringLiteral("InquiryReg"));
    requests.open();
    TRegRecord::NewInquiry(requests, reference, QStringLiteral("P"));
    // The fields below belong to the row NewInquiry has just created; posting must come before
    // sending, because the sender is handed this table.
    requests.edit();
    requests[QStringLiteral("LicenseReq")].setAsString(tag);
    requests[QStringLiteral("DealerReq")].setAsString(m_.code(F::mcbTempTagTransferTagType));
    requests[QStringLiteral("Request")].setAsString(tag);
    requests[QStringLiteral("BatchSeq")].setAsString(QStringLiteral("M"));
    requests.post();
    QStringList references{reference};
    // If sending fails, the vehicle and owner boxes stay as they were.
    if (sendInquiry(references, requests)) {
        db::Table archive(alias, QStringLiteral("InquiryArch"));
        archive.open();
        if (archive.locate(QStringLiteral("Reference"), reference)) {
            // Status 0 marks a usable answer; the form is filled from the archived row only in
            // that case.
            if (archive[QStringLiteral("Status")].asString() == QLatin1String("0")) {
                if (printInquiryAnswer)
                    printInquiryAnswer(reference);
                m_.setText(F::edVINforTempTagTransfer, archive[QStringLiteral("VIN")].asString().trimmed());
                m_.setText(F::edTempTagtransferSticker, archive[QStringLiteral("DecalYearNum")].asString().trimmed());
                // The VIN and sticker are already filled in at this point, so they stay even if
                // the owners cannot be taken over.
                takeOverOwners(archive, tag);
                recheck({F::edVINforTempTagTransfer, F::edTempTagtransferSticker});
            }
        } else {
            // No archived row means the host gave no answer to keep. The request row may carry its
            // message; if that is blank, a general text names the tag.
            QString message;
            if (requests.locate(QStringLiteral("Reference"), reference))
                message = requests[QStringLiteral("Msg1")].asString().trimmed();
            plat::ui().showMessage(message.isEmpty() ? QStringLiteral("The host did not find tag %1.").arg(tag)
                                                     : message,
                                   plat::MsgIcon::Error);
        }
        archive.close();
    }
    requests.close();
}

// Replaces the form's owners with those of the answered tag, all or none: an error for either
// owner returns before any owner box is touched.
void TempTagPage::takeOverOwners(db::Table& answer, const QString& tag) {
    const auto field = [&answer](const char* name) { return answer[QString::fromLatin1(name)].asString(); };
    // Takes the last 13 characters of the first 60, so in a full line these are characters 48 to
    // 60. Cutting to 60 first keeps anything after that column out of the id.
    const auto ownerId = [](const QString& line) { return line.left(60).right(13).trimmed(); };
    const QString ownerType = field("OwnType1").trimmed();
    QStringList ids{ownerId(field("OwnLine1"))};
    // A second owner is read only when its type is I; otherwise the list keeps its single entry.
    if (field("OwnType2").trimmed() == QLatin1String("I"))
        ids << ownerId(field("OwnLine6"));
    // Every owner is asked about before any box changes.
    auto* inquiry = s_.findChild<CustomerInquiry*>();
    QList<CustomerAnswer> answers;
    for (const QString& id : ids) {
        QString failure = id.isEmpty() ? QString::fromLatin1(NoOwnerIdText) : QString();
        // With no inquiry object or a blank id nothing is asked, and the empty result takes the
        // same error path as a refused answer.
        const std::optional<CustomerInquiryResult> r =
            inquiry && !id.isEmpty() ? inquiry->Ask(id, failure) : std::nullopt;
        if (!r || r->answer.status != QLatin1String("0")) {
            QString text = QString::fromLatin1(OwnersKeptText).arg(tag);
            if (!failure.isEmpty())
                text += QStringLiteral("\n\n") + failure;
            plat::ui().showMessage(text, plat::MsgIcon::Error);
            return;
        }
        answers << r->answer;
    }
    m_.selectCode(F::mcbNumOfOwners, QString::number(ids.size()));
    m_.selectCode(F::mcbOwnType, ownerType);
    // The pointer cannot be null here: the list holds at least one id, and without an inquiry
    // object the loop would have returned at the first one.
    takeOverOwner(*inquiry, CustomerInquiry::Party::Owner1, ids.at(0), answers.at(0));
    if (ids.size() > 1)
        takeOverOwner(*inquiry, CustomerInquiry::Party::CoOwner, ids.at(1), answers.at(1));
    // The stop display follows the first owner's conditions; a co-owner's are not consulted.
    inquiry->setStopsShown(CustomerInquiry::HasStops(answers.at(0).conditions));
}

void TempTagPage::takeOverOwner(CustomerInquiry& inquiry, CustomerInquiry::Party party, const QString& id,
                                const CustomerAnswer& answer) {
    const bool first = party == CustomerInquiry::Party::Owner1;
    m_.setText(CustomerInquiry::SourceOf(party), id);
    // A company's answer fills no date of birth nor last name: the typed
    // person's go with the rest of them.
    const QList<FieldId> person = first ? QList<FieldId>{F::deOwn1DateOfBirth, F::edOwn1FirstMiddleCompany,
                                                         F::edOwn1LastNameContinuation}
                                        : QList<FieldId>{F::deOwn2DateOfBirth, F::edOwn2FirstMiddle, F::edOwn2LastName};
    for (FieldId box : person)
        m_.clear(box);
    // Filling has to come after the clearing, or the new person's name and date of birth would be
    // wiped again.
    inquiry.Fill(party, answer);
}

// Offers the available permits when a title-only deal has a fitting body and holds no permit yet.
// A deal that already has one keeps its list and value.
void TempTagPage::cbATVPermitEnter() {
    const DealSnapshot& d = s_.snapshot();
    if (titleOnlyDeal() && PermitBody(m_.code(F::mcbVehBody)) && d.Sticker.isEmpty()) {
        const VehicleServices& inv = s_.hooks().vehicle;
        const QStringList permits = inv.availablePermits ? inv.availablePermits() : QStringList();
        m_.setItems(F::cbATVPermit, permits);
        if (permits.isEmpty())
            plat::ui().showMessage(QStringLiteral("No permit inventory available"), plat::MsgIcon::Error);
        else
            m_.setText(F::cbATVPermit, permits.first());
    }
    if (m_.enabled(F::cbATVPermit))
        recheck({F::cbATVPermit});
}

void TempTagPage::cbATVPermitExit() {
    // Only a title-only deal keeps a permit in its sticker slot.
    if (!titleOnlyDeal())
        return;
    DealSnapshot& d = s_.snapshot();
    const QString held = d.Sticker.str();
    const int heldId = d.StickerId;
    QString text = m_.text(F::cbATVPermit).trimmed();
    // An unchanged permit keeps its inventory id and is not reserved again.
    int id = text == held ? heldId : 0;
    if ((held.isEmpty() || held != text) && !text.isEmpty()) {
        const VehicleServices& inv = s_.hooks().vehicle;
        // The new permit is reserved before the held one is released. Changing from A1 (id 7) to
        // B2 reserves B2 first, then gives id 7 back, and the snapshot ends with B2 and its id. A
        // missing reserve service counts as a failure through -1.
        id = inv.reservePermit ? inv.reservePermit(text, d.Control.str()) : -1;
        if (id < 0) {
            plat::ui().showMessage(QStringLiteral("Failed to reserve permit ") + text, plat::MsgIcon::Error);
            m_.refuseExit();
            m_.clear(F::cbATVPermit);
            text.clear();
            id = 0;
        }
    }
    // A permit the deal no longer holds goes back to stock.
    if (!held.isEmpty() && held != text) {
        const VehicleServices& inv = s_.hooks().vehicle;
        // A held permit without a positive id has no inventory item to release and passes without
        // a message. A failed release is only reported; the deal's slot still changes below.
        if (heldId > 0 && (!inv.releaseItem || !inv.releaseItem(heldId, d.Control.str())))
            plat::ui().showMessage(QStringLiteral("Permit %1 could not be put back into stock; set it to available "
                                                  "in the inventory.")
                                       .arg(held),
                                   plat::MsgIcon::Error);
    }
    // Text and id are written together, and an empty text always gets id 0, so the slot never
    // names an inventory item without a permit.
    d.Sticker = text;
    d.StickerId = text.isEmpty() ? 0 : id;
}

// Besides setting the status, this validator can reserve a permit and write it to the deal, so
// running it may change inventory.
void TempTagPage::RenewValGroupCurrentTagTypeValidate(TValStatus& status) {
    DealSnapshot& d = s_.snapshot();
    const QString tagType = m_.code(F::mcbRenCurrentTagType);
    status = CurrentTagTypeRule(d.DealKind, tagType, Settings && Settings->LaserRegCert(), InventoryChange::Held(s_),
                                TValControlItem::BlankStatus(m_.control(F::mcbRenCurrentTagType)));
    // A substitute sticker of an all-terrain vehicle is a permit from stock.
    if (d.DealKind != DealPredicates::KindSS || tagType != QLatin1String("AT") || !d.Sticker.isEmpty())
        return;
    const VehicleServices& inv = s_.hooks().vehicle;
    const QStringList permits = inv.availablePermits ? inv.availablePermits() : QStringList();
    // A missing service and an empty stock both end as -1, the same as a refused reservation. The
    // sticker then stays empty, so the next validation tries again.
    const int id = permits.isEmpty() || !inv.reservePermit ? -1 : inv.reservePermit(permits.first(), d.Control.str());
    if (id < 0) {
        plat::ui().showMessage(QStringLiteral("Failed to reserve permit ") + m_.text(F::cbATVPermit),
                               plat::MsgIcon::Error);
        return;
    }
    d.Sticker = permits.first();
    d.StickerId = id;
    m_.setText(F::edRenSticker, permits.first());
}

void TempTagPage::LoadStateLists() {
    // The lists come from the hooks' builders, so those must be usable by the time the page is
    // constructed.
    for (FieldId box : tempTagStateBoxes())
        s_.hooks().buildList(m_, box);
}

void TempTagPage::RefreshStateToBeTitled() {
    const QString status = s_.snapshot().TransactionStatus.str();
    // Deals in status T or X keep the list and the state they have.
    if (!tempTagDeal() || status == QLatin1String("T") || status == QLatin1String("X"))
        return;
    // Read before the items are replaced, so the earlier state can be put back if the new list
    // selects nothing.
    const QString remembered = m_.text(F::mcbStateToBeTitled);
    const StateList list = StatesToBeTitled(s_.addresses().place().stateCodes(), s_.engine().IsLeaseDeal(),
                                            m_.text(F::edLesseeState).trimmed(), m_.text(F::edOwn1State).trimmed());
    m_.setItems(F::mcbStateToBeTitled, list.items);
    if (!list.selected.isEmpty())
        m_.selectCode(F::mcbStateToBeTitled, list.selected);
    if (m_.index(F::mcbStateToBeTitled) < 0) {
        // The rules gave no selection, so the earlier state is tried again. It stays unselected if
        // the new list no longer has it, for example MD after it was removed.
        if (!remembered.isEmpty())
            m_.selectCode(F::mcbStateToBeTitled, remembered);
        valChange(F::mcbStateToBeTitled);
    } else {
        // The state the box shows now is what is checked.
        s_.groups().recheck(F::mcbStateToBeTitled);
    }
}

// Gathers the inputs from the snapshot, engine, settings and deal fields, and leaves the decision
// to the static rule of the same name. Missing settings count as the option being off.
bool TempTagPage::FeeEstimateRequired() const {
    FeeInputs in;
    in.plateTagCode = s_.snapshot().PlateTagCode.str();
    in.stationType = s_.engine().context().settings.stationType;
    in.settingOn = Settings && Settings->TempTagFeeEstimate();
    in.status = s_.snapshot().TransactionStatus.str();
    in.own1Sex = dealField(QStringLiteral("Own1Sex"));
    in.stateNotMaryland = s_.engine().stateToBeTitledNotMD();
    return FeeEstimateRequired(in);
}

void TempTagPage::SetPrintButtonState() {
    // With no current deal the button takes the default state, and no deal field is read.
    const bool shown = s_.currentIndex() >= 0;
    const PrintButton b = shown ? PrintButtonState(s_.snapshot().PlateTagCode.str(),
                                                   s_.snapshot().TransactionStatus.str(),
                                                   dealField(QString::fromLatin1(TempTagColumns::CurrentStatus)),
                                                   dealField(QStringLiteral("Lease2Sex")), dealField(QStringLiteral("Msg2")))
                                : PrintButton{};
    if (b.reprintWarning)
        plat::ui().showMessage(QString::fromLatin1(ReprintWarning), plat::MsgIcon::Warning);
    m_.setEnabled(F::PrintBtn, b.enabled);
}

// ---- installation -----------------------------------------------------------------

void TempTagPage::install() {
    // Called once from the constructor. The callbacks read the model and snapshot when they run,
    // not now, so they follow whichever deal is loaded at that time.
    DealPageHooks& ph = s_.pageHooks();
    EntryHooks& h = s_.hooks();
    ph.set(DealHook::RefreshStateToBeTitled, [this](const DealHookCall&) { RefreshStateToBeTitled(); });
    ph.set(DealHook::SetPrintButtonState, [this](const DealHookCall&) { SetPrintButtonState(); });
    // The same test is registered in two places, the form's hooks and the engine's context, so
    // both get the same answer.
    h.feeEstimateRequired = [this] { return FeeEstimateRequired(); };
    s_.engine().context().feeEstimateRequired = [this] { return FeeEstimateRequired(); };

    h.addChangeHandler(F::mcb60dayNewStatus, [this](FieldModel&, FieldId) { mcb60dayNewStatusChange(); });
    h.addExitHandler(F::mcb60dayNewStatus, [this](FieldModel&, FieldId) { mcb60dayNewStatusExit(); });
    h.setListBuilder(F::mcb60dayReasonCode, [this](FieldModel&, FieldId) { mcb60dayReasonCodeBuildList(); });
    h.addExitHandler(F::edTagNumberForTempTag, [this](FieldModel&, FieldId) { edTagNumberForTempTagExit(); });
    connect(&s_, &DealSession::dealLoaded, this, [this] { ShowStoredTempTag(); });
    h.addExitHandler(F::mcbTempTagTransferTagType, [this](FieldModel&, FieldId) { mcbTempTagTransferTagTypeExit(); });
    // The transfer tag's number decides whether its details are asked for.
    // Run on every key: the details are validated again, the screen pass
    // waits for the typing (nothing of the screen state follows the number).
    h.addChangeHandler(F::edTagNumberForTempTag, [this](FieldModel&, FieldId) {
        for (FieldId id : kTempTagTransferDetails)
            s_.groups().recheck(id);
    });

    h.setValidator(F::mcbRenCurrentTagType, [this](TValControlItem*, EntryControl*, TValStatus& st) {
        RenewValGroupCurrentTagTypeValidate(st);
    });
    h.addEnterHandler(F::cbATVPermit, [this](FieldModel&, FieldId) { cbATVPermitEnter(); });
    h.addExitHandler(F::cbATVPermit, [this](FieldModel&, FieldId) { cbATVPermitExit(); });

    for (FieldId id : validatedControls())
        h.setValidator(id, [this, id](TValControlItem*, EntryControl*, TValStatus& st) {
            st = Validate(id, m_.code(F::mcb60dayNewStatus), m_.text(F::edTagNumberForTempTag).trimmed().isEmpty(),
                          TValControlItem::BlankStatus(m_.control(id)));
        });

    // The colour item of the 60-day loader: a six-character value fills both boxes.
    EntryHooks::LoaderItemEvents colour;
    // One stored value feeds two boxes. An empty half clears its box, so the second colour of the
    // deal shown before does not remain.
    colour.onLoad = [this](FieldModel& m, FieldId, const QString& value) {
        const auto [first, second] = DealRules::ColorsFromField(value);
        if (first.isEmpty())
            m.clear(F::mcbColor);
        else
            m.selectCode(F::mcbColor, first);
        if (second.isEmpty())
            m.clear(F::mcbColor2);
        else
            m.selectCode(F::mcbColor2, second);
        valChange(F::mcbColor);
    };
    // The reverse of loading: the value is built from both boxes and the save flag is always set,
    // whatever value was passed in.
    colour.onSaveEx = [this](TLoader*, EntryControl*, QString& v, bool& save) {
        const QString second = m_.code(F::mcbColor2);
        v = DealRules::ColorsToField(m_.code(F::mcbColor), second, !second.isEmpty());
        save = true;
    };
    h.setLoaderEvents(LoaderId::RegTitle60dayTempTagLoader, F::mcbColor, colour);

    // The new plate class box writes Regt2.PlateType only for the deals
    // whose Tag/Sticker page it is on. A temporary tag's is its transfer
    // tag's type, which its save writes from the snapshot; a tag return's
    // the returned tag's class; a renewal's, an admin-flags or a safety
    // inspection deal's the type of its own page (the Regt2 loader's save
    // event). The box, which those deals never show, leaves it alone: a
    // save after the first would empty it.
    EntryHooks::LoaderItemEvents plateClass;
    plateClass.onSaveEx = [this](TLoader*, EntryControl* control, QString& v, bool& save) {
        // The flag is set in either case, so the answer does not depend on what was passed in.
        // When it is false the value is left untouched.
        save = control && s_.primaryLoader() == LoaderId::RegTitleLoader
               && s_.snapshot().PlateTagCode.str() != QLatin1String("CP");
        if (save)
            v = control->storageValue();
    };
    h.setLoaderEvents(LoaderId::Regt2Loader, F::mcbTagStickerNewVehicleClass, plateClass);

    LoadStateLists();
}
