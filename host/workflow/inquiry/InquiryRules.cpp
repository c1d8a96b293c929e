/*
 * Holds the logic of vehicle inquiries apart from their windows: the entry form, the transfer into
 * deals, the answer print and the inquiry list. For the entry form, ApplyInqEntryRules() first
 * clears what does not fit and gives the enabling; InqEntryReady() and InqSaveValuesOf() then work
 * on those same two structures, so they need its result. InqTransferCheck() reduces the marked
 * inquiries to the references to send, asking the clerk where a deal would be overwritten. The
 * list functions turn stored fields into display rows and order them.
 */
#include "host/workflow/inquiry/InquiryRules.h"

#include "host/VinServices.h"
#include "platform/UiServices.h"
#include "platform/db/Table.h"

namespace {

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

// Changes `f` in place while it works out the enabling. The steps run in this order because later
// ones read what earlier ones cleared: a tag dropped in step 1 also drops the plate class in step
// 2.
InqEntryEnabling ApplyInqEntryRules(InqEntryFields& f, bool salvageCompany) {
    InqEntryEnabling e;
    // 1. The search key.
    QString* keys[] = {&f.tag, &f.vin, &f.title, &f.customerId};
    bool* enabled[] = {&e.tag, &e.vin, &e.title, &e.customerId};
    int key = -1;
    // The first filled key wins, in the order of the array. With a tag and a VIN both filled, key
    // is 0, so the VIN is cleared and its box disabled. With none filled, key stays -1 and all
    // four boxes are open.
    for (int i = 0; i < 4; ++i)
        if (!keys[i]->isEmpty()) {
            key = i;
            break;
        }
    for (int i = 0; i < 4; ++i) {
        *enabled[i] = key < 0 || key == i;
        if (!*enabled[i])
            keys[i]->clear();
    }
    e.transfer = true;
    // 2. The vehicle class follows the tag.
    e.plateClass = !f.tag.isEmpty();
    if (!e.plateClass)
        f.plateClass.clear();
    // 3. The NMVTIS boxes follow the VIN.
    e.runNmvtis = !f.vin.isEmpty() && e.vin;
    if (f.vin.trimmed().isEmpty())
        f.runNmvtis = false;
    // Reads f.runNmvtis after it may have been cleared just above, so the report box cannot stay
    // on without the NMVTIS box.
    e.forceReport = e.runNmvtis && f.runNmvtis;
    if (!e.forceReport)
        f.forceReport = false;
    // 4. The control number follows the transfer option.
    e.controlNbr = f.transferIndex > 0;
    if (!e.controlNbr)
        f.controlNbr.clear();
    // 5. A salvage company does not transfer.
    if (salvageCompany)
        e.transfer = false;
    return e;
}

// Only a VIN of 17 or more characters is decoded. A shorter one is judged by length: "ABC" is
// invalid, "ABCD" valid. An empty VIN in an enabled box counts as invalid, which keeps the entry
// from being ready.
InqFieldState InqVinState(bool enabled, const QString& vin) {
    if (!enabled)
        return InqFieldState::Disabled;
    const int length = int(vin.trimmed().size());
    if (length >= 17)
        return VinDecodeAccepted(DecodeVin(vin.trimmed())) ? InqFieldState::Valid : InqFieldState::Invalid;
    return length < 4 ? InqFieldState::Invalid : InqFieldState::Valid;
}

// An empty box gets no message, though its state is Invalid: there is nothing typed to complain
// about.
QString InqVinRefusal(bool enabled, const QString& vin) {
    const QString typed = vin.trimmed();
    if (typed.isEmpty() || InqVinState(enabled, vin) != InqFieldState::Invalid)
        return {};
    const QString why = typed.size() >= 17 ? QString::fromLatin1(kVinNoMatchReason)
                                           : QStringLiteral("too short for an inquiry (at least 4 characters)");
    return VinBoxRefusal(typed, why, QStringLiteral("transmit"));
}

// Only enabled boxes are tested. Before a key is typed all four are enabled and the blank tag
// already refuses; once one is filled the others are disabled and no longer count. For a salvage
// company the transfer box is disabled, so a missing choice there does not block.
bool InqEntryReady(const InqEntryFields& f, const InqEntryEnabling& e) {
    if (e.tag && blank(f.tag))
        return false;
    if (InqVinState(e.vin, f.vin) == InqFieldState::Invalid)
        return false;
    if (e.title && blank(f.title))
        return false;
    if (e.customerId && blank(f.customerId))
        return false;
    if (e.transfer && f.transferIndex < 0)
        return false;
    if (e.controlNbr && blank(f.controlNbr))
        return false;
    return true;
}

QStringList InqTransferOptions() {
    return {QStringLiteral("NONE|N"),     QStringLiteral("OWNER|O"),       QStringLiteral("VEHICLE|V"),
            QStringLiteral("RENEWAL|W"),  QStringLiteral("ADMIN FLAGS|A"), QStringLiteral("TAG RETURN|C")};
}

// The code is the part after the bar: index 1 gives "O", and an index outside the list gives an
// empty string.
QString InqTransferCode(int index) {
    const QStringList options = InqTransferOptions();
    return index >= 0 && index < options.size() ? options[index].section(QLatin1Char('|'), 1) : QString();
}

// Only the first character of the code counts, so "OX" finds index 1 like "O" does. An empty code
// gives -1.
int InqTransferIndexOf(const QString& code) {
    const QStringList options = InqTransferOptions();
    for (int i = 0; i < options.size(); ++i)
        if (!code.isEmpty() && options[i].section(QLatin1Char('|'), 1) == code.left(1))
            return i;
    return -1;
}

InqSaveValues InqSaveValuesOf(const InqEntryFields& f, const InqEntryEnabling& e, QChar mark) {
    InqSaveValues v;
    v.batchSeq = mark == QLatin1Char('M') ? QStringLiteral("M") : QString();
    v.stateCode = QStringLiteral("MD02");
    v.tranType = QStringLiteral("TINQ");
    v.reasonCode = InqTransferCode(f.transferIndex) == QLatin1String("A") ? QStringLiteral("AF") : QString();
    // The request is the first filled value of tag, VIN and title, in that order.
    for (const QString* candidate : {&f.tag, &f.vin, &f.title})
        if (!candidate->isEmpty()) {
            v.request = *candidate;
            break;
        }
    v.qel4 = f.runNmvtis ? QStringLiteral("T") : QStringLiteral("F");
    v.qel5 = f.forceReport ? QStringLiteral("T") : QStringLiteral("F");
    v.licenseReq = e.tag ? f.tag : QString();
    v.dealerReq = e.plateClass ? f.plateClass : QString();
    return v;
}

// Turns a zero-based index into a position for display: index 2 of 5 reads "3 of 5".
QString InqPositionText(int index, int count) {
    if (count <= 0 || index < 0)
        return {};
    return QStringLiteral("%1 of %2").arg(index + 1).arg(count);
}

// Drops the ASCII punctuation from 33 to 126 except "&" (38), which falls in the gap between the
// first two ranges. Letters, digits, space, control keys and characters above 126 pass.
bool InqKeyDropped(QChar c) {
    const ushort code = c.unicode();
    return (code >= 33 && code <= 37) || (code >= 39 && code <= 47) || (code >= 58 && code <= 64) ||
           (code >= 91 && code <= 96) || (code >= 123 && code <= 126);
}

QStringList InqTransferCheck(const QList<QPair<QString, QChar>>& items, db::Table& inquiries, db::Table& deals) {
    if (!inquiries.active())
        inquiries.open();
    if (!deals.active())
        deals.open();
    QList<QPair<QString, QChar>> send = items;
    // Runs from the end so that removeAt() does not shift items still to be visited. Items not
    // marked "M" are dropped; each later `continue` keeps the item, because it has no transfer
    // that could touch a deal.
    for (int i = int(send.size()) - 1; i >= 0; --i) {
        if (send[i].second != QLatin1Char('M')) {
            send.removeAt(i);
            continue;
        }
        if (!inquiries.locate(QStringLiteral("Reference"), send[i].first))
            continue;
        const QString option = inquiries[QStringLiteral("TransferOption")].asString();
        const QString requestor = inquiries[QStringLiteral("Requestor")].asString().trimmed();
        if (option.isEmpty() || option.startsWith(QLatin1Char('N')) || requestor.isEmpty())
            continue;
        // The deal's status decides what happens next, so the table is refreshed before the
        // search.
        deals.refresh();
        if (!deals.locate(QStringLiteral("Control"), requestor))
            continue;
        const QString status = deals[QStringLiteral("TransactionStatus")].asString();
        if (status == QLatin1String("I") || status == QLatin1String("J")) {
            // "No" does not withhold the inquiry: it is still sent, but its stored transfer option
            // becomes "N", so the deal's record is not to be overwritten. "No" is also the default
            // button.
            if (plat::ui().ask(QStringLiteral("Control number exists.  Overwrite existing registration record?"),
                               plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo,
                               plat::BtnNo) == plat::BtnNo) {
                inquiries.edit();
                inquiries[QStringLiteral("TransferOption")].setAsString(QStringLiteral("N"));
                inquiries.post();
            }
        } else {
            plat::ui().showMessage(
                QStringLiteral("Cannot transfer inquiry data to released registration record, %1").arg(requestor),
                plat::MsgIcon::Error);
            // With a status other than "I" or "J" the inquiry is not sent at all.
            send.removeAt(i);
        }
    }
    QStringList references;
    for (const auto& item : send)
        references << item.first;
    return references;
}

// Each reference becomes a named parameter instead of being put into the text. Two references give
// "(Reference = :ref0)" and "or (Reference = :ref1)" inside the outer brackets. The list must not
// be empty, or those brackets would hold no condition; PrintInquiryAnswers() returns early for
// that case.
QString InqAnswerPrintSql(const QStringList& references, QVariantMap& params) {
    QStringList lines{QStringLiteral("select * from INQUIRYARCH where"), QStringLiteral("(Status = '0') and (")};
    for (int i = 0; i < references.size(); ++i) {
        const QString name = QStringLiteral("ref%1").arg(i);
        params.insert(name, references[i]);
        lines << (i == 0 ? QString() : QStringLiteral("or ")) + QStringLiteral("(Reference = :%1)").arg(name);
    }
    lines << QStringLiteral(")");
    return lines.join(QLatin1Char('\n'));
}

void PrintInquiryAnswers(const QStringList& references, ReportServices::Output output) {
    if (references.isEmpty())
        return;
    QVariantMap params;
    const QString sql = InqAnswerPrintSql(references, params);
    ReportServices& reports = reportServices();
    // The report prints from the query opened here, so the query stays open until PrintReport()
    // has returned.
    reports.OpenReportQuery(sql, params);
    reports.PrintReport(ReportServices::rkInquiry, output);
    reports.CloseReportQuery();
}

QString InqListRow::column(int c) const {
    switch (c) {
    case 0:
        return reference;
    case 1:
        return type;
    case 2:
        return value;
    case 3:
        return transfer;
    default:
        return {};
    }
}

QString InqTransferWord(const QString& option) {
    // An empty option becomes character 0, which falls to the default and gives an empty word;
    // at(0) must not be called on an empty string.
    switch (option.isEmpty() ? QChar().unicode() : option.at(0).unicode()) {
    case 'A':
        return QStringLiteral("Admin Flags");
    case 'C':
        return QStringLiteral("Tag Return");
    case 'N':
        return QStringLiteral("None");
    case 'O':
        return QStringLiteral("Owner");
    case 'V':
        return QStringLiteral("Vehicle");
    case 'W':
        return QStringLiteral("Renewal");
    default:
        return {};
    }
}

InqListRow InqListRowOf(const QString& reference, const QString& vinReq, const QString& titleReq,
                        const QString& licenseReq, const QString& nameReq, const QString& transferOption,
                        const QString& batchSeq) {
    InqListRow row;
    row.reference = reference;
    row.type = QStringLiteral("?");
    row.value = QStringLiteral("?");
    const QPair<QString, QString> requests[] = {{QStringLiteral("VIN"), vinReq},
                                                 {QStringLiteral("Title"), titleReq},
                                                 {QStringLiteral("Tag"), licenseReq},
                                                 {QStringLiteral("CustomerID"), nameReq}};
    // The first request that is not blank names the row, so a VIN wins over a title. With all four
    // blank the row keeps "?" for type and value.
    for (const auto& [type, value] : requests)
        if (!value.trimmed().isEmpty()) {
            row.type = type;
            row.value = value;
            break;
        }
    row.transfer = InqTransferWord(transferOption);
    row.batchSeq = batchSeq;
    return row;
}

// A second click on the same column reverses the order and swaps the image. A click on another
// column moves the sort there and keeps the current direction and image.
void InqListSort::click(int clicked) {
    if (clicked == column) {
        direction = -direction;
        image = image == 0 ? 1 : 0;
    }
    column = clicked;
}

int InqListSort::compare(const InqListRow& a, const InqListRow& b) const {
    // While no column has been clicked (a negative one) the reference column is used. The result
    // is cut to -1, 0 or 1 and then multiplied by direction: "a" against "B" gives -1, and 1 when
    // direction is -1.
    const int c = QString::compare(a.column(column < 0 ? 0 : column), b.column(column < 0 ? 0 : column),
                                   Qt::CaseInsensitive);
    return (c < 0 ? -1 : c > 0 ? 1 : 0) * direction;
}
