#include "host/workflow/inquiry/TInqHost.h"

#include "core/data/TCompany.h"
#include "core/data/TGenTable.h"
#include "core/config/TGlobal.h"
#include "core/data/TRecUtils.h"
#include "core/data/TRegDataModule.h"
#include "host/workflow/transmit/ArrowCursor.h"
#include "host/exchange/DataSetRow.h"
#include "host/exchange/HostSession.h"
#include "host/workflow/inquiry/TInqTransfer.h"
#include "host/exchange/TParse.h"
#include "platform/UiServices.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

namespace {

// Fields a reply may not change: the request's key and the deal it names.
bool keptFromRequest(const QString& name) {
    return name.compare(QLatin1String("Reference"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Requestor"), Qt::CaseInsensitive) == 0 ||
           TParse::IsPasswordField(name);
}

// One exchange of the current row. The reply is read into a copy of the row
// and only then written back in one edit, without `Reference` and
// `Requestor`, so a foreign key is never stored, not even for a moment.
// `beforePost` sees the row with the reply written, inside that edit.
template <typename BeforePost>
quint8 exchangeRow(db::Table& table, quint8 kind, QString& errorText, BeforePost beforePost) {
    host::DataSetRow current(table);
    host::MemoryRow reply;
    const QStringList names = current.fieldNames();
    for (const QString& name : names) {
        reply.addField(name, current.isMemoField(name));
        reply.setFieldText(name, current.fieldText(name));
    }
    const host::MemoryRow before = reply;
    const quint8 result = HostSendRcv(errorText, current, reply, kind, kind);
    if (result != 1) return result;
    table.edit();
    for (const QString& name : names) {
        if (keptFromRequest(name) || reply.value(name) == before.value(name)) continue;
        current.setFieldText(name, reply.value(name));
    }
    beforePost(table);
    table.post();
    return result;
}

void setMessage(db::Table& table, const QString& text) {
    table.edit();
    table["Msg1"].setAsString(text);
    table["Msg2"].clear();
    table.post();
}

// Closes the session when the batch leaves early (a database error).
class SessionCloser {
public:
    ~SessionCloser() {
        if (!closed_) HostClose();
    }
    void close() {
        closed_ = true;
        HostClose();
    }

private:
    bool closed_ = false;
};

// An administrative-flags answer that names no flags.
bool adminFlagsWithoutData(db::Table& table) {
    return table["ReasonCode"].asString() == QLatin1String("AF") &&
           !TGlobal::IsPositiveNumber(table["LsrNameType"].asString());
}

} // namespace

bool TInqHost::SendOne(db::Table& table) {
    // Message lines of an earlier answer are emptied first; a row that has
    // none (a new inquiry) is not written again for it.
    bool anyMessage = false;
    for (int i = 1; i <= 10 && !anyMessage; ++i)
        anyMessage = !table[QStringLiteral("Msg%1").arg(i)].isNull();
    if (anyMessage) {
        table.edit();
        for (int i = 1; i <= 10; ++i)
            table[QStringLiteral("Msg%1").arg(i)].clear();
        table.post();
    }

    const quint8 kind =
        table["TranType"].asString() == QLatin1String("NINQ") ? hmkCustomerInquiry : hmkInquiry;
    QString errorText;
    quint8 outcome = 0;
    try {
        // An accepted answer is marked in the same write as the answer itself.
        outcome = exchangeRow(table, kind, errorText, [](db::Table& row) {
            if (!adminFlagsWithoutData(row) && row["Status"].asString() == QLatin1String("0"))
                row["Marked"].setAsString("M");
        });
    } catch (const HostMessageError& e) {
        // Nothing was sent: the clerk reads why in the row's first message line.
        errorText = e.message();
        outcome = 2;
    }
    if (adminFlagsWithoutData(table)) {
        errorText = QString::fromLatin1(AdminFlagsNoData);
        outcome = 2;
    }
    if (outcome == 1)
        return table["Status"].asString() == QLatin1String("0");
    if (outcome == 2) setMessage(table, errorText);
    return false;
}

bool TInqHost::Send(QStringList& references, db::Table& table) {
    BusyCursor busy;
    const QString hostCode = ActiveCompany ? ActiveCompany->QELCode : QString();
    SessionCloser session;
    const bool opened = HostOpen(hostCode, 0) == 0;
    int accepted = 0;
    if (opened) {
        if (!table.active()) table.open();
        for (const QString& reference : std::as_const(references)) {
            if (table.isEmpty() || !table.locate("Reference", reference)) continue;
            if (SendOne(table)) ++accepted;
        }
    }
    session.close();
    if (opened && accepted > 0) {
        TransferAnswers(references, table);
        references.removeAll(QString());
    }
    return opened;
}

QString TInqHost::FreeArchiveReference(db::Table& archive, const QString& reference) {
    if (archive.isEmpty() || !archive.locate("Reference", reference)) return reference;
    const QString stem = reference.left(7);
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const QString candidate = stem + QChar(letter);
        if (!archive.locate("Reference", candidate)) return candidate;
    }
    return QString();
}

void TInqHost::TransferAnswers(QStringList& references, db::Table& table) {
    db::Table archive(table.database(), "InquiryArch");
    archive.open();
    auto refuse = [](const QString& reference) {
        const QString text =
            QStringLiteral("The inquiry %1 cannot be archived: the archive already holds it under "
                           "every reference from %2A to %2Z. Its answer was not transferred and "
                           "stays with the pending inquiries.")
                .arg(reference, reference.left(7));
        LogTableError(text);
        plat::ui().showMessage(text, plat::MsgIcon::Error);
    };
    for (QString& entry : references) {
        if (table.isEmpty() || !table.locate("Reference", entry)) continue;
        if (table["Status"].asString() != QLatin1String("0")) {
            entry.clear();
            continue;
        }
        if (FreeArchiveReference(archive, entry).isEmpty()) {
            refuse(entry);
            entry.clear();
            continue;
        }
        const QString option = table["TransferOption"].asString().left(1);
        if (!option.isEmpty() && option != QLatin1String("N")) {
            const db::Bookmark row = table.bookmark();
            TInqTransfer::Transfer(table);
            table.gotoBookmark(row);
        }
        if (RegDataModule) RegDataModule->RereadShownDeal();

        // Another station may have archived the same reference meanwhile: the
        // free reference is taken again inside the move's transaction.
        db::Transaction tx(table.database());
        const QString target = FreeArchiveReference(archive, entry);
        if (target.isEmpty()) {
            tx.rollback();
            refuse(entry);
            entry.clear();
            continue;
        }
        if (target != entry) {
            table.edit();
            table["Reference"].setAsString(target);
            table.post();
        }
        TRecUtils::MoveAppendRecord(table, archive);
        tx.commit();
        entry = target;
    }
    archive.close();
}
