#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace db {
class Table;
}

// The importer of deal files in XML mode. For one deal file it descrambles a
// working copy when asked, cleans it, turns it into XML through the mapping
// file (DealXmlTranslator) or takes it as XML, transforms that with the
// style sheet, and stages one row in the staging table for every REGT element.
// After the run's last file it collects the staged deals or opens the
// imported-deals dialog.
//
// The dealer's file itself is never written over: descrambling and cleaning
// work on "<name>.prep" in the import folder, which the translator reads (and
// the caller deletes afterwards) or which becomes "<base>.xml" when there is no
// mapping file. The intermediate files "<base>.xml" and "<base>XSLT.xml" are
// gone after each file. With XML logging on, the "Logging" folder of the
// import folder keeps the prepared file, "<base>.xml" and "<base>XSLT.xml"
// (owner-only: they hold descrambled personal data).
//
// Every XML document (deal file, intermediate file, style sheet) is read
// without network access, without loading a DTD and without substituting
// entities; the style sheet may neither write files, make folders nor use the
// network (exsl:document is refused), and it reads files (document(),
// xsl:include, xsl:import) only below its own folder: a dealer's style sheet
// cannot carry other files of the station into the staged deals.
//
// Errors go to ImpError.log beside the deal file, one line each:
// "<file name> <date and time> <message>".
class TXMLImport {
public:
    using ChangeFieldValue = std::function<void(QString& value, QString& fieldName, QChar dataType)>;
    using BeforePost = std::function<void(db::Table& table, bool& cancel)>;
    using NewRecord = std::function<void(db::Table& table)>;
    // Shows the imported-deals dialog modally over `rows` (one comma text of
    // "Name=Value" pairs per staged deal, see BuildDialogRows).
    using DialogRunner =
        std::function<void(TXMLImport& importer, QStringList& rows, const QStringList& columns)>;

    static constexpr const char* LogFileName = "ImpError.log";
    static constexpr const char* LoggingFolder = "Logging";
    static constexpr const char* NotFoundText = "Import file not found: ";
    static constexpr const char* OpenFailedText = "Unable to open import file: ";
    static constexpr const char* TableFailedText = "Unable to open destination table: ";
    static constexpr const char* ScannerText = "XML Scanner could not initialized ";
    static constexpr const char* TranslateErrorText = "Error translating";
    static constexpr const char* UnhandledDateText =
        "Unhandled date type, please add to dmhost convertToDateTime";

    TXMLImport();
    ~TXMLImport();
    TXMLImport(const TXMLImport&) = delete;
    TXMLImport& operator=(const TXMLImport&) = delete;

    // ---- properties --------------------------------------------------------
    QString ImportFileName;
    db::Table* Table = nullptr; // the staging table (not owned)
    bool Encrypted = false;
    QChar FieldDelimiter = QLatin1Char(',');
    QChar RecordDelimiter = QLatin1Char('\n');
    bool FieldsQuoted = false;
    bool CryptKeyUpper = true;
    std::function<void()> ProgressToMinimum;
    ChangeFieldValue OnChangeFieldValue;
    BeforePost OnBeforePost;
    NewRecord OnNewRecord;
    bool ClearLoggingDir = false;
    int NoOfFiles = 0;
    QString SelectedControls;

    // Set by the driver, read by the dialog.
    QStringList* ImportedControls = nullptr;
    QStringList DealTypeList; // "description|code"
    QString DefaultDealType;
    DialogRunner RunDialog;

    // ---- the run -------------------------------------------------------------
    // Imports ImportFileName; True when it was prepared, converted and scanned.
    // Throws (std::runtime_error) when the transformed file is missing or the
    // Logging folder cannot be made; the file then failed.
    bool Execute();
    // The end-of-run steps (run by Execute after the NoOfFiles-th file).
    void ShowImportDialog();
    void CollectControls();
    // True once an end-of-run step ran in this run.
    bool EndOfRunDone() const { return endOfRunDone_; }
    // Deletes the staged deal `control`; false (and why, when asked) when the
    // table refused it.
    bool DeleteStaged(const QString& control, QString* failure = nullptr);
    // One line per staged row: "\"Name=Value\"," for each column (the value
    // empty for a column named TEMP), ended by a carriage return. A double
    // quote inside a value is doubled.
    QStringList BuildDialogRows(const QStringList& columns);
    // The values of a dialog row, in column order.
    static QStringList RowValues(const QString& row);

    // ---- steps (public for the tests) ----------------------------------------
    void CheckFiles();
    bool OpenFiles();
    bool PrepareImportFile();
    QString BlankQuotedDelimiters(const QString& line) const;
    bool ConvertToXml();
    void TranslateWithLte();
    void RenameToXml();
    void ApplyXslt();
    void ScanXmlFile();
    void ImportXmlRecord();
    void SetFieldValue(QString value, QString name, QChar dataType);
    static QString OdometerValue(const QString& name, const QString& value);
    static QString ConvertDate(const QString& text, const QString& format);
    // Start of a file (empty name), or a copy of `name` from the import folder.
    void KeepLogCopy(const QString& name = QString(), bool copy = false);

    // Transforms `xml` with the style sheet file under the safety rules above;
    // empty with `error` set when the transform failed.
    static QByteArray Transform(const QByteArray& xml, const QString& xsltPath, QString* error = nullptr);
    // Appends a line to ImpError.log beside the deal file.
    void LogError(const QString& message) const;

    QString ImportDir() const;
    QString LogDir() const { return ImportDir() + QLatin1String(LoggingFolder); }
    QString PreparedPath() const;
    QString BaseName() const;

private:
    void SetValue(const QString& name, const QString& value);
    QString RowControl() const;

    QByteArray data_;
    QList<std::pair<QString, QString>> values_;
    bool isRey_ = false;
    bool isAdpXml_ = false;
    int filesDone_ = 0;
    bool tableWasOpen_ = false;
    bool endOfRunDone_ = false;
    QString xmlFile_;
    QString xsltFile_;
};
