/*
 * Copies the current row of one open dataset into another, pairing fields by name. The append,
 * insert and move variants only open a new target row or delete the source row; CopyRecord does
 * the field copying and the post for all of them.
 */
#include "core/data/TRecUtils.h"

#include "core/MainWindowServices.h"
#include "core/data/TGenTable.h"
#include "platform/UiServices.h"
#include "platform/db/DataSet.h"
#include "platform/db/Error.h"

namespace {

void requireOpen(const db::DataSet& source, const db::DataSet& dest, const char* text)
{
    if (!source.active() || !dest.active())
        throw db::Error(QString::fromLatin1(text), db::ErrorCode::Closed);
}

} // namespace

void TRecUtils::CopyRecord(db::DataSet& Source, db::DataSet& Dest)
{
    requireOpen(Source, Dest, "Cannot copy when source or destination table is closed");
    Dest.edit(); // a record being appended or inserted stays so
    for (db::Field* from : Source.fields()) {
        // The source's auto-increment number is not carried over, so it cannot clash with one in
        // Dest.
        if (from->type() == db::FieldType::AutoInc)
            continue;
        // Caught per field: a db::Error is reported, then the remaining fields are still copied
        // and posted.
        try {
            Dest.fieldByName(from->name()).setValue(from->value());
        } catch (const db::Error&) {
            const QString text = QStringLiteral("CopyRecord error: ") + from->name();
            // An unattended run has nobody to close a message box: the error log gets it.
            if (IsUnattended())
                LogTableError(text);
            else
                plat::ui().showMessage(text, plat::MsgIcon::Error);
        }
    }
    Dest.post();
}

void TRecUtils::AppendRecord(db::DataSet& Source, db::DataSet& Dest)
{
    // Checked before append(), so a closed Source leaves no half-begun row in Dest.
    requireOpen(Source, Dest, "Cannot append when source or destination table is closed");
    Dest.append();
    CopyRecord(Source, Dest);
}

void TRecUtils::InsertRecord(db::DataSet& Source, db::DataSet& Dest)
{
    requireOpen(Source, Dest, "Cannot insert when source or destination table is closed");
    Dest.insert();
    CopyRecord(Source, Dest);
}

void TRecUtils::MoveRecord(db::DataSet& Source, db::DataSet& Dest)
{
    requireOpen(Source, Dest, "Cannot move when source or destination table is closed");
    // If the post in here throws, the delete is not reached and the source row stays.
    CopyRecord(Source, Dest);
    Source.deleteRecord();
}

void TRecUtils::MoveAppendRecord(db::DataSet& Source, db::DataSet& Dest)
{
    requireOpen(Source, Dest, "Cannot move/append when source or destination table is closed");
    // MoveRecord then fills this new row instead of overwriting the one Dest stood on.
    Dest.append();
    MoveRecord(Source, Dest);
}
