#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class DealSession;
class TRegDataModule;

// The Admin Flags page of an AF deal: the administrative flags the host
// holds against a tag, shown for reading only. The flag lines come from the
// deal's Section9 ("@"-separated lines of "|"-separated fields: a code, the
// amount in cents, the description); lines naming a FLAG_ total are not
// shown. The amount due and the transaction date are shown formatted, and
// nothing on the page is written back when the deal is saved.
class AdminFlagsPage : public QObject {
    Q_OBJECT
public:
    AdminFlagsPage(DealSession& session, TRegDataModule& dataModule);

    // The grid's rows: row 0 the headers "Amount" and "Description", then one
    // row per flag line, at least nine rows in all (blank rows filled).
    static QList<QStringList> GridRows(const QString& section9);
    // A money field of cents as shown: "$123.45"; 0 or not a number unchanged.
    static QString AmountText(const QString& cents);
    // The code of the tag type list's item ("description|code") the deal's
    // PlateType names. The field keeps the first `fieldWidth` characters of
    // a longer type code: a stored value of that full width names the one
    // type whose code it begins. Empty when no item is named (none, or more
    // than one the cut value could be).
    static QString TagTypeCode(const QStringList& items, const QString& stored, int fieldWidth);
    static constexpr int GridRowCount = 9;

    QList<QStringList> rows() const { return rows_; }

signals:
    // The grid's rows changed (a deal was loaded).
    void gridChanged();

private:
    TRegDataModule& dm_;
    QList<QStringList> rows_;
};
