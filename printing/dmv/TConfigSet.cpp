/*
 * Reads the two shipped lists, and loads and saves the print configurations, as comma-separated
 * lines without real quoting. Both list classes load through ReadListFile, while
 * TConfigSet::LoadFromFile walks a counted layout in which a line's meaning depends on the counts
 * before it. ToBytes writes that same layout, so a change to one needs the matching change to the
 * other. Damaged fields are mended and noted; a bad count ends the load with what was read so far.
 */
#include "printing/dmv/TConfigSet.h"

#include "platform/IoError.h"
#include "printing/dmv/TCSVReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace {

QStringList fileLines(const QByteArray& bytes) {
    QStringList lines = TCSVReader::DecodeText(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// Quotes go before the fields are split, so a comma inside quotes still separates: "A,B" gives the
// two fields A and B.
QString withoutQuotes(QString text) { return text.remove(QLatin1Char('"')); }

} // namespace

bool ReadListFile(const QString& path, TListFileLines& out) {
    out = TListFileLines();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    out.FileTime = QFileInfo(file).lastModified();
    const QStringList lines = fileLines(file.readAll());
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (i == 0) {
            out.Columns = withoutQuotes(line).split(QLatin1Char(','));
            continue;
        }
        if (line.isEmpty() || line == QLatin1String(",,") || line.startsWith(QLatin1String("//")))
            continue;
        const QStringList fields = withoutQuotes(line).split(QLatin1Char(','));
        out.Items.emplace_back(fields.value(0), fields.value(1));
    }
    return true;
}

// The list takes over whatever ReadListFile returned, so a missing file leaves it empty with a
// null FileTime. Codes are cut to 2 characters and descriptions to 30, the same limits
// TConfigSet::LoadFromFile applies.
bool TDealTypeList::LoadFromFile(const QString& path) {
    Clear();
    TListFileLines lines;
    const bool read = ReadListFile(path, lines);
    FileTime = lines.FileTime;
    Columns = lines.Columns;
    for (const auto& [code, description] : lines.Items)
        Add(TDealType{code.left(2), description.left(30)});
    return read;
}

QStringList TDealTypeList::Captions() const {
    QStringList captions;
    for (int i = 0; i < Count(); ++i) {
        const TDealType& type = Items(i);
        const QString description = type.Description.trimmed();
        bool shared = false;
        // Trimming and case are ignored, so "Title Only" and "title only " count as shared. Blank
        // descriptions match each other too, but the caption tests for empty first and shows the
        // code.
        for (int j = 0; j < Count() && !shared; ++j)
            shared = j != i && Items(j).Description.trimmed().compare(description, Qt::CaseInsensitive) == 0;
        captions << (description.isEmpty() ? type.Code
                     : shared              ? QStringLiteral("%1 (%2)").arg(description, type.Code)
                                           : description);
    }
    return captions;
}

bool TReportList::LoadFromFile(const QString& path) {
    Clear();
    TListFileLines lines;
    const bool read = ReadListFile(path, lines);
    FileTime = lines.FileTime;
    Columns = lines.Columns;
    for (const auto& [formName, title] : lines.Items)
        Add(TReportItem{formName, title});
    return read;
}

// Print, Copies and Direct keep the struct's defaults. Printer and bin stay empty; once saved that
// way, the next TConfigSet::LoadFromFile puts the default printer and bin in their place.
TChoiceItem TChoiceItem::ForForm(int index, const TReportItem& form) {
    TChoiceItem choice;
    choice.Index = index;
    choice.Title = form.Title;
    choice.FormName = form.FormName;
    return choice;
}

// Without the self test, Clear would destroy the choices about to be copied. References to this
// list's old items end here.
void TChoiceList::Assign(const TChoiceList& other) {
    if (&other == this)
        return;
    Clear();
    for (int i = 0; i < other.Count(); ++i)
        Add(other.Items(i));
}

// An unreplaced comma in a bin name such as "Tray 1,Left" would push "Left" into the copies field
// on the next load. Line breaks are replaced too, since they would shift every line after them.
QString ConfigFieldText(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return result;
}

void TConfigSet::LoadFromFile(const QString& path, const QString& defaultPrinter, const QString& defaultBin,
                              const NoteSink& notes) {
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::IoError(QStringLiteral("Unable to read ") + path);
    const QStringList lines = fileLines(file.readAll());
    const QString fileName = QFileInfo(path).fileName();
    int next = 0; // index of the next line to read
    auto note = [&](int lineIndex, const QString& what) {
        if (notes)
            notes(QStringLiteral("%1(%2): %3").arg(fileName).arg(lineIndex + 1).arg(what));
    };
    // The position moves on only after a valid count, so the note names the offending line.
    auto readCount = [&](int& count) {
        if (next >= lines.size())
            return false;
        bool ok = false;
        count = lines[next].trimmed().toInt(&ok);
        if (!ok || count < 0) {
            note(next, QStringLiteral("\"%1\" is no count; the rest of the file is not read").arg(lines[next]));
            return false;
        }
        ++next;
        return true;
    };

    int configCount = 0;
    if (!readCount(configCount))
        return;
    for (int c = 0; c < configCount; ++c) {
        if (next >= lines.size()) {
            note(next, QStringLiteral("the file ends before configuration %1").arg(c + 1));
            return;
        }
        TConfig config;
        const QString dealLine = lines[next++];
        const int comma = dealLine.indexOf(QLatin1Char(','));
        config.DealType.Code = (comma < 0 ? dealLine : dealLine.left(comma)).left(2);
        config.DealType.Description = comma < 0 ? QString() : dealLine.mid(comma + 1).left(30);
        int choiceCount = 0;
        // Without a valid count there is no telling where the next configuration starts, so this
        // one is kept without choices and the load ends.
        if (!readCount(choiceCount)) {
            Add(std::move(config));
            return;
        }
        for (int k = 0; k < choiceCount; ++k) {
            if (next >= lines.size()) {
                note(next, QStringLiteral("the file ends before choice %1 of %2").arg(k + 1).arg(config.DealType.Code));
                break;
            }
            const int lineIndex = next++;
            const QStringList f = withoutQuotes(lines[lineIndex]).split(QLatin1Char(','));
            TChoiceItem choice;
            bool ok = false;
            // Position decides: lines numbered 0, 1, 5 load as 0, 1, 2, with a note for the third.
            const int index = f.value(0).trimmed().toInt(&ok);
            if (!ok || index != k)
                note(lineIndex, QStringLiteral("index \"%1\" replaced by %2").arg(f.value(0)).arg(k));
            choice.Index = k;
            // Only an exact "1" means on. A missing field means off, also for Direct below,
            // although the struct's default there is true.
            choice.Print = f.value(1) == QLatin1String("1");
            choice.Title = f.value(2);
            choice.FormName = f.value(3);
            choice.PrinterName = f.value(4).trimmed().isEmpty() ? defaultPrinter : f.value(4);
            choice.PaperBin = f.value(5).trimmed().isEmpty() ? defaultBin : f.value(5);
            const int copies = f.value(6).trimmed().toInt(&ok);
            // 0 becomes 1, 25 becomes 10 and "x" becomes 1; the test below notes each of these.
            choice.Copies = ok ? std::clamp(copies, kMinCopies, kMaxCopies) : 1;
            if (!ok || copies != choice.Copies)
                note(lineIndex, QStringLiteral("copies \"%1\" replaced by %2").arg(f.value(6)).arg(choice.Copies));
            choice.Direct = f.value(7) == QLatin1String("1");
            config.Choices.Add(std::move(choice));
        }
        Add(std::move(config));
    }
}

// Counts are written before their items because the loader relies on them. A deal type without a
// description gets no comma, which the loader reads back as an empty description.
QByteArray TConfigSet::ToBytes() const {
    QString text;
    const QString eol = QStringLiteral("\r\n");
    text += QString::number(Count()) + eol;
    for (int c = 0; c < Count(); ++c) {
        const TConfig& config = Items(c);
        text += ConfigFieldText(config.DealType.Code);
        if (!config.DealType.Description.isEmpty())
            text += QLatin1Char(',') + ConfigFieldText(config.DealType.Description);
        text += eol;
        text += QString::number(config.Choices.Count()) + eol;
        for (int k = 0; k < config.Choices.Count(); ++k) {
            const TChoiceItem& choice = config.Choices.Items(k);
            const QStringList fields{QString::number(choice.Index),
                                     choice.Print ? QStringLiteral("1") : QStringLiteral("0"),
                                     ConfigFieldText(choice.Title),
                                     ConfigFieldText(choice.FormName),
                                     ConfigFieldText(choice.PrinterName),
                                     ConfigFieldText(choice.PaperBin),
                                     QString::number(choice.Copies),
                                     choice.Direct ? QStringLiteral("1") : QStringLiteral("0")};
            text += fields.join(QLatin1Char(',')) + eol;
        }
    }
    return text.toUtf8();
}

// If opening, writing or committing fails, QSaveFile drops its temporary file and the old file
// stays as it was.
void TConfigSet::SaveToFile(const QString& path) const {
    QSaveFile file(path);
    const QByteArray bytes = ToBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw plat::IoError(QStringLiteral("Unable to write to ") + path);
}
