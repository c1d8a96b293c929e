/*
 * Turns the dealer inventory database into rows for several reports: batches by station, serial
 * ranges by status, and status counts. One set of functions queries and groups, and the Fill
 * functions then copy the results into a report's memory data source. Reconcile stands apart: it
 * asks the host for a file name through callbacks, fetches that file into a folder and parses it.
 * Much of the grouping compares neighbouring rows, so it depends on the order by clauses of the
 * queries.
 */
#include "printing/dealerinventory/DealerInvReports.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "printing/hub/DealDocumentRules.h"
#include "printing/engine/ReportDataSource.h"

#include <QDir>
#include <QFile>

#include <QHash>
#include <QMap>

namespace {

db::Database& invDb() { return db::Database::inventory(); }

// For 3 this gives "?, ?, ?". For 0 it gives an empty text, so callers leave out the whole where
// clause when their list is empty, which then means no filter.
QString placeholders(int n) {
    QStringList q;
    for (int i = 0; i < n; ++i) q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

// Accepts an ISO date with or without a time after it, or a bare yyyyMMdd: "2024-03-05 10:00" and
// "20240305" both become 03/05/2024. Anything else yields an empty text.
QString dateText(const QString& stored) {
    QDate d = QDate::fromString(stored.left(10), Qt::ISODate);
    if (!d.isValid()) d = QDate::fromString(stored, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

// Empty, non-numeric and zero values all count as station 1.
int stationOf(const QString& stored) {
    const int s = stored.toInt();
    return s == 0 ? 1 : s;
}

} // namespace

int SeriesStatusCounts::count(const QString& letter) const {
    for (const auto& c : counts)
        if (c.first == letter) return c.second;
    return 0;
}

namespace DealerInvReports {

QString StatusText(const QString& letter) {
    static const QHash<QString, QString> texts{
        {"U", "Unassigned"}, {"A", "Available"}, {"S", "Assigned"},    {"M", "Missing"},
        {"D", "Damaged"},    {"R", "Returned"},  {"V", "Reserved"},    {"P", "Pending"},
        {"T", "Transmitted"}, {"N", "Update"},   {"Z", "Deleted"}};
    return texts.value(letter);
}

// Returns a heading row for each chosen station followed by its lines, or no rows when either
// filter finds nothing. A line stands for a run of items of one batch, in serial order, that lie
// at the same station.
TRptCol MasterRows(const QStringList& stations, const QStringList& series) {
    TRptCol rows;
    struct Station {
        int id;
        QString name;
    };
    QList<Station> stationList;
    {
        QVariantList params;
        QString sql = QStringLiteral("select IvStationIdCode, Name from Stations");
        if (!stations.isEmpty()) {
            sql += QStringLiteral(" where Name in (%1)").arg(placeholders(int(stations.size())));
            for (const QString& s : stations) params << s;
        }
        sql += QStringLiteral(" order by Name");
        db::Stmt st = invDb().connection().prepare(sql);
        st.bindAll(params);
        while (st.step()) stationList << Station{int(st.int64(0)), st.text(1)};
    }
    struct Batch {
        qint64 id;
        QString description, received;
    };
    QList<Batch> batches;
    {
        QVariantList params;
        QString sql = QStringLiteral("select MasterIdCode, IvDescription, IvRcvdDate from IvMaster");
        if (!series.isEmpty()) {
            sql += QStringLiteral(" where IvDescription in (%1)").arg(placeholders(int(series.size())));
            for (const QString& s : series) params << s;
        }
        sql += QStringLiteral(" order by IvDescription, IvSerialLow");
        db::Stmt st = invDb().connection().prepare(sql);
        st.bindAll(params);
        while (st.step()) batches << Batch{st.int64(0), st.text(1), dateText(st.text(2))};
    }
    if (stationList.isEmpty() || batches.isEmpty()) return rows;
    // Each batch's items are read once; the runs are kept per station.
    QHash<int, TRptCol> lines;
    // With serials 001 (A) and 002 (M) at station 1 and 003 (S) at station 2, station 1 gets "001
    // - 002" with count 2, unused 1, used 1, and station 2 gets "003 - 003" with 1, 1 and 0. If
    // 004 lies at station 1 again, it starts a second line there.
    for (const Batch& b : batches) {
        db::Stmt items = invDb().connection().prepare(
            "select IvSerial, IvStat, StationID from IvDetail where IvMasterID = ? order by IvSerial");
        items.bindAll({b.id});
        int runStation = -1, count = 0, unused = 0;
        QString first, last;
        // Files the finished run under runStation, so it must be called before that variable
        // changes. The count test makes it harmless before the first item and for a batch without
        // items.
        const auto close = [&] {
            if (count == 0) return;
            lines[runStation] << TRptColItem{QString(), b.description, first + QStringLiteral(" - ") + last,
                                             QString::number(count), QString::number(unused),
                                             QString::number(count - unused), b.received};
            count = unused = 0;
        };
        while (items.step()) {
            const QString serial = items.text(0);
            const QString stat = items.text(1);
            const int station = stationOf(items.text(2));
            if (station != runStation) {
                close();
                runStation = station;
                first = serial;
            }
            last = serial;
            ++count;
            // Available, assigned and unassigned items are unused; items with any other status, or
            // none, fall into the used figure as count less unused.
            if (stat.startsWith(QLatin1Char('A')) || stat.startsWith(QLatin1Char('S')) ||
                stat.startsWith(QLatin1Char('U')))
                ++unused;
        }
        close();
    }
    // Walking the chosen stations drops the runs of stations that were filtered out or are not in
    // the table, and a station without items still gets its heading.
    for (const Station& s : stationList) {
        rows << TRptColItem{s.name, {}, {}, {}, {}, {}, {}};
        rows << lines.value(s.id);
    }
    return rows;
}

// Unassigned and missing together give "UM". Update (N) and Deleted (Z) have no choice here, so a
// listing made with these letters leaves them out.
QString ChosenLetters(const StatusChoice& c) {
    QString out;
    const std::pair<bool, char> order[] = {{c.unassigned, 'U'}, {c.assigned, 'S'},  {c.available, 'A'},
                                           {c.pending, 'P'},    {c.transmitted, 'T'}, {c.missing, 'M'},
                                           {c.damaged, 'D'},    {c.returned, 'R'},  {c.reserved, 'V'}};
    for (const auto& [on, letter] : order)
        if (on) out += QLatin1Char(letter);
    return out;
}

// Writes fixed-width text lines, one for each run of chosen items with the same batch and status,
// and a total after each series. An empty id list takes all series, while empty letters give no
// lines.
QStringList DetailLines(const QList<int>& seriesIds, const QString& letters) {
    using DealDocumentRules::FormatText;
    QVariantList params;
    QString sql = QStringLiteral(
        "select M.MasterIdCode, M.IvSelectID, M.IvDescription, M.IvRcvdDate, D.IvSerial, D.IvStat "
        "from IvMaster M join IvDetail D on M.MasterIdCode = D.IvMasterID");
    if (!seriesIds.isEmpty()) {
        sql += QStringLiteral(" where M.IvSelectID in (%1)").arg(placeholders(int(seriesIds.size())));
        for (int id : seriesIds) params << id;
    }
    sql += QStringLiteral(" order by M.IvDescription, D.IvSerial");
    db::Stmt st = invDb().connection().prepare(sql);
    st.bindAll(params);
    struct Item {
        qint64 batch;
        qint64 series;
        QString description, received, serial, stat;
    };
    QList<Item> chosen;
    while (st.step()) {
        const QString stat = st.text(5);
        // The empty test is needed because contains() is true for an empty text. Filtering comes
        // before grouping, so with only A chosen, 001 A, 002 M, 003 A becomes one line from 001 to
        // 003 with a count of 2.
        if (stat.isEmpty() || !letters.contains(stat)) continue;
        chosen << Item{st.int64(0), st.int64(1), st.text(2), dateText(st.text(3)), st.text(4), stat};
    }
    QStringList out;
    qint64 prevBatch = -1, prevSeries = -1;
    bool firstLine = true;
    int total = 0;
    // Items i to j - 1 form one run. For 001 A, 002 A, 003 M in one batch the lines show 001 to
    // 002 with 2, then 003 to 003 with 1, then a total of 3. The series name is printed on its
    // first line only, and the date when the batch changes.
    for (int i = 0; i < chosen.size();) {
        const Item& it = chosen[i];
        int j = i + 1;
        while (j < chosen.size() && chosen[j].batch == it.batch && chosen[j].stat == it.stat) ++j;
        const int count = j - i;
        const bool newSeries = firstLine || it.series != prevSeries;
        const QString date = (firstLine || it.batch != prevBatch) ? it.received : QString();
        if (newSeries) total = 0;
        // The widths add up to 75, the same as 61 + 6 + 8 in the total line, which keeps the
        // counts in one column; change both formats together.
        out << FormatText(QStringLiteral("%-17.16s%-17.17s%-11.9s%-11.9s%-11.11s%8d"),
                          {newSeries ? it.description.toUpper() : QString(), date, it.serial, chosen[j - 1].serial,
                           StatusText(it.stat).toUpper(), count});
        total += count;
        prevBatch = it.batch;
        prevSeries = it.series;
        firstLine = false;
        if (j >= chosen.size() || chosen[j].series != it.series)
            out << FormatText(QStringLiteral("%61s%6s%8d"), {QStringLiteral("TOTAL"), QString(), total});
        i = j;
    }
    return out;
}

QList<SeriesStatusCounts> StatusCounts() {
    QList<SeriesStatusCounts> out;
    db::Stmt st = invDb().connection().prepare(
        "select M.IvDescription, D.IvStat, count(*) from IvDetail D join IvMaster M on M.MasterIdCode = D.IvMasterID "
        "group by M.IvDescription, D.IvStat order by M.IvDescription, D.IvStat");
    while (st.step()) {
        const QString description = st.text(0);
        // The query sorts by description, so a look at the last entry is enough to detect a new
        // series. Batches with the same description are counted together.
        if (out.isEmpty() || out.last().description != description) out << SeriesStatusCounts{description, {}};
        out.last().counts << qMakePair(st.text(1), int(st.int64(2)));
    }
    return out;
}

// Fixes the order of the nine count columns in the summary. FillSummary adds up just these
// letters, so items with status N or Z are not in its total.
QString SummaryLetters() { return QStringLiteral("ATUMDRVSP"); }

// Reconcile joins the name to its folder, so a name with a separator, a colon or ".." could point
// elsewhere. "rec.txt" passes, while "../rec.txt" and "C:rec.txt" do not.
bool IsBareFileName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) ||
        name.contains(QStringLiteral("..")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

// The first line with D as its fifth character and an equals sign decides: "0001D FILE=rec.txt"
// gives "rec.txt". An empty result with refused false means there was no such line; a line with
// nothing after the sign counts as refused.
QString RemoteFileName(const QStringList& lines, bool* refused) {
    if (refused) *refused = false;
    for (const QString& line : lines) {
        if (line.size() < 5 || line[4] != QLatin1Char('D') || !line.contains(QLatin1Char('='))) continue;
        const QString name = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        if (!IsBareFileName(name)) {
            if (refused) *refused = true;
            return QString();
        }
        return name;
    }
    return QString();
}

// Takes the first three comma-separated fields of each non-blank line and ignores further ones. A
// short line gives empty texts for the missing fields.
QList<ReconcileRow> ReconcileRows(const QStringList& fileLines) {
    QList<ReconcileRow> rows;
    for (const QString& line : fileLines) {
        if (line.trimmed().isEmpty()) continue;
        const QStringList parts = line.split(QLatin1Char(','));
        rows << ReconcileRow{parts.value(0).trimmed(), parts.value(1).trimmed(), parts.value(2).trimmed()};
    }
    return rows;
}

// An empty station name marks a line row, which shows its batch description in the second cell
// where a heading shows the station. The cells go in by position, so their order matters.
void FillMaster(rpt::MemoryDataSource& rows, const TRptCol& master) {
    for (const TRptColItem& r : master)
        rows.addRow({r.StationName, r.StationName.isEmpty() ? r.IvDescription : r.StationName, r.IvRcvdDate, r.IvRange,
                     r.Used, r.Unused, r.IvCount});
}

void FillDetail(rpt::MemoryDataSource& rows, const QStringList& lines) {
    for (const QString& l : lines) rows.addRow({l});
}

void FillStatus(rpt::MemoryDataSource& rows, const QList<SeriesStatusCounts>& counts) {
    for (const SeriesStatusCounts& s : counts) {
        bool first = true;
        for (const auto& c : s.counts) {
            rows.addRow({first ? s.description : QString(), StatusText(c.first), QString::number(c.second)});
            first = false;
        }
    }
}

// Each row has the description, nine counts and their sum, eleven cells in all; a status the
// series lacks shows as 0.
void FillSummary(rpt::MemoryDataSource& rows, const QList<SeriesStatusCounts>& counts) {
    for (const SeriesStatusCounts& s : counts) {
        QStringList row{s.description};
        int total = 0;
        for (QChar l : SummaryLetters()) {
            const int n = s.count(QString(l));
            total += n;
            row << QString::number(n);
        }
        row << QString::number(total);
        rows.addRow(row);
    }
}

void FillReconcile(rpt::MemoryDataSource& rows, const QList<ReconcileRow>& list) {
    // The Status column is an empty box the clerk ticks by hand.
    for (const ReconcileRow& r : list) rows.addRow({r.series, r.beginSerial, r.endSerial, QStringLiteral("[   ]")});
}

QString SessionNotOpenText() {
    return QStringLiteral("The session with the host did not open, so the host was not asked for the inventory "
                          "status and there is nothing to reconcile. Check the connection to the host and choose "
                          "Reconciliation again.");
}

// Each way out leaves either rows or a message for the user, not both. The order matters: the
// session and the host's status are checked before the name is looked for, and the name is checked
// before it is used in a path or handed to fetch.
ReconcileResult Reconcile(const std::function<bool(QStringList&, QString&)>& queryStatus,
                          const std::function<int(const QString&, const QString&)>& fetch, const QString& folder) {
    ReconcileResult r;
    QStringList lines;
    QString transStat;
    if (!queryStatus(lines, transStat)) {
        r.message = SessionNotOpenText();
        return r;
    }
    if (transStat.trimmed() != QLatin1String("0")) {
        r.message = QStringLiteral("No data to display");
        return r;
    }
    bool refused = false;
    const QString name = RemoteFileName(lines, &refused);
    if (refused) {
        r.message = QStringLiteral("The host named a reconciliation file that is not a plain file name; it was refused.");
        return r;
    }
    if (name.isEmpty()) {
        // Without a file name the host's own lines become the message, with a fixed text in case
        // there are none.
        r.message = lines.join(QLatin1Char('\n'));
        if (r.message.isEmpty()) r.message = QStringLiteral("No data to display");
        return r;
    }
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    // An older file of that name is never printed as today's.
    if (QFile::exists(path) && !QFile::remove(path)) {
        r.message = QStringLiteral("The reconciliation file %1 could not be replaced.").arg(name);
        return r;
    }
    const int status = fetch(name, path);
    if (status != 200) {
        r.message = QStringLiteral("The reconciliation file %1 could not be fetched from the host (%2).")
                        .arg(name)
                        .arg(status);
        return r;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.message = QStringLiteral("The reconciliation file %1 could not be read.").arg(name);
        return r;
    }
    const QStringList fileLines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    QStringList cleaned;
    // Splitting at line feeds leaves a carriage return at the end of each line of a CRLF file.
    for (QString l : fileLines) cleaned << l.remove(QLatin1Char('\r'));
    r.rows = ReconcileRows(cleaned);
    if (r.rows.isEmpty()) r.message = QStringLiteral("No data to display");
    return r;
}

} // namespace DealerInvReports
