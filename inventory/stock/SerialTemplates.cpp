/*
 * Checks, steps and orders serials as plain text, with no state kept between calls. Stepping works
 * like an odometer: a resolved template yields an ordered list of positions, the first is raised
 * and carries run along the list. Ordering puts the letters ahead of the digits, which matches
 * stepping under templates that raise digits before letters, and the overlap test rests on that
 * order.
 */
#include "inventory/stock/SerialTemplates.h"

#include <QList>

namespace inv {

namespace {
bool isUpperLetter(QChar c) {
    return c >= 'A' && c <= 'Z';
}
bool isDigit(QChar c) {
    return c >= '0' && c <= '9';
}
bool isFreeTemplate(const QString& t) {
    return t == QLatin1String("######") || t == QLatin1String("#######");
}

QString keyOf(const QString& serial) {
    QString letters, digits;
    for (QChar c : serial) {
        if (isUpperLetter(c))
            letters += c;
        else if (isDigit(c))
            digits += c;
    }
    return letters + digits;
}
} // namespace

bool ValidateSerial(const QString& serial, const QString& b, const QString& e) {
    if (serial.contains('O') && b != QLatin1String("#######")) return false;
    if (serial.contains(' ')) return false;
    // The begin template bounds the length from above and the end template from below, so b[i] in
    // the loop is in range for every i.
    if (b.size() < serial.size() || serial.size() < e.size()) return false;
    if (isFreeTemplate(b) || serial.isEmpty()) return true;
    for (int i = 0; i < serial.size(); ++i) {
        const QChar t = b[i];
        const QChar s = serial[i];
        if (isUpperLetter(t)) {
            // Past the end template's length the range shrinks to the begin template's own letter.
            const QChar last = i < e.size() ? e[i] : t;
            if (s < t || s > last) return false;
        } else if (t == '9') {
            if (!isDigit(s)) return false;
        } else if (t == 'a') {
            if (!isUpperLetter(s)) return false;
        } else if (t >= '0' && t <= '8') {
            if (s != t) return false;
        }
    }
    return true;
}

QString ResolveTemplate(const QString& serial, const QString& tmpl) {
    QString out = tmpl;
    for (int i = 0; i < out.size(); ++i)
        if (out[i] == 'x') out[i] = (i < serial.size() && isDigit(serial[i])) ? QChar('9') : QChar('a');
    return out;
}

QString IncrementSerial(const QString& serial, const QString& tmpl, int steps) {
    QString work = serial;
    QString t = tmpl;
    if (isFreeTemplate(t))
        for (int i = 0; i < serial.size() && i < t.size(); ++i)
            if (isUpperLetter(serial[i])) t[i] = serial[i];
    QList<int> positions;
    // Three passes, right to left in each: under "999aaa" the positions are 2, 1, 0, 5, 4, 3.
    for (QChar kind : {QChar('9'), QChar('a'), QChar('#')})
        for (int i = std::min(t.size(), work.size()) - 1; i >= 0 && positions.size() < 20; --i)
            if (t[i] == kind) positions << i;
    for (int step = 0; step < steps; ++step) {
        if (positions.isEmpty())
            throw ESerialStep(
                QStringLiteral("The serial %1 cannot be stepped under the template %2.").arg(serial, tmpl));
        work[positions[0]] = QChar(work[positions[0]].unicode() + 1);
        // A raised "9" is ":" and a raised "Z" is "[", the next character codes, and these mark a
        // carry. Under "999aaa", "999ABN" wraps its three digits, N becomes O and then P:
        // "000ABP".
        for (int k = 0;; ++k) {
            QChar& c = work[positions[k]];
            if (c == ':')
                c = '0';
            else if (c == '[')
                c = 'A';
            else
                break;
            if (k + 1 >= positions.size())
                throw ESerialStep(
                    QStringLiteral("The serial %1 cannot be stepped %2 times under the template %3.")
                        .arg(serial)
                        .arg(steps)
                        .arg(tmpl));
            QChar& next = work[positions[k + 1]];
            next = QChar(next.unicode() + 1);
            if (next == 'O') next = 'P';
        }
    }
    return work;
}

void NextSerial(QString& serial, const QString& tmpl, int steps) {
    serial = IncrementSerial(serial, ResolveTemplate(serial, tmpl).left(20), steps);
}

// For instance "999AAA" has the key "AAA999" and sorts before "000AAB" with the key "AAB000".
int CompareSerials(const QString& a, const QString& b) {
    const int r = keyOf(a).compare(keyOf(b), Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool ParseBatchCount(const QString& text, int& count) {
    // Five digits at most keep toInt within range; `count` is set only on success, so "70000"
    // leaves it alone.
    if (text.isEmpty() || text.size() > 5) return false;
    for (QChar c : text)
        if (!isDigit(c)) return false;
    const int n = text.toInt();
    if (n > 65535) return false;
    count = n;
    return true;
}

bool RangesOverlap(const QString& low, const QString& high, const QString& l, const QString& h) {
    const auto within = [&](const QString& s) {
        return CompareSerials(s, l) >= 0 && CompareSerials(s, h) <= 0;
    };
    // The last test catches a range that encloses the batch, where neither of its ends lies
    // inside.
    return within(low) || within(high) || (CompareSerials(low, l) < 0 && CompareSerials(high, h) > 0);
}

} // namespace inv
