/*
 * Feeds randomly damaged host messages to the decoder and checks that it neither throws nor writes
 * where it should not. Each round damages one of five fixture messages, builds a row with the
 * fields of a randomly chosen kind plus one foreign field, and parses the text into it. The row
 * notes each field written, so the checks can compare those names with the allowed ones and each
 * stored value with the text it came from.
 */
#include "host/exchange/TParse.h"
#include "tests/support/HostTestRows.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// A row that records every write, to prove the decoder writes only fields of
// the kind's table (and never the password).
class WatchedRow : public host::MemoryRow {
public:
    using MemoryRow::MemoryRow;
    // Names are stored in upper case because the test's allowed set is too, so the comparison
    // ignores case.
    void setFieldText(const QString& name, const QString& text) override {
        written.insert(name.toUpper());
        MemoryRow::setFieldText(name, text);
    }
    QSet<QString> written;
};

QString mutate(QString text, std::mt19937& rng) {
    static const QString alphabet = QStringLiteral("^$%AZ09 \t\r\n\x01~");
    const int edits = 1 + int(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        // Earlier edits can leave the text empty, and a remainder by size zero would be undefined,
        // so position 0 is used then.
        const int pos = text.isEmpty() ? 0 : int(rng() % text.size());
        switch (rng() % 6) {
        case 0: // insert a character
            text.insert(pos, alphabet.at(int(rng() % alphabet.size())));
            break;
        case 1: // delete a run
            text.remove(pos, 1 + int(rng() % 5));
            break;
        case 2: // replace a character
            if (!text.isEmpty())
                text[pos] = alphabet.at(int(rng() % alphabet.size()));
            break;
        case 3: // repeat a run of markers
            text.insert(pos, QString(1 + int(rng() % 40), rng() % 2 ? u'^' : u'$'));
            break;
        case 4: // cut the end
            text.truncate(pos);
            break;
        default: // a long value
            text.insert(pos, QString(int(rng() % 3000), u'X'));
            break;
        }
    }
    return text;
}

} // namespace

TEST(DecoderProperty, MutatedRepliesStayInsideTheRow) {
    const QStringList seeds{host_testing::fixture("kind0_reply.txt"), host_testing::fixture("kind1_reply.txt"),
                            host_testing::fixture("kind3_reply.txt"), host_testing::fixture("kind2_request.txt"),
                            host_testing::fixture("kind5_request.txt")};
    std::mt19937 rng(20261213);
    for (int round = 0; round < 3000; ++round) {
        // The kind is drawn independently of the seed message, so a reply is often read with the
        // field table of another kind.
        const quint8 kind = quint8(rng() % 7); // 6: an unknown kind
        const QString reply = mutate(seeds.at(int(rng() % seeds.size())), rng);
        WatchedRow row;
        QSet<QString> allowed;
        for (const THostField& f : TParse::FieldTable(kind)) {
            row.addField(f.name, host_testing::memoFields().contains(f.name, Qt::CaseInsensitive));
            // The password field exists in the row but not in the allowed set, so a write to it
            // fails the test.
            if (!TParse::IsPasswordField(f.name))
                allowed.insert(f.name.toUpper());
        }
        row.addField("Outside");
        row.setFieldText("Outside", "SENTINEL");
        // Filling in the sentinel went through the watched setter and was recorded, so the record
        // is emptied before the decoder runs.
        row.written.clear();
        ASSERT_NO_THROW(TParse::ParseMessage(row, reply, kind)) << reply.toStdString();
        EXPECT_EQ(row.value("Outside"), "SENTINEL");
        for (const QString& name : row.written)
            ASSERT_TRUE(allowed.contains(name)) << name.toStdString() << " written from " << reply.toStdString();
        // Every stored value is a piece of the reply.
        for (const QString& name : row.written)
            ASSERT_TRUE(reply.contains(row.value(name))) << name.toStdString();
    }
}
