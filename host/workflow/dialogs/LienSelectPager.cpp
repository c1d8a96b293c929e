/*
 * Reads the lienholder table into memory once per search and serves it in fixed-size pages. Build
 * must come first; FillPage then copies rows from the current position, advances it and records in
 * page_ which row each screen line shows. Both scroll methods go through FillPage, and
 * TogglePrivate uses page_ to find the row to update in the table and in memory.
 */
#include "host/workflow/dialogs/LienSelectPager.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace {

// The backslash must be escaped too, as it is the escape character itself: "5%_" becomes "5\%\_%",
// where only the last "%" is a wildcard.
QString likePrefix(const QString& text) {
    QString escaped;
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped + QLatin1Char('%');
}

} // namespace

// The order is fixed by other code: Build fills cells in this order, TogglePrivate reads cells 0
// to 2 as code, name and address, and ShownColumn must remain the index of "Private".
const std::array<LienSelectPager::Column, 7>& LienSelectPager::Columns() {
    static const std::array<Column, 7> columns{{{"Lien Code", 60, "LienCode"},
                                                {"Name", 200, "Name"},
                                                {"Address", 150, "Address"},
                                                {"City", 150, "City"},
                                                {"State", 40, "State"},
                                                {"ZIP", 50, "Zip"},
                                                {"Shown", 50, "Private"}}};
    return columns;
}

QString LienSelectPager::SearchLabel() const {
    return QStringLiteral("%1 Search Criteria:").arg(QLatin1String(Columns()[column_].caption));
}

void LienSelectPager::Build(int column, const QString& search) {
    // An index outside the searchable columns keeps the previous search column.
    if (column >= 0 && column < ShownColumn) column_ = column;
    const QString field = QLatin1String(Columns()[column_].field); // from the fixed column table
    db::Query q(db::Database::BaseAlias);
    QStringList sql{QStringLiteral("select * from Lien")};
    // An empty search omits the condition instead of using LIKE '%', which would leave out rows
    // whose column is NULL.
    if (!search.isEmpty()) {
        sql << QStringLiteral("where %1 like :p escape '\\'").arg(field);
        q.setParam(QStringLiteral("p"), likePrefix(search));
    }
    // The ID breaks ties, giving rows with equal values a definite order.
    sql << QStringLiteral("order by %1, ID").arg(field);
    q.setSql(sql);
    q.open();
    rows_.clear();
    for (; !q.eof(); q.next()) {
        Row row;
        row.id = q[QStringLiteral("ID")].asInteger();
        for (const Column& c : Columns())
            row.cells << q[QLatin1String(c.field)].asString();
        row.privateMark = q[QStringLiteral("Private")].asBoolean();
        row.cells[ShownColumn] = row.privateMark ? QStringLiteral("True") : QStringLiteral("False");
        rows_ << row;
    }
    q.close();
    position_ = 0;
    // The old indexes refer to the replaced rows; until the next FillPage, TogglePrivate finds
    // nothing and returns false.
    page_.clear();
}

QList<QStringList> LienSelectPager::FillPage() {
    QList<QStringList> page;
    page_.clear();
    for (int i = 0; i < PageRows; ++i) {
        if (AtEnd()) {
            page << QStringList(7, QString());
            // The -1 marks a filler line, which TogglePrivate refuses.
            page_ << -1;
        } else {
            page << rows_[position_].cells;
            page_ << position_;
            ++position_;
        }
    }
    return page;
}

bool LienSelectPager::ScrollDown(QList<QStringList>& page) {
    if (AtEnd()) return false;
    page = FillPage();
    return true;
}

bool LienSelectPager::ScrollUp(QList<QStringList>& page) {
    // The position already stands after the shown page, so two pages back is the start of the one
    // before it. After three full pages it goes from 48 to 16, and FillPage shows rows 16 to 31
    // and leaves it at 32.
    position_ = std::max(0, position_ - 2 * PageRows);
    if (AtEnd()) return false;
    page = FillPage();
    return true;
}

bool LienSelectPager::TogglePrivate(int pageRow, QString& code, QString& shown) {
    const int index = page_.value(pageRow, -1);
    if (index < 0) return false;
    Row& row = rows_[index];
    if (row.cells[0].isEmpty()) return false;
    const bool next = !row.privateMark;
    db::Query q(db::Database::BaseAlias);
    // IS also matches NULL, where "=" would never be true; hence empty cells are bound as NULL
    // below. The coalesce lets an unset mark count as off.
    q.setSql(QStringLiteral("update Lien set Private = :next where ID = :id and LienCode IS :code and "
                            "Name IS :name and Address IS :address and coalesce(Private, 0) = :old"));
    const auto nullIfEmpty = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    q.setParam(QStringLiteral("next"), next ? 1 : 0);
    q.setParam(QStringLiteral("id"), row.id);
    q.setParam(QStringLiteral("code"), nullIfEmpty(row.cells[0]));
    q.setParam(QStringLiteral("name"), nullIfEmpty(row.cells[1]));
    q.setParam(QStringLiteral("address"), nullIfEmpty(row.cells[2]));
    q.setParam(QStringLiteral("old"), row.privateMark ? 1 : 0);
    // Zero updated rows means the stored row no longer matches; the row in memory then stays
    // unchanged.
    if (q.execSql() != 1) return false;
    // The row in memory must follow the table, or the next toggle would compare against an
    // outdated mark and update nothing.
    row.privateMark = next;
    row.cells[ShownColumn] = next ? QStringLiteral("True") : QStringLiteral("False");
    code = row.cells[0];
    shown = row.cells[ShownColumn];
    return true;
}
