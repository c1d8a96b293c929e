/*
 * Splits a declared column type into an upper-case name and a size by scanning string views over
 * the caller's text, copying only the name that is returned.
 */
#include "platform/db/DeclaredType_p.h"

#include <algorithm>

namespace db {

namespace {

bool isDeclaredTypeDigits(QStringView text)
{
    // An empty text is refused here, so "VARCHAR()" is not taken as a size and keeps its whole
    // text as name.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isDeclaredTypeName(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u' ';
    });
}

} // namespace

DeclaredType DeclaredType::of(const QString& sqlType)
{
    const QStringView whole = QStringView(sqlType).trimmed();
    const qsizetype open = whole.indexOf(u'(');
    const QStringView name = open < 0 ? whole : whole.first(open).trimmed();
    if (isDeclaredTypeName(name) && open < 0)
        return {name.toString().toUpper(), 0};
    // "(length)" or "(length, scale)" closing the declaration.
    if (isDeclaredTypeName(name) && whole.endsWith(u')')) {
        // For "NUMERIC(10, 2)" the bracket is at 7 and the text is 14 long, so the 5 characters
        // "10, 2" are taken. The scale must be digits too, but is then dropped.
        const QStringView inside = whole.sliced(open + 1, whole.size() - open - 2);
        const qsizetype comma = inside.indexOf(u',');
        const QStringView length = (comma < 0 ? inside : inside.first(comma)).trimmed();
        if (isDeclaredTypeDigits(length) && (comma < 0 || isDeclaredTypeDigits(inside.sliced(comma + 1).trimmed())))
            return {name.toString().toUpper(), length.toInt()};
    }
    return {whole.toString().toUpper(), 0};
}

} // namespace db
