/*
 * Turns a date range of deals into a table of texts and writes that table as a CSV file or a
 * workbook. Run and Headers both take their columns from columnsOf and insert the fee block at the
 * index it reports, which keeps each value under its own heading. Money is handled as integer
 * cents until Dollars makes the cell text; the amount flags then tell WriteWorkbook which of those
 * texts to turn back into numbers. The workbook library is loaded only when a workbook is written,
 * so the CSV path works without it.
 */
#include "shell/admin/tables/ExportEngine.h"

#include "core/config/TGlobal.h"
#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <xlsxwriter.h>

namespace {

// The workbook library's functions, loaded at the first workbook written
// rather than at every start.
struct WorkbookLibrary {
    // decltype takes each pointer's type from the library's header without referring to the
    // function itself, so the signatures stay in step with the header and nothing here has to be
    // linked.
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::workbook_close) workbook_close;
    decltype(&::lxw_strerror) lxw_strerror;
};

// Throws plat::LibraryMissing when the library or one of its functions is missing.
const WorkbookLibrary& workbookLibrary() {
    // Runs once, on the first call. If loading or binding throws, the static stays uninitialised
    // and the next call tries again.
    static const WorkbookLibrary library = [] {
        const plat::OnDemandLibrary loaded(plat::runtime_library::Xlsxwriter, "workbook (xlsx)");
        WorkbookLibrary functions{};
        loaded.bind(functions.workbook_new_opt, "workbook_new_opt");
        loaded.bind(functions.workbook_add_worksheet, "workbook_add_worksheet");
        loaded.bind(functions.workbook_add_format, "workbook_add_format");
        loaded.bind(functions.format_set_num_format, "format_set_num_format");
        loaded.bind(functions.worksheet_write_string, "worksheet_write_string");
        loaded.bind(functions.worksheet_write_number, "worksheet_write_number");
        loaded.bind(functions.workbook_close, "workbook_close");
        loaded.bind(functions.lxw_strerror, "lxw_strerror");
        return functions;
    }();
    return library;
}

struct Column {
    const char* field;
    const char* header; // null: the field's name
};

const Column kKey[] = {{"Control", nullptr}};
const Column kOwner[] = {{"Own1FirstName", nullptr}, {"Own1MiddleName", nullptr}, {"Own1LastName", nullptr},
                         {"Own2FirstName", nullptr}, {"Own2MiddleName", nullptr}, {"Own2LastName", nullptr},
                         {"OwnAddress1", nullptr},   {"OwnAddress2", nullptr},    {"OwnCity", nullptr},
                         {"OwnState", nullptr},      {"OwnZIP", nullptr}};
const Column kLessee[] = {{"LeaseFirstName", nullptr}, {"LeaseMiddleName", nullptr}, {"LeaseName", nullptr},
                          {"LeaseAddress", nullptr},   {"LeaseCity", nullptr},       {"LeaseState", nullptr},
                          {"LeaseZIP", nullptr}};
const Column kLien[] = {{"Lien1LastName", nullptr}, {"Lien1Address", nullptr}, {"Lien1City", nullptr},
                        {"Lien1State", nullptr},    {"Lien1ZIP", nullptr},     {"Lien2LastName", nullptr},
                        {"Lien2Address", nullptr},  {"Lien2City", nullptr},    {"Lien2State", nullptr},
                        {"Lien2ZIP", nullptr}};
// MotorHomeChassis is exported under the heading StockNumber, just as MotorHomeBody goes out as
// TempTagNum in the plate group; the field name is still the one used to read the row.
const Column kVehicle[] = {{"VehVIN", nullptr},  {"VehMake", nullptr},
                           {"VehBody", nullptr}, {"VehYear", nullptr},
                           {"MotorHomeChassis", "StockNumber"}};
const Column kPlate[] = {{"Plate", nullptr}, {"PlateExpDate", nullptr}, {"PlateIssueDate", nullptr},
                         {"MotorHomeBody", "TempTagNum"}};
// The order and the number of these twelve headings must match the twelve values built in Run, and
// the 12 used there to flag the amount columns.
const char* const kFeeHeaders[] = {"Sales Tax",
                                   "Dealer Holdback",
                                   "Net Sales Tax",
                                   "Title Fee",
                                   "Lien Fee",
                                   "Transfer Fee",
                                   "Reg Fee Over $999",
                                   "Specialty Plate Fee",
                                   "Reg Fee",
                                   "Annual Surcharge",
                                   "Total Fees",
                                   "Total Fees - Total Taxes + Net Sales Tax"};

template <size_t N>
void add(QList<Column>& out, const Column (&cols)[N])
{
    for (const Column& c : cols)
        out << c;
}

// The text columns of the groups ticked, in output order, with the fee block's
// place marked by a null field.
QList<Column> columnsOf(const ExportGroups& g, int* feeAt)
{
    // The fee position is the size of the list before the vehicle and plate columns are added, or
    // -1 without fees. With owner and fees ticked it is 12: one key column plus eleven owner
    // columns.
    QList<Column> out;
    add(out, kKey);
    if (g.owner)
        add(out, kOwner);
    if (g.lessee)
        add(out, kLessee);
    if (g.lien)
        add(out, kLien);
    *feeAt = g.fees ? int(out.size()) : -1;
    if (g.vehicle)
        add(out, kVehicle);
    if (g.plate)
        add(out, kPlate);
    return out;
}

} // namespace

QStringList ExportEngine::Headers(const ExportGroups& groups)
{
    int feeAt = -1;
    const QList<Column> cols = columnsOf(groups, &feeAt);
    QStringList out;
    // Runs one step past the last column so that a fee block at the very end is still written.
    // With only owner and fees ticked there are 12 columns and the block sits at index 12.
    for (int i = 0; i <= cols.size(); ++i) {
        if (i == feeAt)
            for (const char* h : kFeeHeaders)
                out << QLatin1String(h);
        if (i < cols.size())
            out << QLatin1String(cols[i].header ? cols[i].header : cols[i].field);
    }
    return out;
}

QString ExportEngine::Dollars(qint64 cents)
{
    const bool negative = cents < 0;
    // Adding 1 before negating keeps the most negative qint64 from overflowing. For -5 this gives
    // 4 + 1 = 5, which prints as "-0.05".
    const quint64 a = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    return QStringLiteral("%1%2.%3").arg(negative ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

qint64 ExportEngine::Cents(const QString& text)
{
    bool ok = false;
    // Surrounding blanks are accepted, a decimal point is not: " 1250 " gives 1250, while "12.50"
    // gives 0.
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

ExportTable ExportEngine::Run(db::Database& company, const QString& start, const QString& end, const ExportGroups& groups,
                              std::function<qint64(qint64, const QString&)> holdback,
                              const std::function<void(int, int)>& progress)
{
    // Without a caller's function the discount comes from the global settings, and is 0 when there
    // are none.
    if (!holdback)
        holdback = [](qint64 tax, const QString& trade) { return Settings ? Settings->MvaDiscount(tax, trade) : 0; };
    int feeAt = -1;
    const QList<Column> cols = columnsOf(groups, &feeAt);
    ExportTable table;
    table.header = Headers(groups);
    // The flags run parallel to the header. The fee index counts columns before the block, where
    // each column has exactly one heading, so it is valid as a header index too.
    for (int i = 0; i < table.header.size(); ++i)
        table.amount << (feeAt >= 0 && i >= feeAt && i < feeAt + 12);

    db::Query q(company);
    // UNION drops rows that are equal in every column, so a deal stored identically in both tables
    // appears once; it also needs both tables to have the same number of columns. The third branch
    // takes only plates issued before the start, so it cannot overlap the first.
    q.setSql(QStringList{
        QStringLiteral("SELECT * FROM (SELECT * from regt"), QStringLiteral("WHERE PlateIssueDate >= ?"),
        QStringLiteral("AND PlateIssueDate <= ?"), QStringLiteral("UNION"), QStringLiteral("SELECT * from regtpurge"),
        QStringLiteral("WHERE PlateIssueDate >= ?"), QStringLiteral("AND PlateIssueDate <= ?"), QStringLiteral("UNION"),
        QStringLiteral("SELECT * from regt"), QStringLiteral("WHERE PlateIssueDate < ?"),
        QStringLiteral("AND Own2Character >= ?"), QStringLiteral("AND Own2Character <= ?"),
        QStringLiteral("AND PlateTagCode = 'X')"), QStringLiteral("ORDER BY Control")});
    // One value for each question mark, in the order they stand in the SQL. The dates are compared
    // as text, which works because yyyymmdd sorts by date.
    const QVariantList params{start, end, start, end, start, start, end};
    for (int i = 0; i < params.size(); ++i)
        q.setParam(i, params[i]);
    q.open();
    // Closes the query on every way out, including an exception from the holdback or progress
    // function.
    struct Closer {
        db::Query& q;
        ~Closer() { q.close(); }
    } closer{q};
    const int total = q.recordCount();
    int done = 0;
    for (q.first(); !q.eof(); q.next()) {
        QStringList row;
        // The same walk as in Headers; a change to one has to be made in the other.
        for (int i = 0; i <= cols.size(); ++i) {
            if (i == feeAt) {
                // LocalTax is the net tax, so the holdback is added back to get the gross. With
                // LocalTax 60000, holdback 600 and EFTAmount 75000 the row shows 606.00, 6.00 and
                // 600.00, and ends with totals of 756.00 and 750.00. The two fixed zeros fill the
                // columns for the registration fee over $999 and the specialty plate fee.
                const qint64 tax = Cents(q["LocalTax"].asString());
                const qint64 h = holdback(tax, q["TradeBody"].asString());
                const qint64 eft = Cents(q["EFTAmount"].asString());
                for (qint64 v : {tax + h, h, tax, Cents(q["Fee3"].asString()), Cents(q["LienFee"].asString()),
                                 Cents(q["TransferFee"].asString()), qint64(0), qint64(0), Cents(q["RegFee"].asString()),
                                 Cents(q["Fee4"].asString()), eft + h, eft})
                    row << Dollars(v);
            }
            if (i < cols.size())
                row << q[QLatin1String(cols[i].field)].asString();
        }
        table.rows << row;
        if (progress)
            progress(++done, total);
    }
    return table;
}

QByteArray ExportEngine::CsvBytes(const ExportTable& table)
{
    QByteArray out = table.header.join(QLatin1Char(',')).toUtf8() + "\r\n";
    for (const QStringList& row : table.rows) {
        QStringList quoted;
        // The value is copied because replace changes the string in place. An empty value still
        // becomes a pair of quotes, and a comma or line break inside a value stays part of its
        // cell.
        for (const QString& v : row)
            quoted << QLatin1Char('"') + QString(v).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        out += quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}

bool ExportEngine::WriteCsv(const QString& path, const ExportTable& table, QString* error)
{
    QSaveFile f(path);
    // The steps run left to right and stop at the first failure. The target is replaced only by
    // commit, so an earlier failure leaves an existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(CsvBytes(table)) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool ExportEngine::WriteWorkbook(const QString& path, const ExportTable& table, const QString& sheet, QString* error)
{
    // Written beside the target and renamed, so a failed write leaves no half file.
    const QString temp = path + QStringLiteral(".part");
    const WorkbookLibrary* xlsx = &workbookLibrary(); // before anything is written
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = xlsx->workbook_new_opt(temp.toUtf8().constData(), &options);
    if (!book) {
        if (error)
            *error = QStringLiteral("The workbook could not be created.");
        return false;
    }
    lxw_worksheet* ws = xlsx->workbook_add_worksheet(book, sheet.toUtf8().constData());
    lxw_format* money = xlsx->workbook_add_format(book);
    xlsx->format_set_num_format(money, "0.00");
    // Empty values leave the cell unwritten. Writing the others as strings keeps leading zeros,
    // for example in ZIP codes.
    auto text = [&](int r, int c, const QString& v) {
        if (!v.isEmpty())
            xlsx->worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toUtf8().constData(), nullptr);
    };
    for (int c = 0; c < table.header.size(); ++c)
        text(0, c, table.header[c]);
    for (int r = 0; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            if (c < table.amount.size() && table.amount[c])
                xlsx->worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), row[c].toDouble(), money);
            else
                text(r + 1, c, row[c]);
        }
    }
    // Closing writes the file and frees the workbook with its sheet and format, even on an error,
    // so none of the three pointers may be used after this.
    const lxw_error rc = xlsx->workbook_close(book);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(temp);
        if (error)
            *error = QString::fromUtf8(xlsx->lxw_strerror(rc));
        return false;
    }
    // QFile::rename does not overwrite, so an existing target has to go first.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        if (error)
            *error = QStringLiteral("The workbook could not be renamed to %1.").arg(path);
        return false;
    }
    return true;
}

QString ExportEngine::NextFileName(const QString& chosenPath)
{
    const QFileInfo info(chosenPath);
    const QString name = info.fileName();
    // Cuts at the first dot of the name, so "out/deals.2024.csv" gives "out/deals"; dots in folder
    // names do not count.
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString folder = chosenPath.left(chosenPath.size() - name.size());
    return folder + (dot < 0 ? name : name.left(dot));
}

QString ExportEngine::WorkbookPath(const QString& chosenPath)
{
    const QFileInfo info(chosenPath);
    const QString name = info.fileName();
    // Cuts at the last dot, unlike NextFileName: "deals.2024.csv" becomes "deals.2024.xlsx". A
    // name without a dot just gets the extension added.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString folder = chosenPath.left(chosenPath.size() - name.size());
    return folder + (dot < 0 ? name : name.left(dot)) + QStringLiteral(".xlsx");
}

QString ExportEngine::ColumnName(int column)
{
    QString out;
    while (column > 0) {
        // There is no digit for zero, hence the 1 taken off before each division. Column 28 gives
        // B with 1 left over, then A, so "AB"; 52 gives "AZ". Zero or less gives an empty name.
        const int r = (column - 1) % 26;
        out.prepend(QChar('A' + r));
        column = (column - 1) / 26;
    }
    return out;
}
