#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class ImportTable;

// A run of the importer that cannot go on: the definition file or the deal
// file could not be read. The text is the one logged in ImpError.log.
class EQelImportError : public std::runtime_error {
public:
    explicit EQelImportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The definition-file driven deal importer. Each line of the definition file
// describes one column of the deal file: token DataTypeCol holds its data type
// (first character), token FieldNameCol the table field that receives it. Each
// record of the deal file becomes one new row of Table; handlers may rewrite a
// value as it is read and fix the whole row up before it is posted. Problems
// with single records go to ImpError.log beside the deal file.
class TQelImport {
public:
    // value and field name may be replaced by the handler.
    using TOnChangeFieldValue = std::function<void(QString& value, QString& fieldName, QChar dataType)>;
    // Setting cancel discards the row instead of posting it.
    using TOnBeforePost = std::function<void(ImportTable& table, bool& cancel)>;
    using TOnNewRecord = std::function<void(ImportTable& table)>;
    using TOnProgress = std::function<void(int percent)>;

    static constexpr int kRecordBufferSize = 8192;
    static constexpr char kLogFileName[] = "ImpError.log";

    QString ImportFileName;
    QString DataDefFilename;
    ImportTable* Table = nullptr; // referenced, not owned
    bool Encrypted = false;
    char FieldDelimiter = ',';
    char RecordDelimiter = '\n';
    bool FieldsQuoted = false;
    bool CryptKeyUpper = true;
    bool Line1FieldNames = false;
    int FieldNameCol = 3;
    int DataTypeCol = 2;
    TOnChangeFieldValue OnChangeFieldValue;
    TOnBeforePost OnBeforePost;
    TOnProgress OnProgress;
    TOnNewRecord OnNewRecord;

    // Runs one import. True when every record of the deal file was read;
    // False when the table cannot be opened or a record raised an error.
    // A definition file or deal file that cannot be read raises
    // EQelImportError after logging it.
    bool Execute();

    // The n-th token (from 1) of `line` split at `delimiter`, no quoting;
    // empty when the line has fewer tokens.
    static QString GetField(const QString& line, int n, QChar delimiter);

    // Appends one line to ImpError.log in the deal file's folder. Failures of
    // the log itself are ignored.
    void LogError(const QString& message) const;

    // The text of a record's field: UTF-8 when the bytes are valid UTF-8,
    // else one character per byte (the dealer systems' 8-bit text).
    static QString DecodeText(QByteArrayView bytes);

private:
    void CheckFiles();
    bool OpenFiles();
    void CloseFiles();
    bool ImportStream();
    void ImportRecord(const QByteArray& text);
    void SetFieldValue(QString value, const QString& fieldName, QChar dataType);

    QStringList defLines_;
    bool defOpen_ = false;
    QByteArray stream_;
    bool streamLoaded_ = false;
    bool tableWasOpen_ = false;
    bool isRey_ = false;
    bool isAdp_ = false;
    int recordNumber_ = 0; // of the record being read, from 1
};

// Reads the lines of a text file the way the dealer systems' files are read:
// lines end at carriage return, line feed or both. False when the file cannot
// be opened.
bool ReadTextLines(const QString& path, QList<QByteArray>* lines, qsizetype maxLines = -1);
