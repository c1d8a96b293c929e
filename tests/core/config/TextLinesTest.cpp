/*
 * Takes text files through a full round trip: the bytes of each case go to a temporary file, are
 * read into lines and a TextForm, and are written back with that same form. The form carries the
 * encoding, the mark flag and the CR LF flag, so the writer can reproduce what the reader met. All
 * cases share one path, each replacing the file of the case before.
 */
#include "core/config/TextLines.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The "<missing>" answer keeps a file that cannot be opened apart from an empty one in a failed
// comparison.
QByteArray readAllBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using Enc = TextForm::Encoding;

} // namespace

// Each file is decoded by the one rule, and written back byte for byte.
TEST(TextLines, DecodesByTheOneRuleAndWritesBackInTheSameForm) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList lines;
        TextForm form;
    };
    const QString obrien = QStringLiteral("O\u2019BRIEN");
    const QString munoz = QStringLiteral("MU\u00D1OZ");
    // "\x99" and "BRIEN" are separate literals because a hex escape would take the B as another
    // digit. In the case that starts like a mark, D1 before the line end is not valid UTF-8, so
    // the whole file falls to Latin-1 and EF BB BF become three characters of text.
    const Case cases[] = {
        {"ASCII, CR LF", "A,1\r\nB,2\r\n", {"A,1", "B,2"}, {Enc::Utf8, false, true}},
        {"ASCII, LF, no final end", "A,1\nB,2", {"A,1", "B,2"}, {Enc::Utf8, false, false}},
        {"UTF-8", "O\xE2\x80\x99" "BRIEN\r\nMU\xC3\x91OZ\r\n", {obrien, munoz}, {Enc::Utf8, false, true}},
        {"UTF-8 with mark", "\xEF\xBB\xBF" "MU\xC3\x91OZ\n", {munoz}, {Enc::Utf8, true, false}},
        {"Latin-1 from an older version", "MU\xD1OZ\r\nCAF\xC9\r\n", {munoz, QStringLiteral("CAF\u00C9")},
         {Enc::Latin1, false, true}},
        {"Latin-1 that starts like a mark", "\xEF\xBB\xBF\xD1\n", {QStringLiteral("\u00EF\u00BB\u00BF\u00D1")},
         {Enc::Latin1, false, false}},
        {"empty lines kept, one final end", "A\r\n\r\nB\r\n", {"A", "", "B"}, {Enc::Utf8, false, true}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("file.txt");
        {
            // The inner scope closes the file, so its bytes are on disk before Read opens the
            // path.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        QStringList lines;
        TextForm form;
        ASSERT_TRUE(TextLines::Read(path, lines, &form));
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(form, c.form);
        QString error;
        ASSERT_TRUE(TextLines::Write(path, lines, form, &error)) << error.toStdString();
        // A file without a final line end gets one; otherwise the bytes are the same.
        QByteArray expected = c.bytes;
        if (!expected.endsWith('\n'))
            expected += form.crlf ? "\r\n" : "\n";
        EXPECT_EQ(readAllBytes(path), expected);
    }
    // A Latin-1 file given a character beyond Latin-1 becomes UTF-8 rather than lose it.
    EXPECT_EQ(TextLines::Encode({obrien}, {Enc::Latin1, false, true}), QByteArray("O\xE2\x80\x99" "BRIEN\r\n"));
    QStringList none;
    EXPECT_FALSE(TextLines::Read(dir.filePath("missing.txt"), none));
}
