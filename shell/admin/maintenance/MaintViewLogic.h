#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace db {
class DataSet;
}

// One column of a maintenance-view page: its caption, its width in percent of
// the list's width, the field it shows, and whether it gets a column at all
// (a hidden field is still carried with the item to find its row).
struct MaintColumn {
    QString caption;
    int widthPercent = 0;
    QString field;
    bool shown = true;
};

// What a page of the maintenance view lists.
struct MaintPageSpec {
    QString tableFile;              // e.g. "Company.db"
    bool companyFolder = false;     // the active company's folder, else DATA
    QString filter;                 // a bound-free filter fragment, or empty
    std::vector<MaintColumn> columns;
};

// The layout of page 0..4 (MaintPage); an empty one for any other. The
// owner, lienholder and insurer pages carry each row's key (its rowid) in a
// hidden last column: the editors and Delete work on the very row the clerk
// chose, whatever other row shares its code, name or address.
MaintPageSpec MaintPageSpecOf(int page);
// The row key a listed row of those pages carries; 0 when it has none.
qint64 MaintRowKey(int page, const QStringList& row);
// What names a listed row from one filling of the list to the next: the
// QEL code of a company, the row key of an owner, lienholder or insurer,
// the id of a default template; empty for no row.
QString MaintRowIdentity(int page, const QStringList& row);

// The sort of the view's list: the same column twice reverses the direction
// and flips the arrow picture; another column keeps the direction.
class MaintSortState {
public:
    // The column clicked (or chosen after a page change).
    void Click(int column);
    // Clears the sort column (page change); direction and arrow stay.
    void Reset() { column_ = -1; }
    int Column() const { return column_; }
    int Direction() const { return direction_; }
    int Arrow() const { return arrow_; }
    // Orders two texts of the sort column: case-insensitive, times the direction.
    int Compare(const QString& a, const QString& b) const;

private:
    int column_ = -1;
    int direction_ = 1;
    int arrow_ = 0;
};

// The table work of the maintenance view, without a screen. Each routine
// opens what it needs on the DATA folder (or the given company folder) and
// binds every value it passes to the database.
namespace MaintView {

// The rows of a page in table order: each row's values in column order
// (hidden ones included).
std::vector<QStringList> PageRows(int page, const QString& companyFolder);

// What became of a listed row the clerk deleted.
enum class DeleteOutcome {
    Deleted,
    Changed, // another station changed it since it was listed: kept
    Gone,    // another station deleted it already
};
// Deletes the listed row of the owner, lienholder or insurer page by its row
// key, in one transaction, and only while it still holds what the list shows.
DeleteOutcome DeleteListedRow(int page, const QStringList& row);
// What the clerk is told of a row that was not deleted.
QString DeleteRefusalText(DeleteOutcome outcome);

// The name of the insurer other than row `rowKey` whose code is `code`
// (empty when none): a code is one insurer's.
QString InsurerOfCode(const QString& code, qint64 rowKey);
// The same for a lienholder's lien code.
QString LienholderOfCode(const QString& code, qint64 rowKey);

// Rewrites DATA/LienPriv.txt from every lienholder that is private, a
// favourite or changed by the user. A value holding "@" gets a blank in its
// place (logged through `log`) so the fields never shift.
void WriteLienFavourites(const std::function<void(const QString&)>& log = {});
// Rewrites DATA/InsCoPriv.txt from every favourite or user-changed insurer.
void WriteInsurerFavourites(const std::function<void(const QString&)>& log = {});

// The lien codes of every private, favourite or user-changed lienholder, in
// table order.
QStringList FavouriteLienCodes();
// Writes those codes one per line to `path` (whole, through a temporary file).
// True when the file exists afterwards.
bool ExportFavouriteLiens(const QString& path);
// Marks private every lienholder whose LienCode is LIKE a line of `lines`
// ("%" and "_" act as wildcards). Returns the lines that matched nothing.
QStringList ImportFavouriteLiens(const QStringList& lines);
// The lines of an exchange file; false when it cannot be read.
bool ReadExchangeFile(const QString& path, QStringList& lines);
// The message shown after an import.
QString ImportResultText(const QStringList& missing);

// Deletes template `templateId` with its field defaults in the company
// folder's Default table, in one transaction. Template 1 is refused (false).
bool DeleteTemplate(const QString& companyFolder, int templateId);
// Appends a template row named `description` (trimmed, upper-cased); its id.
int AddTemplate(const QString& companyFolder, const QString& description);

// Sets up a new company: the folder DATA/Company <id> (id the lowest free
// one) with Backup, Logs and Printer, the company tables, and then the
// Company.db row from `values` (field name -> value) with CompanyId, CompM2
// (today) and CompS2. Throws std::exception (nothing appended) when any step
// fails. Returns the new id.
int CreateCompany(const QVariantMap& values);

} // namespace MaintView
