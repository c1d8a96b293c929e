#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Database;
}

// The export of a company's registrations of a date range (working and
// archived deals) as a comma-separated file or a workbook: the query, the
// column groups, the fee columns and both writers. Plain logic; the window
// TExportFrm binds it.
struct ExportGroups {
    bool owner = true;
    bool lessee = false;
    bool lien = false;
    bool fees = false;
    bool vehicle = false;
    bool plate = false;
    bool any() const { return owner || lessee || lien || fees || vehicle || plate; }
};

// The exported grid: the header names, one row of values per deal, and per
// column whether it holds an amount (fee columns: dollars "0.00").
struct ExportTable {
    QStringList header;
    QList<QStringList> rows;
    QList<bool> amount;
};

class ExportEngine {
public:
    // The columns of the groups ticked, the key column first.
    static QStringList Headers(const ExportGroups& groups);

    // The deals of Regt and RegtPurge whose PlateIssueDate lies from `start`
    // to `end` ("yyyymmdd", both bound), and the temporary-tag deals of Regt
    // issued before the range whose Own2Character date lies in it; in Control
    // order. `holdback` gives the dealer holdback in cents of a deal's
    // LocalTax cents and TradeBody (default: TGlobal::MvaDiscount);
    // `progress` is called per row with (done, total).
    static ExportTable Run(db::Database& company, const QString& start, const QString& end, const ExportGroups& groups,
                           std::function<qint64(qint64 localTax, const QString& tradeBody)> holdback = {},
                           const std::function<void(int done, int total)>& progress = {});

    // Dollars with two decimals of integer cents ("1000.00", "-0.05").
    static QString Dollars(qint64 cents);
    // Cents of a stored money text; anything but an integer counts as 0.
    static qint64 Cents(const QString& text);

    // The text file: header names joined by "," unquoted, each value in double
    // quotes (inner quotes doubled), lines ended by CR LF.
    static QByteArray CsvBytes(const ExportTable& table);
    // Writes the text file (through a temporary file renamed into place).
    static bool WriteCsv(const QString& path, const ExportTable& table, QString* error = nullptr);
    // Writes the workbook: one sheet `sheet`, the header and rows from A1,
    // amount cells as numbers formatted "0.00", all others as text. Throws
    // plat::LibraryMissing, writing nothing, when the workbook library
    // cannot be loaded.
    static bool WriteWorkbook(const QString& path, const ExportTable& table,
                              const QString& sheet = QStringLiteral("QEL EXPORT"), QString* error = nullptr);

    // The next proposal: the chosen path up to the first "." of its file name.
    static QString NextFileName(const QString& chosenPath);
    // The workbook's path: the extension of the file name replaced by ".xlsx".
    static QString WorkbookPath(const QString& chosenPath);
    // The A1-style name of a 1-based column (1 A, 26 Z, 27 AA).
    static QString ColumnName(int column);
};
