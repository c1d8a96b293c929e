/*
 * Turns the values loaded for an administrative-flags deal into display text and keeps the save
 * from storing that text. The constructor registers loader events box by box: each load callback
 * shows its value, formatted where needed, and each save callback clears the save flag. Loading
 * the grid's value also rebuilds the rows and fills the owner's name before gridChanged is
 * emitted, so a listener that calls rows() gets the new deal's rows. The static helpers keep no
 * state and can be called without a page.
 */
#include "entry/model/pages/AdminFlagsPage.h"

#include "core/config/TGlobal.h"
#include "core/config/TextRoutines.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/DateMaskLogic.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/pages/DealSession.h"

using F = FieldId;

AdminFlagsPage::AdminFlagsPage(DealSession& session, TRegDataModule& dataModule)
    : QObject(&session), dm_(dataModule) {
    rows_ = GridRows(QString());
    // The deal's tag type is shown, never chosen here.
    session.model().setEnabled(F::mcbAFTagType, false);
    EntryHooks& h = session.hooks();
    const auto noSave = [](TLoader*, EntryControl*, QString&, bool& save) { save = false; };
    EntryHooks::LoaderItemEvents grid;
    grid.onLoad = [this](FieldModel& m, FieldId id, const QString& value) {
        m.setText(id, value);
        rows_ = GridRows(value);
        // The owner as the deal names it.
        m.setText(F::edtAFOwner, dm_.OwnerDisplayName());
        emit gridChanged();
    };
    grid.onSaveEx = noSave;
    h.setLoaderEvents(LoaderId::ldrAF, F::grdAFStops, grid);
    EntryHooks::LoaderItemEvents amount;
    amount.onLoad = [](FieldModel& m, FieldId id, const QString& value) { m.setText(id, AmountText(value.trimmed())); };
    amount.onSaveEx = noSave;
    h.setLoaderEvents(LoaderId::ldrAF, F::edtAFAmount, amount);
    EntryHooks::LoaderItemEvents date;
    date.onLoad = [](FieldModel& m, FieldId id, const QString& value) {
        const QString text = value.trimmed();
        // Just the first eight characters are parsed, so 20240315 followed by a time still reads
        // as a date; text that gives no valid date is shown as it came, trimmed.
        const QDate d = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
        m.setText(id, d.isValid() ? DateMaskLogic::dateToDisplay(d, false) : text);
    };
    date.onSaveEx = noSave;
    h.setLoaderEvents(LoaderId::ldrAF, F::edtAFTransDate, date);
    for (FieldId id : {F::edtAFCount, F::edtAFVIN, F::edtAFTag}) {
        EntryHooks::LoaderItemEvents shown;
        shown.onLoad = [](FieldModel& m, FieldId fid, const QString& value) { m.setText(fid, value); };
        shown.onSaveEx = noSave;
        h.setLoaderEvents(LoaderId::ldrAF, id, shown);
    }
}

QString AdminFlagsPage::TagTypeCode(const QStringList& items, const QString& stored, int fieldWidth) {
    const QString value = stored.trimmed();
    if (value.isEmpty())
        return QString();
    QStringList begun;
    for (const QString& item : items) {
        const QString code = item.section(u'|', 1).trimmed();
        if (code == value)
            return code;
        // With a width of 3, a stored ABC stands for ABCD if that is the only code it begins; with
        // ABCE listed too the result is empty. A shorter value such as AB must match a code
        // exactly.
        if (fieldWidth > 0 && value.size() >= fieldWidth && code.startsWith(value))
            begun << code;
    }
    return begun.size() == 1 ? begun.first() : QString();
}

QString AdminFlagsPage::AmountText(const QString& cents) {
    bool ok = false;
    const qint64 value = cents.trimmed().toLongLong(&ok);
    // 12345 is shown as 123.45 dollars, while blank, zero or non-numeric text goes back exactly as
    // it was passed in.
    if (!ok || value == 0)
        return cents;
    return FormatDollars(double(value) / 100.0);
}

QList<QStringList> AdminFlagsPage::GridRows(const QString& section9) {
    QList<QStringList> rows{{QStringLiteral("Amount"), QStringLiteral("Description")}};
    const QStringList lines = TGlobal::AtListToLines(section9).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("FLAG_")))
            continue;
        const QStringList fields = TGlobal::PipeFields2And3(line).split(u'|');
        const QString amount = fields.value(0);
        rows.append({AmountText(amount), fields.value(1)});
    }
    // The header counts towards the nine, so three flag lines get five blank rows; more than eight
    // flags make the list longer.
    while (rows.size() < GridRowCount)
        rows.append({QString(), QString()});
    return rows;
}
