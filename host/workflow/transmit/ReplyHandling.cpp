/*
 * Carries the host's answers to a transmit run through to the deals: open questions are decided,
 * due papers are printed, and inventory and deal rows get their closing status.
 * ProcessAcceptedDeals runs these three stages in that order; voided deals take a shorter path
 * that only copies an accepted reply over its deal. Replies sit in one shared table of
 * RegDataModule and are matched to deals by Control. Helpers such as UpdateInventoryStatus work on
 * the row its cursor stands on, so a function that moves the cursor also moves it for its callers.
 * Registration cards are fetched into a local folder and checked by their first bytes before they
 * are opened.
 */
#include "host/workflow/transmit/ReplyHandling.h"

#include "core/data/TCompany.h"
#include "core/data/TempTagColumns.h"
#include "core/data/TGenTable.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "host/workflow/transmit/ArrowCursor.h"
#include "host/DesktopServices.h"
#include "host/exchange/HostLink.h"
#include "host/exchange/HostShell.h"
#include "host/InventoryServices.h"
#include "host/ReportServices.h"
#include "host/workflow/transmit/SalvageCertificates.h"
#include "host/workflow/transmit/TransmitDecisions.h"
#include "platform/FolvexLibrary.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace ReplyQueries {
// Spliced into the queries below as a string literal, so it must stay a literal and keep its outer
// parentheses, or the OR terms would mix with the ANDs around them. It names three exact values,
// whereas the C++ tests further down take every TransStat that begins with 0.
#define ACCEPTED "((TransStat = '0') OR (TransStat = '0P') OR (TransStat = '0R'))"
// This query does not ask whether the host accepted the deal; the second one does. The pull ticket
// step needs both to succeed and opens the second last.
const char* const PullTicketFirst =
    "select * from RegtComm where ((TransType = 'PEND') OR (TransType = 'RENC') OR ((TransType = 'PNDR') or "
    "(TransType = 'UPDT')) OR (TransType = 'RENI') OR (TransactionStatus = 'O')) AND (NOT(TransType = "
    "'RENC')) "
    "AND (NOT (TransType = 'FINQ')) AND (NOT (PlateTagCode = 'SR')) AND (NOT (PlateTagCode = 'CP'))";
const char* const PullTicketSecond =
    "select * from RegtComm where " ACCEPTED " AND ((TransType = 'PEND') OR ((TransType = 'PNDR') or "
    "(TransType = 'UPDT')) OR ((TransactionStatus = 'N') OR (TransactionStatus = 'O')) OR "
    "(TransactionStatus = 'Z'))";
const char* const Receipt = "select * from RegtComm where " ACCEPTED " AND ((TransType = 'REGT'))";
// Chooses by transaction and status first, then takes out kinds such as AF, LR, L and CP and the
// FINQ inquiries. A new kind without a registration card needs its own NOT term here, as the list
// works by exclusion.
const char* const RegCards =
    "select * from RegtComm where " ACCEPTED " AND ((TransType = 'PEND') OR ((TransType = 'PNDR') or "
    "(TransType = 'UPDT')) OR (((TransactionStatus = 'N') OR (TransactionStatus = 'O')) OR "
    "(TransactionStatus = 'Z'))) AND (NOT(PlateTagCode = 'AF')) AND (NOT(PlateTagCode = 'LR')) AND "
    "(NOT(PlateTagCode = 'L')) AND (NOT(PlateTagCode = 'X') OR (PlateTagCode = 'XI')) AND "
    "(NOT(TransType = 'FINQ')) AND (NOT(PlateTagCode = 'CP'))";
const char* const VR18 = "select * from RegtComm where " ACCEPTED " AND ((PlateTagCode = 'LR'))";
// The VR-18 selection narrowed to deals with a second dwelling address. The test is for SQL NULL,
// so an address stored as an empty string would still count as present on a database that tells
// the two apart.
const char* const VR3 =
    "select * from RegtComm where " ACCEPTED " AND ((PlateTagCode = 'LR')) AND ((OwnDwellAddr2 IS NOT NULL))";
const char* const VR28 =
    "select * from RegtComm where " ACCEPTED " AND ((TransType = 'PEND') OR ((TransactionStatus = 'N') OR "
    "(TransactionStatus = 'O'))) AND ((PlateTagCode = 'LD') OR (PlateTagCode = 'UN') OR (PlateTagCode = "
    "'LS') "
    "OR (PlateTagCode = 'LC') OR (PlateTagCode = 'LV') OR (PlateTagCode = 'LG') OR (PlateTagCode = 'LL') OR "
    "(PlateTagCode = 'LF') OR (PlateTagCode = 'LH'))";
const char* const TagReturnReceipt = "select * from RegtComm where " ACCEPTED " AND ((PlateTagCode = 'CP'))";
// A tag reported stolen (its current status) is not printed.
#define TEMP_TAGS(vehType)                                                                                   \
    QStringLiteral("select * from RegtComm where " ACCEPTED " AND ((PlateTagCode = 'X') OR "                 \
                   "(PlateTagCode = 'XI'))AND (NOT(TransType = 'FINQ')) AND (Lien2Chg Is Null)AND " vehType  \
                   " AND ((%1 <> '5') OR (%1 Is Null))")                                                     \
        .arg(QLatin1String(TempTagColumns::CurrentStatus))
// A deal without a vehicle type is no dealer's: its tag prints with the others.
const QString TempTagsNotDealer = TEMP_TAGS("((VehType <> 'D') OR (VehType Is Null))");
const QString TempTagsDealer = TEMP_TAGS("(VehType = 'D')");
// The :control parameter is bound by FetchRegistrationCards when it opens the query, which narrows
// the temporary-tag rules to a single reply. The macro's "Is Null" alternative matters for all
// three tag queries: in SQL a comparison with NULL is not true, so without it a tag with no status
// would be left out.
const QString TempTagOfReply = TEMP_TAGS("(Control = :control)");
const char* const TempRegistration = "select * from RegtComm where " ACCEPTED " AND ((PlateTagCode = 'SI'))";
#undef TEMP_TAGS
#undef ACCEPTED
} // namespace ReplyQueries

namespace {

// Every access goes through the same table object and therefore the same cursor. RegDataModule
// must exist before anything here is called.
db::Table& replyTable() {
    return RegDataModule->RegCommTbl;
}

QString str(const db::DataSet& ds, const char* name) {
    return ds[name].asString();
}

// Success leaves the deal's cursor on the row found, and the callers go on to read and edit that
// row. They skip the entry when this returns false, so a deal that cannot be found is never
// mistaken for the current one.
bool findDeal(db::Table& deal, const QString& control) {
    return deal.locate("Control", control);
}
bool findReply(const QString& control) {
    return replyTable().locate("Control", control);
}

// The error box of this handling, under the arrow cursor.
void showError(const QString& text) {
    ArrowCursor arrow;
    plat::ui().showMessage(text, plat::MsgIcon::Error);
}

// Overwrites the current deal with the current reply, so both cursors must already stand on the
// same Control. An exception is shown and not passed on: a deal left in edit or insert state is
// cancelled first, so the loop can move on to the next deal without carrying a half-copied row.
void copyReplyOverDeal(db::Table& deal) {
    try {
        TRecUtils::CopyRecord(replyTable(), deal);
    } catch (const std::exception& e) {
        if (deal.state() != db::DataSetState::Browse) deal.cancel();
        showError(QString("Exception in CopyRecord: %1").arg(QString::fromUtf8(e.what())));
    }
}

// The reply takes the deal's inventory values and reference numbers.
void takeDealInventory(const db::Table& deal) {
    // Needed before copyReplyOverDeal, which would otherwise put the reply's own values over the
    // deal's. It also supplies the IDs UpdateInventoryStatus reads from the reply. The reply must
    // already be in edit state.
    for (const char* f :
         {"Version", "PlateId", "StickerId", "UnstickerId", "TradeTitle", "QEL1", "QEL2", "QEL3"})
        replyTable()[f].setValue(deal[f].value());
}

// A warning box of this handling (the printer prompts), under the arrow cursor.
void prompt(const QString& text) {
    ArrowCursor arrow;
    plat::ui().showMessage(text, plat::MsgIcon::Warning);
}

// The readiness prompt, only for a print-out that goes to a printer, then
// the print.
void printAfterPrompt(const char* text, std::uint8_t kind) {
    if (reportServices().PrintsOnPaper(kind, 1)) prompt(text);
    reportServices().PrintReport(kind, 1);
}

// Without an active company the type is 0, which the VR-3 step accepts along with 5 and 6.
int companyType() {
    return ActiveCompany ? int(ActiveCompany->CompType) : 0;
}

// One printing step: an error is written to the error log with its step and
// kept in `failed`, and the remaining steps and the final state still run:
// the host has accepted the deals whatever the printer does.
template <typename Work> void printStep(QStringList& failed, const char* step, Work work) {
    // The work returns straight out of the try block on success, so the logging below is reached
    // only after a failure. The second handler catches exceptions not derived from std::exception,
    // which would otherwise end the whole run before ApplyFinalState.
    QString reason;
    try {
        work();
        return;
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
        reason = QStringLiteral("unknown error");
    }
    LogTableError(QString("Printing after transmit, %1: %2").arg(step, reason));
    failed << QString("%1: %2").arg(step, reason);
}

// Tells the clerk, in one box, which printing steps failed.
void showPrintFailures(const QStringList& failed) {
    if (failed.isEmpty()) return;
    prompt("Printing after the transmit failed:\n" + failed.join('\n') +
           "\n\nThe deals were sent and accepted. Print what is missing from the deal's Print button once the "
           "cause is mended.");
}

bool rows(const QString& sql) {
    return reportServices().OpenReportQuery(sql);
}
bool rows(const char* sql) {
    return rows(QString::fromLatin1(sql));
}

// Goes through the accepted replies that have a deal and puts the name and address questions to
// transmitDecisions. OwnChg1 and OwnChg2 stand for name 0 and name 1; the first character of
// OwnCheck selects the address handling. The reply table is left on its first row for the printing
// that follows.
void decisions(db::Table& deal, TransmitList& accepted) {
    db::Table& reply = replyTable();
    for (reply.first(); !reply.eof(); reply.next()) {
        if (!str(reply, "TransStat").startsWith('0')) continue;
        const QString control = str(reply, "Control");
        if (!findDeal(deal, control)) continue;
        // The bookmark is restored after each decision, so whatever the decision does to the
        // shared cursor, the next field is read from this reply and the loop's next() continues
        // from here.
        const db::Bookmark here = reply.bookmark();
        if (str(reply, "OwnChg1").startsWith('1')) transmitDecisions().DecideName(control, 0);
        reply.gotoBookmark(here);
        if (str(reply, "OwnChg2").startsWith('1')) transmitDecisions().DecideName(control, 1);
        reply.gotoBookmark(here);
        const QString ownCheck = str(reply, "OwnCheck").left(1);
        if (ownCheck == "1" || ownCheck == "2" || ownCheck == "3") {
            transmitDecisions().DecideAddress(control);
            reply.gotoBookmark(here);
            // OwnCheck is read afresh because the address decision may have changed it; an "A" now
            // gives the matching list entry mark 4. The branch below tests the value read
            // beforehand, so a reply that was "2" and became "A" here gets the mark but not the X
            // in QELL1.
            if (str(reply, "OwnCheck") == "A")
                for (TransmitListEntry& entry : accepted)
                    if (entry.control == control) entry.mark = 4;
        } else if (ownCheck == "A") {
            reply.edit();
            reply["QELL1"].setAsString("X");
            reply.post();
        }
    }
    reply.first();
}

// Each paper is a step of its own, so one that fails does not keep the next from being tried.
// Conditions are ordered from settings to queries: the && chain stops early, and a report query is
// opened only when its paper is wanted. Failures are gathered and shown in one box at the end.
void printing(const db::Table& deal, const TransmitList& accepted) {
    const QString dealKind = str(deal, "PlateTagCode");
    const int type = companyType();
    QStringList failed;
    // One run: a station without a printer is asked once, before the first print-out.
    const PrintRun run;

    printStep(failed, "pull tickets", [&] {
        // Both queries have to succeed, and their order counts: the second is opened last and is
        // therefore the report query in place when the ticket prints. With the first one failing,
        // the second is not opened at all.
        if (dealKind.compare("MA", Qt::CaseInsensitive) != 0 && Settings &&
            Settings->ReportPrinterPrintPullTicket() && !Settings->RegCardRequest &&
            rows(ReplyQueries::PullTicketFirst) && rows(ReplyQueries::PullTicketSecond)) {
            printAfterPrompt("Hit OK when printer is ready for Pull Tickets", ReportServices::rkPullTicket);
        }
    });
    printStep(failed, "receipt", [&] {
        if (!QStringList{"MA", "X", "XI", "XU"}.contains(dealKind.toUpper()) && Settings &&
            Settings->ReportPrinterPrintReceipt() && rows(ReplyQueries::Receipt)) {
            printAfterPrompt("Hit OK when printer is ready for Receipt", ReportServices::rkMVAReceipt);
        }
    });
    printStep(failed, "registration cards", [&] {
        if (type != ctSalvage && rows(ReplyQueries::RegCards)) FetchRegistrationCards();
    });
    printStep(failed, "VR-18 forms", [&] {
        if (Settings && Settings->ReportPrinterPrintVR18() && type == ctSalvage && rows(ReplyQueries::VR18)) {
            printAfterPrompt("Hit OK when printer is ready for VR-18 Forms", ReportServices::rkVR18Salvage);
        }
    });
    printStep(failed, "VR-3 forms", [&] {
        if (Settings && Settings->ReportPrinterPrintVR3() && (type == 0 || type == 5 || type == 6) &&
            rows(ReplyQueries::VR3)) {
            printAfterPrompt("Hit OK when printer is ready for VR-3 Forms", ReportServices::rkVR3);
        }
    });
    printStep(failed, "VR-28 forms", [&] {
        if (Settings && Settings->ReportPrinterPrintVR28() && rows(ReplyQueries::VR28)) {
            printAfterPrompt("Hit OK when printer is ready for VR-28 Forms", ReportServices::rkVR28Salvage);
        }
    });
    printStep(failed, "tag return receipt", [&] {
        if (rows(ReplyQueries::TagReturnReceipt)) {
            printAfterPrompt("Hit OK when printer is ready for Tag Return Receipt", ReportServices::rkTagReturnReceipt);
        }
    });
    printStep(failed, "temporary tags", [&] {
        if (rows(ReplyQueries::TempTagsNotDealer)) FetchRegistrationCards();
        if (rows(ReplyQueries::TempTagsDealer)) FetchRegistrationCards();
    });
    printStep(failed, "temporary registration", [&] {
        if (rows(ReplyQueries::TempRegistration) && reportServices().PlateExpiresSoon())
            reportServices().PrintReport(ReportServices::rkTempRegistration, 1);
    });
    printStep(failed, "salvage certificate", [&] { SalvageCertificates::PrintAfterSend(); });
    printStep(failed, "lien update cards", [&] {
        if (Settings && Settings->LienUpdate) FetchRegistrationCards();
    });
    printStep(failed, "state forms", [&] {
        if (reportServices().PrintOnCompletion()) {
            const StateFormRun run;
            // The end of the run is asked after each deal's forms, so the first deal is always
            // attempted and an ended run spares the remaining ones.
            for (const TransmitListEntry& entry : accepted) {
                reportServices().PrintForms("Company.db", "RegtComm.db", 1, entry.control);
                if (run.ended()) break;
            }
        }
    });
    // A separate step, so the query is closed even when an earlier print step threw.
    printStep(failed, "closing the report query", [&] { reportServices().CloseReportQuery(); });
    showPrintFailures(failed);
}

// A card file name from the host, used only as a bare name in one folder.
QString refusedCardName(const QString& name) {
    // Returns the reason for the first rule broken, or an empty string for a usable name.
    // fetchCard appends the name to a folder path, so "a/b.pdf" or "..\b.pdf" would leave that
    // folder, and a colon has a meaning of its own in Windows paths. The ".." test is strict:
    // "card..pdf" is refused too.
    if (name.contains('/') || name.contains('\\'))
        return QString("The file name \"%1\" holds a path separator.").arg(name);
    if (name.contains("..")) return QString("The file name \"%1\" holds \"..\".").arg(name);
    if (name.contains(':')) return QString("The file name \"%1\" holds a colon.").arg(name);
    if (name.startsWith('.')) return QString("The file name \"%1\" begins with a dot.").arg(name);
    for (QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127)
            return QString("The file name \"%1\" holds a control character.").arg(name);
    return QString();
}

// PDF, TIFF, PNG or JPEG by the file's first bytes.
bool isViewableCard(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(8);
    // The two TIFF signatures, one for each byte order, contain a zero byte. Their length is given
    // explicitly because a plain C string would end at that byte and, for "MM", match on two
    // characters only. A file shorter than a signature simply does not match.
    return head.startsWith("%PDF") || head.startsWith(QByteArray("II*\0", 4)) ||
           head.startsWith(QByteArray("MM\0*", 4)) || head.startsWith("\x89PNG") ||
           head.startsWith("\xFF\xD8\xFF");
}

// Fetches the card into DataRoot/RegCertificates/: its path, or empty when
// the host did not deliver it (said to the clerk unless `quiet`).
QString fetchCard(const QString& certFile, bool quiet) {
    const QString refused = refusedCardName(certFile);
    if (!refused.isEmpty()) {
        if (!quiet) showError("Error while getting the certificate file\r\n" + refused);
        return {};
    }
    // The folder name is joined without a separator, so DataRoot has to end in one. AppPaths must
    // be set by now.
    const QString folder = AppPaths->DataRoot + "RegCertificates";
    QDir().mkpath(folder);
    const QString target = folder + "/" + certFile;
    // Fetched beside the card first, so a failed fetch never leaves a stale or
    // half card under its name.
    const QString part = target + ".part";
    QFile::remove(part);
    int result = 0;
    try {
        result = hostLink().GetRemoteFile(ActiveCompanyHostCode(), certFile, part);
    } catch (const std::exception& e) {
        QFile::remove(part);
        if (!quiet) showError("Error while getting the certificate file\r\n" + QString::fromUtf8(e.what()));
        return {};
    }
    // Only 200 counts as delivered. The partial file is removed on any other answer, and a card
    // fetched earlier under the same name stays untouched because the target is not replaced until
    // the new one is complete.
    if (result != 200) {
        QFile::remove(part);
        if (!quiet)
            showError("Error while getting the certificate file\r\n" +
                      QString("The host answered %1; the card %2 was not received.").arg(result).arg(certFile));
        return {};
    }
    // QFile::rename does not overwrite an existing file, so the old card has to go first or a
    // second fetch of the same card would fail.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        showError("Error while getting the certificate file\r\n" +
                  QString("%1 could not be written.").arg(target));
        return {};
    }
    return target;
}

// The reason a fetched card is not opened: it is no PDF, TIFF, PNG or JPEG
// file (empty when it is one).
QString unviewableCard(const QString& path) {
    if (isViewableCard(path)) return {};
    return QString("it is not a PDF, TIFF, PNG or JPEG file. It was saved as %1.")
        .arg(QDir::toNativeSeparators(path));
}

// Opens a card fetched during a transmit run with the desktop and says so
// when it cannot.
void openFetchedCard(const QString& certFile, const QString& path) {
    // A file of an unknown type is not handed to the desktop: the reason is already filled in, and
    // the && skips the opening. The card itself stays on disk, and the message names its path.
    QString why = unviewableCard(path);
    if (why.isEmpty() && !desktopServices().openLocalFile(path))
        why = QString("no program of the desktop opened it. It was saved as %1.").arg(QDir::toNativeSeparators(path));
    if (why.isEmpty()) return;
    ArrowCursor arrow;
    plat::ui().showMessage(QString("The registration card %1 was not opened: %2").arg(certFile, why),
                           plat::MsgIcon::Information);
}

} // namespace

// Copies Msg1 to Msg10 from the current reply to the current deal; the caller must have placed
// both cursors, as nothing is located here. The OwnConnect change for OwnNames "2" is made in the
// reply alone and reaches the deal only if the reply is later copied over it.
void CopyMessages(db::Table& deal) {
    db::Table& reply = replyTable();
    deal.edit();
    for (int i = 1; i <= 10; ++i) {
        const QString name = QString("Msg%1").arg(i);
        deal[name].setValue(reply[name].value());
    }
    deal.post();
    if (str(reply, "OwnNames") == "2") {
        reply.edit();
        reply["OwnConnect"].setValue(reply["OwnSurvivor"].value());
        reply.post();
    }
}

// Builds an inventory record from the current reply and gives its items the status letter. In
// ApplyFinalState it runs after takeDealInventory, while the reply is still in edit state, so the
// IDs are those of the deal.
void UpdateInventoryStatus(QChar letter) {
    db::Table& reply = replyTable();
    TInvRec rec;
    rec.PlateItem.DetailId = reply["PlateId"].asInteger();
    rec.StickerItem.DetailId = reply["StickerId"].asInteger();
    rec.UnstickerItem.DetailId = reply["UnstickerId"].asInteger();
    bool ok = false;
    // TradeTitle is text, so it is parsed: " 42 " gives 42, while "12A" or an empty field gives 0.
    const int fourth = str(reply, "TradeTitle").trimmed().toInt(&ok);
    rec.OtherItem.DetailId = ok ? fourth : 0;
    // The serials are filled in only when Own1Sex is "1"; otherwise the record identifies its
    // items by DetailId alone.
    if (str(reply, "Own1Sex") == "1") {
        rec.PlateItem.Serial = str(reply, "Plate");
        rec.StickerItem.Serial = str(reply, "Sticker");
    }
    inventoryServices().SetRecStatus(letter, rec, str(reply, "Control").left(8));
}

// Settles each listed deal that has both a deal row and a reply row. An accepted reply gets the
// deal's inventory values, then its new type and status, and is copied over the deal last so that
// the deal receives all of them. A refused one changes only the deal's status.
void ApplyFinalState(db::Table& deal, const TransmitList& accepted) {
    db::Table& reply = replyTable();
    for (const TransmitListEntry& entry : accepted) {
        if (!findDeal(deal, entry.control) || !findReply(entry.control)) continue;
        // A preliminary answer registers nothing: it never finishes a deal.
        if (str(reply, "TransType") == "PRLM") continue;
        if (str(reply, "TransStat").startsWith('0')) {
            reply.edit();
            takeDealInventory(deal);
            const QString type = str(reply, "TransType");
            QChar inventory;
            QString newType;
            QString newStatus;
            // For example, an accepted PEND becomes REGT with status P and its inventory is set to
            // P. FINQ and UPDT leave the inventory letter null, so stock is not touched, and FINQ
            // keeps its status as well. Types not named here keep their type and end as T for
            // both.
            if (type == "PEND" || type == "PNDR" || type == "PNDS") {
                inventory = 'P', newType = "REGT", newStatus = "P";
            } else if (type == "RENI") {
                inventory = 'P', newType = "RENC", newStatus = "P";
            } else if (type == "FINQ") {
                newType = "REGT";
            } else if (type == "UPDT") {
                newType = "REGT";
                newStatus = str(reply, "TransactionStatus") == "R" ? "R" : "T";
            } else {
                inventory = 'T', newStatus = "T";
            }
            if (!inventory.isNull()) UpdateInventoryStatus(inventory);
            if (!newType.isEmpty()) reply["TransType"].setAsString(newType);
            if (!newStatus.isEmpty()) reply["TransactionStatus"].setAsString(newStatus);
            reply.post();
            copyReplyOverDeal(deal);
        } else {
            const QString status = str(deal, "TransactionStatus");
            QString next;
            // A refused deal goes back from its waiting status: V becomes N for PEND and RENI and
            // R for other types, and W becomes O. Any other status stays as it is, and the deal is
            // not even put into edit state.
            if (status == "V")
                next = (str(deal, "TransType") == "PEND" || str(deal, "TransType") == "RENI") ? "N" : "R";
            else if (status == "W")
                next = "O";
            if (!next.isEmpty()) {
                deal.edit();
                deal["TransactionStatus"].setAsString(next);
                deal.post();
            }
        }
        // Runs for accepted and refused deals alike. It must follow the copy: takeDealInventory
        // carried QEL1 into the reply, so the value comes back with the copied record and is still
        // there to move into PlateType. Clearing it keeps a later pass from moving it again.
        if (!str(deal, "QEL1").isEmpty()) {
            deal.edit();
            deal["PlateType"].setValue(deal["QEL1"].value());
            deal["QEL1"].clear();
            deal.post();
        }
    }
}

// Printing has to precede the final state. The print queries select on TransType, which the final
// state rewrites: a PEND turned into REGT would no longer meet that test for a pull ticket and
// would match the receipt query instead. The decisions come first because they may still alter the
// replies.
void ProcessAcceptedDeals(db::Table& deal, TransmitList& accepted) {
    decisions(deal, accepted);
    printing(deal, accepted);
    ApplyFinalState(deal, accepted);
}

// An accepted void takes over the whole reply as it stands, with no inventory update and without
// first saving the deal's inventory values into it. A refused void leaves the deal unchanged here.
void ProcessVoidDeals(db::Table& deal, const TransmitList& voidList) {
    for (const TransmitListEntry& entry : voidList) {
        if (!findDeal(deal, entry.control) || !findReply(entry.control)) continue;
        const QString status = str(replyTable(), "TransStat");
        if (!status.isEmpty() && status.startsWith('0')) copyReplyOverDeal(deal);
    }
}

// The quiet form of the fetch, for callers that deal with an empty path themselves. The file type
// is not checked here; ShowCardInViewer does that before opening.
QString FetchRegistrationCard(const QString& certFile) {
    return certFile.trimmed().isEmpty() ? QString() : fetchCard(certFile.trimmed(), true);
}

// Returns an empty string when the card was handed to a viewer, otherwise the reason for the
// caller to show. PDFs go to the program's own viewer library, the other accepted types to the
// desktop.
QString ShowCardInViewer(const QString& path) {
    if (const QString why = unviewableCard(path); !why.isEmpty()) return why;
    QFile file(path);
    const bool pdf = file.open(QIODevice::ReadOnly) && file.read(4) == "%PDF";
    // Closed before the path is handed on, so the viewer does not meet a file this program still
    // holds open.
    file.close();
    if (!pdf)
        return desktopServices().openLocalFile(path)
                   ? QString()
                   : QString("no program of the desktop opened it. It was saved as %1.")
                         .arg(QDir::toNativeSeparators(path));
    ArrowCursor arrow;
    const QString programDir = AppPaths ? AppPaths->AppDir : QString();
    switch (plat::FolvexLibrary::OpenPDF(path, programDir)) {
    case plat::FolvexLibrary::Result::Called:
        return {};
    case plat::FolvexLibrary::Result::MissingLibrary:
        return QString("the program's PDF viewer %1 is missing. It was saved as %2.")
            .arg(QDir::toNativeSeparators(plat::FolvexLibrary::libraryPath(programDir)),
                 QDir::toNativeSeparators(path));
    case plat::FolvexLibrary::Result::MissingExport:
        return QString("the program's PDF viewer %1 cannot show PDF files (it has no OpenPDF). It was saved as %2.")
            .arg(QDir::toNativeSeparators(plat::FolvexLibrary::libraryPath(programDir)),
                 QDir::toNativeSeparators(path));
    }
    return {};
}

// Goes from the reply table's current row to its end, without going back to the first row, so the
// caller decides where it starts. A reply with a CertFile has its card fetched and opened; one
// without is printed as a temporary tag if its kind is X or XI, and is otherwise passed over.
void FetchRegistrationCards() {
    db::Table& reply = replyTable();
    db::Query cert(db::Database::dbCompany());
    cert.setSql("SELECT CertFile FROM Regt2 WHERE Control = :control");
    for (; !reply.eof(); reply.next()) {
        // Only a registered transaction has a card or a tag: a refusal or a
        // preliminary answer (whose plate the host only offered) has none.
        if (!str(reply, "TransStat").startsWith('0') || str(reply, "TransType") == "PRLM") continue;
        cert.close();
        cert.setParam("control", str(reply, "Control"));
        cert.open();
        // A missing Regt2 row and a blank CertFile are treated alike: both lead to the
        // temporary-tag branch.
        const QString certFile = cert.isEmpty() ? QString() : cert["CertFile"].asString().trimmed();
        cert.close();
        if (certFile.isEmpty()) {
            const QString kind = str(reply, "PlateTagCode");
            if (kind != "X" && kind != "XI") continue;
            // The blank test is needed besides the comparison, because two empty fields are equal
            // and would otherwise print a tag without a number. The comparison is exact, so a
            // difference in case or spacing also stops the print.
            if (str(reply, "OwnA2Suffix") != str(reply, "Plate") || str(reply, "Plate").trimmed().isEmpty()) {
                // The tag the host confirmed is not the deal's: nothing to print.
                plat::ui().showMessage(QString::fromLatin1(TempTagNotPrintedText)
                                           .arg(str(reply, "Control"), str(reply, "OwnA2Suffix"), str(reply, "Plate")),
                                       plat::MsgIcon::Warning);
                continue;
            }
            const bool motorcycle = str(reply, "OwnExempt") == "M";
            // The tag of this reply only, when it is a tag the temporary-tag
            // step prints: the step's report query holds every temporary tag
            // of the run (automobiles and motorcycles, 60-day and in-transit
            // alike), and the registration-card step calls here with its own
            // query; printing either for each reply would print other deals
            // on this reply's tag form, once per reply.
            if (!reportServices().OpenReportQuery(ReplyQueries::TempTagOfReply,
                                                  {{QStringLiteral("control"), str(reply, "Control")}}))
                continue;
            if (kind == "X")
                reportServices().PrintReport(
                    motorcycle ? ReportServices::rk60dayTempTagMC : ReportServices::rk60dayTempTagAuto, 1);
            else
                reportServices().PrintReport(
                    motorcycle ? ReportServices::rkInTransitMC : ReportServices::rkInTransitAuto, 1);
        } else if (const QString path = fetchCard(certFile, false); !path.isEmpty()) {
            openFetchedCard(certFile, path);
        }
    }
}
