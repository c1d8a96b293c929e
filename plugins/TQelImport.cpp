/*
 * Reads a deal file record by record and stores its fields in a destination table, guided by a
 * definition file whose lines describe the fields by position. Execute opens everything, runs
 * ImportStream and closes again, also when an exception passes through. ImportStream cuts the
 * loaded bytes into records, and ImportRecord cuts each record into fields that reach the table
 * through SetFieldValue. Callbacks can step in at a new row, at each field and before the post.
 * Errors go to a log beside the deal file; a bad field or a failed post does not stop the import.
 */
#include "plugins/TQelImport.h"

#include "plugins/DealDescrambler.h"
#include "plugins/ImportTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The log's date and time: the system's short date and long time, without a
// time-zone name.
QString logTimeStamp() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    // Cuts the zone letters out of the pattern: "HH:mm:ss t" becomes "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt{1,4}\\b"));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(zone);
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), timeFormat.trimmed());
}

// The cast keeps bytes from 0x80 up from counting as negative where char is signed.
bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

} // namespace

// CR, LF and CR LF each end a line, and a last line without an ending still counts. A negative
// maxLines reads the whole file. An empty file gives true and no lines; when the file cannot be
// opened, `lines` is left untouched.
bool ReadTextLines(const QString& path, QList<QByteArray>* lines, qsizetype maxLines) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    lines->clear();
    QByteArray current;
    bool lastWasCr = false;
    bool pending = false; // current holds an unterminated line
    while (maxLines < 0 || lines->size() < maxLines) {
        const QByteArray chunk = file.read(1 << 16);
        if (chunk.isEmpty())
            break;
        for (char c : chunk) {
            // The flag outlives the chunk, so a CR LF split between two reads is still one line
            // end.
            if (c == '\n' && lastWasCr) {
                lastWasCr = false;
                continue;
            }
            lastWasCr = c == '\r';
            if (c == '\r' || c == '\n') {
                lines->append(current);
                current.clear();
                pending = false;
                if (maxLines >= 0 && lines->size() >= maxLines)
                    return true;
            } else {
                current.append(c);
                pending = true;
            }
        }
    }
    if (pending && (maxLines < 0 || lines->size() < maxLines))
        lines->append(current);
    return true;
}

// Valid UTF-8 is read as such, other bytes as Latin-1: C3 A9 and a lone E9 both give é.
QString TQelImport::DecodeText(QByteArrayView bytes) {
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii || !bytes.isValidUtf8())
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(bytes);
}

// Counts from 1. An empty token and a missing one look alike: for "a,,c" both 2 and 4 give an
// empty text. Quotes have no meaning here.
QString TQelImport::GetField(const QString& line, int n, QChar delimiter) {
    if (n < 1)
        return {};
    int token = 1;
    qsizetype from = 0;
    while (token < n) {
        const qsizetype at = line.indexOf(delimiter, from);
        if (at < 0)
            return {};
        from = at + 1;
        ++token;
    }
    const qsizetype end = line.indexOf(delimiter, from);
    return end < 0 ? line.mid(from) : line.mid(from, end - from);
}

// Called from error paths, so it swallows its own failures; a log that cannot be opened loses the
// message.
void TQelImport::LogError(const QString& message) const {
    try {
        const QFileInfo deal(ImportFileName);
        const QDir folder = deal.absoluteDir();
        // An existing log under another spelling is appended to.
        const QStringList found =
            folder.entryList(QStringList{QString::fromLatin1(kLogFileName)}, QDir::Files | QDir::Hidden);
        const QString logName = found.isEmpty() ? QString::fromLatin1(kLogFileName) : found.first();
        QFile log(folder.filePath(logName));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        // One arg call with all three texts, so a "%1" inside a file name or message is not
        // replaced.
        const QString line =
            QStringLiteral("%1 %2 %3\r\n").arg(deal.fileName(), logTimeStamp(), message);
        log.write(line.toUtf8());
    } catch (...) {
    }
}

void TQelImport::CheckFiles() {
    if (!QFileInfo::exists(ImportFileName))
        LogError(QStringLiteral("Import file not found: ") + ImportFileName);
    if (!QFileInfo::exists(DataDefFilename))
        LogError(QStringLiteral("Data definition file not found:") + DataDefFilename);
}

// An unreadable file raises an error, while a table that fails to open gives false. Both ways are
// logged and drop what was loaded so far.
bool TQelImport::OpenFiles() {
    QList<QByteArray> lines;
    if (!ReadTextLines(DataDefFilename, &lines)) {
        const QString message = QStringLiteral("Unable to open definition file") + DataDefFilename;
        LogError(message);
        throw EQelImportError(message);
    }
    defLines_.clear();
    defLines_.reserve(lines.size());
    for (const QByteArray& line : lines)
        defLines_.append(DecodeText(line));
    defOpen_ = true;

    QFile deal(ImportFileName);
    if (ImportFileName.isEmpty() || !deal.open(QIODevice::ReadOnly)) {
        defLines_.clear();
        defOpen_ = false;
        const QString message = QStringLiteral("Unable to open import file: ") + ImportFileName;
        LogError(message);
        throw EQelImportError(message);
    }
    stream_ = deal.readAll();
    streamLoaded_ = true;
    deal.close();

    try {
        if (!Table)
            throw EQelImportError(QStringLiteral("No destination table"));
        // Remembered so that CloseFiles leaves a table open that the caller had opened.
        tableWasOpen_ = Table->isOpen();
        if (!tableWasOpen_)
            Table->open();
    } catch (const std::exception& e) {
        defLines_.clear();
        defOpen_ = false;
        stream_.clear();
        streamLoaded_ = false;
        LogError(QStringLiteral("Unable to open destination table: ") + (Table ? Table->name() : QString()));
        // The cause (a database another station holds locked, a missing
        // table) on its own line, so the clerk's support can act on it.
        LogError(errorText(e));
        return false;
    }
    return Table->isOpen();
}

void TQelImport::CloseFiles() {
    defLines_.clear();
    defOpen_ = false;
    stream_ = QByteArray();
    streamLoaded_ = false;
    if (Table && !tableWasOpen_ && Table->isOpen())
        Table->close();
}

bool TQelImport::Execute() {
    CheckFiles();
    if (!OpenFiles())
        return false;
    bool result = false;
    try {
        result = ImportStream();
    } catch (...) {
        CloseFiles();
        throw;
    }
    CloseFiles();
    return result;
}

bool TQelImport::ImportStream() {
    const QString ext = QFileInfo(ImportFileName).suffix().toUpper();
    isRey_ = ext == QLatin1String("REY");
    isAdp_ = ext == QLatin1String("ADP");
    if (Encrypted)
        DealDescrambler::apply(stream_, ImportFileName, CryptKeyUpper, true);

    const qsizetype size = stream_.size();
    qsizetype pos = isRey_ ? DealDescrambler::kReyHeadSize : 0;
    QByteArray buffer(kRecordBufferSize, '\0');
    bool result = true;
    recordNumber_ = 0;
    Table->beginBulk();
    try {
        while (pos < size) {
            // Zeros from here to the buffer's end are trimmed below, so a short last record
            // carries nothing over from the one before.
            buffer.fill('\0');
            const qsizetype count = std::min<qsizetype>(kRecordBufferSize, size - pos);
            std::copy_n(stream_.constData() + pos, count, buffer.data());
            const qsizetype at = buffer.indexOf(RecordDelimiter);
            // The delimiter counts as part of the record. Without one in the buffer, the whole
            // buffer is taken, which can carry `pos` past `size`; the progress figure is capped
            // for that reason.
            const qsizetype length = at >= 0 ? at + 1 : kRecordBufferSize;
            pos += length;

            qsizetype first = 0;
            qsizetype last = length; // exclusive
            // With CR as record delimiter, the LF of a CR LF starts the next record and is dropped
            // here.
            while (first < last && isBlankOrControl(buffer[first]))
                ++first;
            while (last > first && isBlankOrControl(buffer[last - 1]))
                --last;
            // Trailing control characters and field delimiters go, and the
            // blanks between them, so that a record of nothing else is skipped.
            while (last > first) {
                // With a comma as delimiter, "A,B,," shrinks to "A,B", so the empty fields at the
                // end never reach SetFieldValue.
                const unsigned char c = static_cast<unsigned char>(buffer[last - 1]);
                if (c <= 32 || c == static_cast<unsigned char>(FieldDelimiter))
                    --last;
                else
                    break;
            }
            if (last > first) {
                ImportRecord(QByteArray(buffer.constData() + first, last - first));
                if (OnProgress)
                    OnProgress(static_cast<int>(
                        std::nearbyint(static_cast<double>(std::min(pos, size)) / size * 100.0)));
            }
        }
    } catch (const std::exception& e) {
        // Drops the row in progress. A failure of cancel itself is swallowed so that the first
        // error still gets logged; the remaining records are not read.
        try {
            Table->cancel();
        } catch (...) {
        }
        LogError(errorText(e));
        result = false;
    }
    Table->endBulk();
    return result;
}

void TQelImport::ImportRecord(const QByteArray& text) {
    ++recordNumber_;
    // A quote opened and never closed would take the rest of the record into
    // one field and leave the deal almost empty: the record is not imported,
    // and the error log says which one it is.
    if (FieldsQuoted && text.count('"') % 2 != 0) {
        const QString begins = DecodeText(QByteArrayView(text).first(std::min<qsizetype>(text.size(), 40)));
        LogError(QStringLiteral("Record %1 was not imported: a quoted field in it is not closed. It begins: %2")
                     .arg(recordNumber_)
                     .arg(begins));
        return;
    }
    qsizetype defIndex = Line1FieldNames ? 1 : 0;
    Table->append();
    if (OnNewRecord)
        OnNewRecord(*Table);

    const qsizetype n = text.size();
    const char* t = text.constData();
    qsizetype start = 0;
    bool inQuotes = false;
    // For "a,b",c with quoting on, the opening quote moves `start` to 1 and the first comma is
    // skipped. The comma at 5 ends the field, the closing quote is cut off and a,b remains. The c
    // has no delimiter after it and is ended by being the last byte.
    for (qsizetype i = 0; i < n; ++i) {
        const char c = t[i];
        if (FieldsQuoted && c == '"') {
            inQuotes = !inQuotes;
            if (inQuotes)
                start = i + 1;
        }
        if (inQuotes)
            continue;
        const bool delimiter = c == FieldDelimiter || c == RecordDelimiter;
        if (!delimiter && i != n - 1)
            continue;
        qsizetype end = delimiter ? i : i + 1; // exclusive
        if (end < start)
            end = start;
        if (FieldsQuoted && end > start && t[end - 1] == '"')
            --end;
        // Fields beyond the last definition line get an empty name and type: the callback still
        // sees them, but they are not stored.
        const QString line = defIndex < defLines_.size() ? defLines_[defIndex] : QString();
        ++defIndex;
        const QString typeToken = GetField(line, DataTypeCol, QLatin1Char(','));
        const QChar dataType = typeToken.isEmpty() ? QChar(0) : typeToken.at(0);
        SetFieldValue(DecodeText(QByteArrayView(t + start, end - start)), GetField(line, FieldNameCol, QLatin1Char(',')),
                      dataType);
        start = i + 1;
    }

    bool cancel = false;
    if (OnBeforePost)
        OnBeforePost(*Table, cancel);
    if (cancel) {
        Table->cancel();
        return;
    }
    // A refused row is logged and dropped, and the next record follows. An exception from a
    // callback is not caught here and ends the import in ImportStream.
    try {
        Table->post();
    } catch (const std::exception& e) {
        LogError(errorText(e));
        Table->cancel();
    }
}

// The callback gets copies it may change, and it runs before the name test, so a column without a
// field name can still act through it. The test looks at the definition's name, not at the changed
// one.
void TQelImport::SetFieldValue(QString value, const QString& fieldName, QChar dataType) {
    QString name = fieldName;
    if (OnChangeFieldValue)
        OnChangeFieldValue(value, name, dataType);
    if (fieldName.isEmpty())
        return;
    try {
        Table->setFieldText(name, value);
    } catch (const std::exception& e) {
        LogError(errorText(e));
    }
}
