/*
 * Turns one deal file into rows of a staging table. Execute loads the file into memory,
 * descrambles and tidies it into a ".prep" working file, makes XML of that by a mapping or a plain
 * rename, runs the configured XSLT style sheet over it and posts a row for each REGT element of
 * the result. Each step reads the working file that the step before it wrote, so their order is
 * fixed, and Execute's cleanup removes these files on success, failure and exception alike.
 * Transform limits what a running style sheet may read through a thread-local folder. After the
 * last expected file the staged rows go to a dialog or one column of them is collected.
 */
#include "dealer/import/TXMLImport.h"

#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "dealer/import/DealXmlTranslator.h"
#include "platform/Clock.h"
#include "platform/OnDemandLibrary.h"
#include "platform/RuntimeLibraries.h"
#include "platform/UiServices.h"
#include "platform/XmlLibrary.h"
#include "platform/db/Table.h"
#include "plugins/DealDescrambler.h"
#include "plugins/TQelImport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <libexslt/exslt.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <mutex>
#include <stdexcept>

namespace {

// The style-sheet libraries' functions, loaded at the first XML deal import
// rather than at every start (plat::OnDemandLibrary).
struct XsltLibrary {
    // Each pointer takes its type from the library's own header, so the compiler checks calls
    // through this table against the declared signatures.
    decltype(&::xsltApplyStylesheetUser) xsltApplyStylesheetUser;
    decltype(&::xsltFreeSecurityPrefs) xsltFreeSecurityPrefs;
    decltype(&::xsltFreeStylesheet) xsltFreeStylesheet;
    decltype(&::xsltFreeTransformContext) xsltFreeTransformContext;
    decltype(&::xsltNewSecurityPrefs) xsltNewSecurityPrefs;
    decltype(&::xsltNewTransformContext) xsltNewTransformContext;
    decltype(&::xsltParseStylesheetDoc) xsltParseStylesheetDoc;
    decltype(&::xsltSaveResultToString) xsltSaveResultToString;
    decltype(&::xsltSecurityForbid) xsltSecurityForbid;
    decltype(&::xsltSetCtxtParseOptions) xsltSetCtxtParseOptions;
    decltype(&::xsltSetCtxtSecurityPrefs) xsltSetCtxtSecurityPrefs;
    decltype(&::xsltSetDefaultSecurityPrefs) xsltSetDefaultSecurityPrefs;
    decltype(&::xsltSetGenericErrorFunc) xsltSetGenericErrorFunc;
    decltype(&::xsltSetSecurityPrefs) xsltSetSecurityPrefs;
    decltype(&::exsltRegisterAll) exsltRegisterAll;
};

// Throws plat::LibraryMissing when a library or one of its functions is missing.
const XsltLibrary& xslt() {
    // A function-local static is filled once even when several threads arrive together. If the
    // lambda throws, the static stays unset and the next call tries again.
    static const XsltLibrary library = [] {
        const plat::OnDemandLibrary loaded(plat::runtime_library::Xslt, "XSLT");
        const plat::OnDemandLibrary extensions(plat::runtime_library::Exslt, "XSLT extensions");
        XsltLibrary functions{};
        loaded.bind(functions.xsltApplyStylesheetUser, "xsltApplyStylesheetUser");
        loaded.bind(functions.xsltFreeSecurityPrefs, "xsltFreeSecurityPrefs");
        loaded.bind(functions.xsltFreeStylesheet, "xsltFreeStylesheet");
        loaded.bind(functions.xsltFreeTransformContext, "xsltFreeTransformContext");
        loaded.bind(functions.xsltNewSecurityPrefs, "xsltNewSecurityPrefs");
        loaded.bind(functions.xsltNewTransformContext, "xsltNewTransformContext");
        loaded.bind(functions.xsltParseStylesheetDoc, "xsltParseStylesheetDoc");
        loaded.bind(functions.xsltSaveResultToString, "xsltSaveResultToString");
        loaded.bind(functions.xsltSecurityForbid, "xsltSecurityForbid");
        loaded.bind(functions.xsltSetCtxtParseOptions, "xsltSetCtxtParseOptions");
        loaded.bind(functions.xsltSetCtxtSecurityPrefs, "xsltSetCtxtSecurityPrefs");
        loaded.bind(functions.xsltSetDefaultSecurityPrefs, "xsltSetDefaultSecurityPrefs");
        loaded.bind(functions.xsltSetGenericErrorFunc, "xsltSetGenericErrorFunc");
        loaded.bind(functions.xsltSetSecurityPrefs, "xsltSetSecurityPrefs");
        extensions.bind(functions.exsltRegisterAll, "exsltRegisterAll");
        return functions;
    }();
    return library;
}

const plat::XmlLibrary& libxml() { return plat::xmlLibrary(); }

// The 31 characters removed from every value that is no odometer reading;
// text fields lose the apostrophe as well.
const QString kStripped = QStringLiteral("!@#$%^&*()[]{}\";:<>,.?`~-_+=|/\\");

// Letters, digits and white space stay. "$1,250" becomes "1250", and "O'Neil" becomes "ONeil" only
// when the apostrophe is to go as well.
QString stripped(QString value, bool apostrophe) {
    value.removeIf(
        [apostrophe](QChar c) { return kStripped.contains(c) || (apostrophe && c == QLatin1Char('\'')); });
    return value;
}

// An empty folder stays empty; adding a slash would turn "no folder" into the root of the file
// system.
QString withTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// Without an active company the translate, rename and transform steps return at once. xsltFile_
// then stays empty and ScanXmlFile throws, so the file fails there and not silently.
bool companyActive() {
    return ActiveCompany && ActiveCompany->CompanyId > 0;
}

QString logTimeStamp() {
    // With no AM/PM part in the format, Qt's hh counts hours from 00 to 23.
    const QDateTime now = plat::clock().now();
    return now.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
}

void noError(void*, const char*, ...) {}
void noStructuredError(void*, xmlErrorPtr) {}

// Neither entity substitution nor the loading of external DTDs is switched on here. Parse errors
// show up only in the return values, since their messages are turned off.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// The folder (canonical) that the style sheet being run on this thread may
// read below; empty outside a transform.
thread_local QString t_sheetFolder;

// Whether a file named by a URL or path that libxml2/libxslt is about to read
// lies below t_sheetFolder. The name is checked as given and percent-decoded
// (the loader may try either); each spelling that names an existing file
// must lie below the folder after links are resolved, and one must exist.
bool readableInSheetFolder(const char* urlOrPath) {
    // An empty folder means that no transform runs on this thread, so this check refuses.
    // confinedEntityLoader therefore tests for an empty folder itself before it calls here.
    if (t_sheetFolder.isEmpty() || !urlOrPath) return false;
    const QString raw = QString::fromUtf8(urlOrPath);
    QStringList spellings;
    if (raw.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        spellings << QUrl(raw).toLocalFile();
    else if (raw.contains(QLatin1String("://")))
        return false; // network
    else
        spellings << raw << QUrl::fromPercentEncoding(raw.toUtf8());
    bool found = false;
    for (const QString& spelling : spellings) {
        // The canonical path is empty for a file that does not exist, so that spelling is passed
        // over. For "a%20b.xml" both "a%20b.xml" and "a b.xml" are looked up, and those that exist
        // decide.
        const QString canonical = QFileInfo(spelling).canonicalFilePath();
        if (canonical.isEmpty()) continue;
        // The closing slash keeps a sibling folder out: without it "/data/xsl2/a.xml" would count
        // as lying below "/data/xsl".
        const QString below =
            t_sheetFolder.endsWith(QLatin1Char('/')) ? t_sheetFolder : t_sheetFolder + QLatin1Char('/');
        // One existing spelling outside the folder refuses the name, even if the other lies
        // inside, because the loader may open either of them.
        if (!canonical.startsWith(below)) return false;
        found = true;
    }
    return found;
}

// libxslt takes 1 as leave to read and 0 as a refusal.
int readFileCheck(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* path) {
    return readableInSheetFolder(path) ? 1 : 0;
}

// Every external load of libxml2 (documents of document(), included style
// sheets, entities, DTDs): never the network, and while a style sheet runs
// only files below its folder.
xmlParserInputPtr confinedEntityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    // With no transform running on this thread the folder test is skipped and only the ban on the
    // network holds. A null return tells libxml2 that the load failed.
    if (!t_sheetFolder.isEmpty() && !readableInSheetFolder(url)) return nullptr;
    return libxml().xmlNoNetExternalEntityLoader(url, id, ctxt);
}

// No file writes, no folders, no network, file reads only below the running
// style sheet's folder.
xsltSecurityPrefsPtr confinedPrefs() {
    // The caller owns the result. Transform frees its own set after each run, while the set made
    // in initXml stays in force as the default for the rest of the process.
    xsltSecurityPrefsPtr prefs = xslt().xsltNewSecurityPrefs();
    xslt().xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xslt().xsltSecurityForbid);
    xslt().xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xslt().xsltSecurityForbid);
    xslt().xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xslt().xsltSecurityForbid);
    xslt().xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xslt().xsltSecurityForbid);
    xslt().xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, readFileCheck);
    return prefs;
}

// Confines reads to the folder of `sheetPath` on this thread for its lifetime.
class SheetFolderScope {
public:
    explicit SheetFolderScope(const QString& sheetPath) {
        // The folder is resolved to its canonical form because readableInSheetFolder compares
        // canonical paths. With a link left in the folder name, files inside it would seem to lie
        // outside.
        t_sheetFolder = QFileInfo(QFileInfo(sheetPath).absolutePath()).canonicalFilePath();
    }
    // The folder is cleared, not set back to an earlier value, so two scopes must not overlap on
    // one thread: the end of the inner one would lift the limit of the outer one.
    ~SheetFolderScope() { t_sheetFolder.clear(); }
};

// Once per process: EXSLT registered, libxml2 and libxslt quiet on stderr,
// every external load through the confined loader, and the confined security
// preferences as the default (they rule the style sheet's includes).
void initXml() {
    static std::once_flag once;
    // If a library is missing, the exception leaves the once flag unset, so a later import tries
    // the whole set-up again. The entity loader set here serves the whole process, which is why it
    // tells transforms apart by the thread's folder.
    std::call_once(once, [] {
        libxml().xmlInitParser();
        xslt().exsltRegisterAll();
        libxml().xmlSetExternalEntityLoader(confinedEntityLoader);
        xslt().xsltSetGenericErrorFunc(nullptr, noError);
        libxml().xmlSetGenericErrorFunc(nullptr, noError);
        xslt().xsltSetDefaultSecurityPrefs(confinedPrefs());
    });
}

QString decodeText(const QByteArray& bytes) {
    // FF FE marks little-endian UTF-16 and FE FF big-endian. The two mark bytes are cut off before
    // decoding so that they do not end up in the text.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    return TQelImport::DecodeText(bytes);
}

void writeOwnerOnly(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("The file %1 cannot be written.").arg(path).toStdString());
    // The permissions are narrowed while the file is still empty, so the deal data is not written
    // into a file that others can read.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (out.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("The file %1 cannot be written.").arg(path).toStdString());
}

// Accepts both LF and CRLF ends: "a\r\nb\r\n" gives "a" and "b". Only the one empty piece after
// the last line end is dropped; blank lines inside the text stay, and empty text gives no lines.
QStringList textLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

} // namespace

// Lets the exception for a missing XSLT library pass, so an importer cannot be built without it.
TXMLImport::TXMLImport() {
    initXml();
}

TXMLImport::~TXMLImport() = default;

// Worked out anew at each call, and the working files' paths and the cleanup build on it. Settings
// and ImportFileName must therefore stay the same during a run, or the cleanup looks in the wrong
// place.
QString TXMLImport::ImportDir() const {
    const QString dir = Settings ? Settings->ImportDir() : QString();
    if (!dir.isEmpty()) return withTrailingSlash(dir);
    return withTrailingSlash(QFileInfo(ImportFileName).absolutePath());
}

QString TXMLImport::BaseName() const {
    // Only the last suffix goes: "deal.01.adp" gives "deal.01".
    return QFileInfo(ImportFileName).completeBaseName();
}

QString TXMLImport::PreparedPath() const {
    return ImportDir() + QFileInfo(ImportFileName).fileName() + QStringLiteral(".prep");
}

// The log lies beside the deal file, which need not be in ImportDir(). Handlers for other failures
// call this, so it lets no exception out and gives up when the log cannot be opened.
void TXMLImport::LogError(const QString& message) const {
    try {
        const QFileInfo deal(ImportFileName);
        QFile log(deal.absoluteDir().filePath(QString::fromLatin1(LogFileName)));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        // The arg() call with several strings replaces them in one pass, so a "%1" inside a file
        // name or message stays plain text.
        log.write(QStringLiteral("%1 %2 %3\r\n").arg(deal.fileName(), logTimeStamp(), message).toUtf8());
    } catch (...) {
    }
}

// Returns false when the table cannot be opened, the prepared file cannot be written or a working
// file cannot be deleted. Exceptions from the translation and the scan pass on to the caller,
// after the cleanup has run.
bool TXMLImport::Execute() {
    if (ProgressToMinimum) ProgressToMinimum();
    CheckFiles();
    if (!OpenFiles()) return false;
    bool ok = false;
    {
        // Always: the in-memory copy goes, the table returns to its state and
        // the working files leave the import folder.
        struct Cleanup {
            TXMLImport& self;
            bool wasOpen;
            // Runs during stack unwinding too, where a second exception would end the program, so
            // errors from closing the table are swallowed. Files that are already gone do no harm,
            // as the result of the removal is ignored.
            ~Cleanup() {
                self.data_.clear();
                if (!wasOpen && self.Table && self.Table->active()) {
                    try {
                        self.Table->close();
                    } catch (...) {
                    }
                }
                for (const QString& path : {self.PreparedPath(), self.xmlFile_, self.xsltFile_})
                    if (!path.isEmpty()) QFile::remove(path);
                // The paths are members, so they are emptied here; otherwise the next file, if its
                // steps returned early, would find those of this one.
                self.xmlFile_.clear();
                self.xsltFile_.clear();
            }
        } cleanup{*this, tableWasOpen_};
        KeepLogCopy();
        ok = PrepareImportFile() && ConvertToXml();
    }
    if (!ok) return false;
    // Only files that succeeded are counted, and the end-of-run step starts here when the count
    // equals NoOfFiles exactly. By now the cleanup has closed a table that this run opened, so
    // both branches open it again.
    ++filesDone_;
    if (NoOfFiles > 0 && filesDone_ == NoOfFiles) {
        if (Settings && Settings->ImportDialogSetting())
            ShowImportDialog();
        else
            CollectControls();
    }
    return true;
}

// A missing file is only logged. The run goes on to OpenFiles, which logs the failed open as well
// and leaves data_ empty.
void TXMLImport::CheckFiles() {
    if (!QFileInfo::exists(ImportFileName)) LogError(QString::fromLatin1(NotFoundText) + ImportFileName);
}

bool TXMLImport::OpenFiles() {
    data_.clear();
    QFile file(ImportFileName);
    if (file.open(QIODevice::ReadOnly))
        data_ = file.readAll();
    else
        LogError(QString::fromLatin1(OpenFailedText) + ImportFileName);
    // Noted before the table is opened, so that the cleanup closes only a table that this run
    // opened itself.
    tableWasOpen_ = Table && Table->active();
    try {
        // Thrown inside the try so that a missing table takes the same path as a failed open; the
        // log line then carries no table name.
        if (!Table) throw std::runtime_error("no table");
        if (!Table->active()) Table->open();
    } catch (const std::exception&) {
        data_.clear();
        LogError(QString::fromLatin1(TableFailedText) + (Table ? Table->tableName() : QString()));
        return false;
    }
    return true;
}

// Turns delimiters inside quotes into spaces, one for one, so the length stays. With a comma as
// field delimiter, "Smith,Jo",12 becomes "Smith Jo",12. A doubled quote flips the state twice and
// so changes nothing, and an unclosed quote lasts to the end of the line. With FieldsQuoted off
// the line comes back as it was.
QString TXMLImport::BlankQuotedDelimiters(const QString& line) const {
    QString out = line;
    bool inQuotes = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (FieldsQuoted && c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes && (c == FieldDelimiter || c == RecordDelimiter)) out[i] = QLatin1Char(' ');
    }
    return out;
}

bool TXMLImport::PrepareImportFile() {
    const QString mapping = Settings ? Settings->ImportXMLFile() : QString();
    const QString ext = QFileInfo(ImportFileName).suffix().toUpper();
    isRey_ = ext == QLatin1String("REY");
    isAdpXml_ = ext == QLatin1String("ADP") && !mapping.isEmpty();
    // Works on a copy, so data_ keeps the bytes as they were read.
    QByteArray bytes = data_;
    if (Encrypted) {
        // Must come before the head is cut off, since the descrambler still needs the key in it.
        DealDescrambler::apply(bytes, QFileInfo(ImportFileName).fileName(), CryptKeyUpper, isAdpXml_);
        // The head of a ".REY" file is the descrambler's key, no deal text.
        if (isRey_) bytes.remove(0, DealDescrambler::kReyHeadSize);
    }
    try {
        // With a mapping the content is delimited text and is rewritten as UTF-8 with CRLF ends.
        // Without one the bytes are kept exactly, because RenameToXml passes this same file on as
        // the XML.
        if (!mapping.isEmpty()) {
            QStringList lines = textLines(decodeText(bytes));
            for (QString& line : lines) {
                // The delimiters must be blanked before the quotes go; afterwards a comma inside a
                // value could not be told from one between fields.
                line = BlankQuotedDelimiters(line);
                line.remove(QLatin1Char('"'));
            }
            bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
            if (!lines.isEmpty()) bytes += "\r\n";
        }
        writeOwnerOnly(PreparedPath(), bytes);
        // If the log folder cannot be made, this throws and the file fails. The later log copies
        // catch that exception and carry on.
        KeepLogCopy(QFileInfo(PreparedPath()).fileName(), true);
    } catch (const std::exception& e) {
        LogError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TXMLImport::ConvertToXml() {
    const QString mapping = Settings ? Settings->ImportXMLFile() : QString();
    if (!mapping.isEmpty())
        TranslateWithLte();
    else
        RenameToXml();
    ApplyXslt();
    ScanXmlFile();
    bool ok = true;
    // Runs after the rows have been posted, so a false result from a file that cannot be deleted
    // does not mean that the table is unchanged.
    for (const QString& path : {xmlFile_, xsltFile_})
        if (!path.isEmpty() && QFileInfo::exists(path) && !QFile::remove(path)) ok = false;
    return ok;
}

void TXMLImport::TranslateWithLte() {
    if (!companyActive()) return;
    xmlFile_ = ImportDir() + BaseName() + QStringLiteral(".xml");
    // A mapping file that cannot be read fails the file.
    const DealXmlTranslator::Mapping mapping = DealXmlTranslator::LoadMapping(Settings->ImportXMLFile());
    QFile prepared(PreparedPath());
    QString text;
    if (prepared.open(QIODevice::ReadOnly)) text = decodeText(prepared.readAll());
    QByteArray xml;
    // When the translation fails, the user sees a message and an empty XML file is still written.
    // Transform finds no document in it, so no result file appears and ScanXmlFile throws, which
    // ends this deal file.
    try {
        xml = DealXmlTranslator::ToXml(text, mapping);
    } catch (const std::exception&) {
        plat::ui().showMessage(QString::fromLatin1(TranslateErrorText), plat::MsgIcon::None);
    }
    writeOwnerOnly(xmlFile_, xml);
    try {
        KeepLogCopy(QFileInfo(xmlFile_).fileName(), true);
    } catch (...) {
    }
}

void TXMLImport::RenameToXml() {
    if (!companyActive()) return;
    xmlFile_ = ImportDir() + BaseName() + QStringLiteral(".xml");
    // QFile::rename does not overwrite, so an XML file left from an earlier run has to go first.
    QFile::remove(xmlFile_);
    QFile::rename(PreparedPath(), xmlFile_);
}

// Returns empty bytes on failure, but a style sheet may also produce nothing, so the caller must
// look at `error` to tell the two apart. It may be null and is left untouched on success.
QByteArray TXMLImport::Transform(const QByteArray& xml, const QString& xsltPath, QString* error) {
    initXml();
    auto failed = [error](const QString& why) {
        if (error) *error = why;
        return QByteArray();
    };
    const SheetFolderScope confined(xsltPath);
    const QByteArray sheetPath = QFile::encodeName(xsltPath);
    xmlDocPtr sheetDoc = libxml().xmlReadFile(sheetPath.constData(), nullptr, kParseOptions);
    if (!sheetDoc) return failed(QStringLiteral("The style sheet %1 cannot be read.").arg(xsltPath));
    xsltStylesheetPtr sheet = xslt().xsltParseStylesheetDoc(sheetDoc);
    if (!sheet) {
        // The document is freed by hand only here. Once parsing succeeds the style sheet owns it
        // and xsltFreeStylesheet frees both.
        libxml().xmlFreeDoc(sheetDoc);
        return failed(QStringLiteral("The style sheet %1 is no XSLT style sheet.").arg(xsltPath));
    }
    // The guards free everything on each return below, in reverse order: first the result, then
    // the deal document, then the style sheet.
    struct SheetGuard {
        xsltStylesheetPtr s;
        ~SheetGuard() { xslt().xsltFreeStylesheet(s); }
    } sheetGuard{sheet};
    xmlDocPtr doc = libxml().xmlReadMemory(xml.constData(), int(xml.size()), "deal.xml", nullptr, kParseOptions);
    if (!doc) return failed(QStringLiteral("The deal XML cannot be read."));
    struct DocGuard {
        xmlDocPtr d;
        ~DocGuard() {
            if (d) libxml().xmlFreeDoc(d);
        }
    } docGuard{doc}, resultGuard{nullptr};
    // The context is made by hand so that security preferences and parse options can be set before
    // the run and the state read after it.
    xsltTransformContextPtr ctxt = xslt().xsltNewTransformContext(sheet, doc);
    if (!ctxt) return failed(QStringLiteral("The transform cannot start."));
    xsltSecurityPrefsPtr prefs = confinedPrefs();
    xslt().xsltSetCtxtSecurityPrefs(prefs, ctxt);
    // Documents read by document() as the deal file: no DTD, no entities.
    xslt().xsltSetCtxtParseOptions(ctxt, kParseOptions | XML_PARSE_NOCDATA);
    resultGuard.d = xslt().xsltApplyStylesheetUser(sheet, doc, nullptr, nullptr, nullptr, ctxt);
    // Read before the context is freed. A stopped run, for instance by xsl:message with
    // terminate="yes", can still hand back a partial document, so a result alone does not prove
    // success.
    const bool stopped = ctxt->state != XSLT_STATE_OK;
    xslt().xsltFreeTransformContext(ctxt);
    // The context does not own the preferences, so they are freed separately, and only once the
    // context that uses them is gone.
    xslt().xsltFreeSecurityPrefs(prefs);
    if (!resultGuard.d || stopped)
        return failed(QStringLiteral("The style sheet %1 failed or was refused.").arg(xsltPath));
    xmlChar* buffer = nullptr;
    int length = 0;
    // The style sheet is passed along because its xsl:output settings decide the form and
    // encoding. A result without content succeeds with a null buffer and length 0, which gives
    // empty bytes below.
    if (xslt().xsltSaveResultToString(&buffer, &length, resultGuard.d, sheet) != 0)
        return failed(QStringLiteral("The transformed XML cannot be written."));
    // Copies the bytes, so the library's buffer can be freed straight after.
    QByteArray out(reinterpret_cast<const char*>(buffer), length);
    (*libxml().xmlFree)(buffer);
    return out;
}

void TXMLImport::ApplyXslt() {
    if (!companyActive()) return;
    xsltFile_ = ImportDir() + BaseName() + QStringLiteral("XSLT.xml");
    // An old result must go first; if the transform failed, ScanXmlFile would otherwise post the
    // rows of an earlier run.
    QFile::remove(xsltFile_);
    QFile in(xmlFile_);
    if (in.open(QIODevice::ReadOnly)) {
        QString error;
        const QByteArray out = Transform(in.readAll(), Settings->ImportXSLTFile(), &error);
        // The error text decides, not the size of the output: empty output without an error is
        // written as an empty file, which ScanXmlFile takes as no rows.
        if (!error.isEmpty())
            LogError(error);
        else
            try {
                writeOwnerOnly(xsltFile_, out);
            } catch (...) {
            }
    }
    try {
        KeepLogCopy(QFileInfo(xsltFile_).fileName(), true);
    } catch (...) {
    }
}

// Names match without regard to case and the last value wins, while the entry keeps its first
// place and spelling. "CITY" followed by "City" leaves one entry named "CITY" with the second
// value.
void TXMLImport::SetValue(const QString& name, const QString& value) {
    for (auto& entry : values_)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    values_.append({name, value});
}

// Walks the XML as a stream with a stack of the open element names; text belongs to the innermost
// one. Nesting is not otherwise kept, so values met before a REGT opens count towards the next
// record. An empty file is valid and gives no rows, a missing one throws.
void TXMLImport::ScanXmlFile() {
    QFile file(xsltFile_);
    if (xsltFile_.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("The transformed file %1 is missing.")
                                     .arg(xsltFile_.isEmpty() ? BaseName() + "XSLT.xml" : xsltFile_)
                                     .toStdString());
    const QByteArray data = file.readAll();
    file.close();
    values_.clear();
    if (data.isEmpty()) return;
    xmlTextReaderPtr reader =
        libxml().xmlReaderForMemory(data.constData(), int(data.size()), "transformed.xml", nullptr, kParseOptions);
    if (!reader) {
        plat::ui().showMessage(QString::fromLatin1(ScannerText), plat::MsgIcon::Error);
        return;
    }
    libxml().xmlTextReaderSetStructuredErrorHandler(reader, noStructuredError, nullptr);
    QStringList open;
    int result = 0;
    try {
        while ((result = libxml().xmlTextReaderRead(reader)) == 1) {
            const int type = libxml().xmlTextReaderNodeType(reader);
            if (type == XML_READER_TYPE_ELEMENT) {
                const QString name =
                    QString::fromUtf8(reinterpret_cast<const char*>(libxml().xmlTextReaderConstName(reader)));
                // An empty element such as <REGT/> brings no end event, so its record is posted
                // here, and it must not go on the stack, where nothing would take it off.
                if (libxml().xmlTextReaderIsEmptyElement(reader)) {
                    if (name == QLatin1String("REGT")) {
                        ImportXmlRecord();
                        values_.clear();
                    }
                } else {
                    open.append(name);
                }
            } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) {
                const QString value =
                    QString::fromUtf8(reinterpret_cast<const char*>(libxml().xmlTextReaderConstValue(reader)));
                // Text of white space only is mere indentation and is skipped; other text keeps
                // its outer spaces. In <A>x<B/>y</A> the second piece replaces the first, so A is
                // "y".
                if (!open.isEmpty() && !value.trimmed().isEmpty()) SetValue(open.last(), value);
            } else if (type == XML_READER_TYPE_END_ELEMENT) {
                const QString name =
                    QString::fromUtf8(reinterpret_cast<const char*>(libxml().xmlTextReaderConstName(reader)));
                if (!open.isEmpty()) open.removeLast();
                if (name == QLatin1String("REGT")) {
                    ImportXmlRecord();
                    values_.clear();
                }
            }
        }
    } catch (const std::exception&) {
        result = -1;
    }
    libxml().xmlFreeTextReader(reader);
    // 0 is the normal end of the document, a negative value an error.
    if (result < 0) plat::ui().showMessage(QString::fromLatin1(ScannerText), plat::MsgIcon::Error);
}

// Names the row in log messages. It is called from catch blocks and so gives an empty string when
// the field is missing or cannot be read.
QString TXMLImport::RowControl() const {
    try {
        if (db::Field* f = Table->findField(QStringLiteral("Control"))) return f->asString();
    } catch (...) {
    }
    return QString();
}

// Appends one row from values_. A field that fails is logged and the others are still set, so the
// row can be posted with gaps.
void TXMLImport::ImportXmlRecord() {
    Table->append();
    if (OnNewRecord) OnNewRecord(*Table);
    for (const auto& [name, raw] : values_) {
        QString value = raw;
        // OdometerValue returns other fields unchanged, so a difference shows that a reading was
        // converted. "12,345.6" under VEHODOM becomes "12345", where plain stripping would give
        // "123456".
        const QString odometer = OdometerValue(name, value);
        value = odometer != value ? odometer : stripped(value, false);
        try {
            SetFieldValue(value, name, QChar(0));
        } catch (const std::exception& e) {
            LogError(QStringLiteral("Control: ") + RowControl() + QLatin1Char(' ') +
                     QString::fromUtf8(e.what()));
        }
    }
    bool cancel = false;
    try {
        if (OnBeforePost) OnBeforePost(*Table, cancel);
        // A veto by the handler drops the row without a log entry; it does not count as an error.
        if (cancel) {
            Table->cancel();
            return;
        }
        Table->post();
    } catch (const std::exception& e) {
        // The Control number is read before the row is cancelled, as cancelling discards the
        // values it comes from.
        LogError(QStringLiteral("Control: ") + RowControl() + QLatin1Char(' ') + QString::fromUtf8(e.what()));
        try {
            Table->cancel();
        } catch (...) {
        }
    }
}

void TXMLImport::SetFieldValue(QString value, QString name, QChar dataType) {
    // The hook comes before the lookup and the conversion, so both work with whatever name and
    // value it leaves. Its exceptions are not caught here but by ImportXmlRecord.
    if (OnChangeFieldValue) OnChangeFieldValue(value, name, dataType);
    db::Field* field = Table->findField(name);
    if (!field) {
        LogError(QStringLiteral("Field '%1' not found").arg(name));
        return;
    }
    try {
        switch (field->type()) {
        case db::FieldType::Integer:
        case db::FieldType::Short:
        case db::FieldType::AutoInc: {
            // "NaN" is what XSLT writes for a failed number, and it leaves the field as it was.
            // Other text that is no whole number, the empty string included, is stored as 0.
            if (value.trimmed().compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0) break;
            bool ok = false;
            const qint64 n = value.trimmed().toLongLong(&ok);
            field->setAsInteger(ok ? n : 0);
            break;
        }
        case db::FieldType::Money:
        case db::FieldType::Number: {
            bool ok = false;
            const double d = value.trimmed().toDouble(&ok);
            // Unlike whole numbers, text that does not parse is not replaced by 0: it is logged
            // below and the field keeps its state. This holds for empty text too.
            if (!ok)
                throw std::runtime_error(
                    QStringLiteral("'%1' is not a valid floating point value").arg(value).toStdString());
            field->setAsFloat(d);
            break;
        }
        case db::FieldType::Date:
        case db::FieldType::Time:
        case db::FieldType::DateTime: {
            // Separators are already stripped, so "03/15/2024" arrives as "03152024" and is cut
            // back into "03/15/2024". Month and day need two digits: "3/5/2024" arrives as
            // "352024", becomes "35/20/24" and is logged as invalid.
            const QString text = ConvertDate(value, QStringLiteral("MMDDYYYY"));
            const QDate date = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
            if (!date.isValid())
                throw std::runtime_error(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
            if (field->type() == db::FieldType::Date)
                field->setAsDate(date);
            else if (field->type() == db::FieldType::DateTime)
                field->setAsDateTime(QDateTime(date, QTime(0, 0)));
            else
                field->setAsTime(QTime(0, 0));
            break;
        }
        default: {
            // Checked again because the hook may have set a new value. Here the apostrophe goes as
            // well, which ImportXmlRecord had left in.
            const QString odometer = OdometerValue(name, value);
            field->setAsString(odometer != value ? odometer : stripped(value, true));
            break;
        }
        }
    } catch (const std::exception& e) {
        LogError(QString::fromUtf8(e.what()));
    }
}

// Cuts a reading down to whole units: "$012,345.6" gives "12345", and both ".5" and "" give "0".
// Text with a second point or any other character, such as "1.2.3" or "-5", is no reading and
// comes back only trimmed.
QString TXMLImport::OdometerValue(const QString& name, const QString& value) {
    if (name.trimmed().toUpper() != QLatin1String("VEHODOM")) return value;
    const QString trimmed = value.trimmed();
    QString whole;
    bool point = false;
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('.')) {
            if (point) return trimmed;
            // Digits after the point are checked but not kept, so the fraction is cut off, not
            // rounded.
            point = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            if (!point) whole += c;
        } else if (c == QLatin1Char('$') || c == QLatin1Char(',')) {
            continue;
        } else {
            return trimmed;
        }
    }
    // Whole-number part as a decimal number: leading zeros go, empty is 0.
    whole.remove(QRegularExpression(QStringLiteral("^0+(?=\\d)")));
    return whole.isEmpty() ? QStringLiteral("0") : whole;
}

// Cuts by position and checks nothing, so short text gives short or empty parts and the caller
// must validate. "20240315" as YYYYMMDD gives "03/15/2024", and "134500" as TIME gives "13:45:00".
QString TXMLImport::ConvertDate(const QString& text, const QString& format) {
    const QString f = format.toUpper();
    if (f == QLatin1String("MMDDYYYY"))
        return text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4, 4);
    if (f == QLatin1String("YYYYMMDD"))
        return text.mid(4, 2) + QLatin1Char('/') + text.mid(6, 2) + QLatin1Char('/') + text.mid(0, 4);
    if (f == QLatin1String("MMDDYY"))
        return text.mid(0, 2) + QLatin1Char('/') + text.mid(2, 2) + QLatin1Char('/') + text.mid(4, 2);
    if (f == QLatin1String("TIME"))
        return text.mid(0, 2) + QLatin1Char(':') + text.mid(2, 2) + QLatin1Char(':') + text.mid(4, 2);
    // An unknown format is reported to the user and gives an empty string.
    plat::ui().showMessage(QString::fromLatin1(UnhandledDateText), plat::MsgIcon::None);
    return QString();
}

void TXMLImport::KeepLogCopy(const QString& name, bool copy) {
    const bool logging = Settings && Settings->ImportXMLLogging();
    const QString folder = LogDir();
    // Without a copy the call readies the folder: it is made if logging is on and no clearing is
    // asked for. Otherwise its files are deleted, and with logging off the folder goes too,
    // provided that no subfolder is left in it.
    if (!copy) {
        if (logging && !ClearLoggingDir) {
            if (!QDir().mkpath(folder))
                throw std::runtime_error(
                    QStringLiteral("The logging folder %1 cannot be made.").arg(folder).toStdString());
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return;
        }
        QDir dir(folder);
        if (dir.exists()) {
            for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
                dir.remove(f);
            if (!logging) QDir().rmdir(folder);
        }
        return;
    }
    if (!logging) return;
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            QStringLiteral("The logging folder %1 cannot be made.").arg(folder).toStdString());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // From here on failures are swallowed and a missing source file is passed over. Only a folder
    // that cannot be made reaches the caller.
    try {
        QFile in(ImportDir() + name);
        if (!in.open(QIODevice::ReadOnly)) return;
        QStringList lines = textLines(decodeText(in.readAll()));
        // The copy is written as UTF-8 whatever the source was, so a UTF-16 declaration in the
        // first line must change or XML tools would misread the copy.
        if (!lines.isEmpty())
            lines[0].replace(QStringLiteral("encoding=\"UTF-16\""), QStringLiteral("encoding=\"UTF-8\""),
                             Qt::CaseInsensitive);
        writeOwnerOnly(folder + QLatin1Char('/') + name,
                       (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    } catch (...) {
    }
}

void TXMLImport::ShowImportDialog() {
    // Set before the table is touched, so it stays set even if building the rows throws.
    endOfRunDone_ = true;
    QStringList columns;
    for (const QString& c :
         (Settings ? Settings->ImportDialogSelection() : QString()).split(QLatin1Char(',')))
        if (!c.trimmed().isEmpty()) columns << c.trimmed();
    QStringList rows = BuildDialogRows(columns);
    if (RunDialog) RunDialog(*this, rows, columns);
}

// Gives one string per table row in the form that RowValues reads back, for example
// "CITY=Oslo","NAME=Jo", and a carriage return. Quotes in values are doubled. TEMP and unknown
// columns get an empty value, so the positions still match the column list.
QStringList TXMLImport::BuildDialogRows(const QStringList& columns) {
    QStringList rows;
    if (!Table->active()) Table->open();
    Table->refresh();
    for (Table->first(); !Table->eof(); Table->next()) {
        QString line;
        for (const QString& column : columns) {
            QString value;
            if (column.compare(QLatin1String("TEMP"), Qt::CaseInsensitive) != 0)
                if (db::Field* f = Table->findField(column)) value = f->asString();
            value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            line += QLatin1Char('"') + column + QLatin1Char('=') + value + QStringLiteral("\",");
        }
        rows << line + QLatin1Char('\r');
    }
    return rows;
}

// Undoes the format of BuildDialogRows: "A=1","B=", gives "1" and an empty string. Only the first
// equals sign splits, so "A=x=y" gives "x=y", and an entry without one gives an empty value.
QStringList TXMLImport::RowValues(const QString& row) {
    QStringList values;
    QString current;
    bool inQuotes = false;
    bool any = false;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row.at(i);
        if (c == QLatin1Char('"')) {
            // A doubled quote inside quotes stands for one quote character; the second is skipped
            // so that it does not close the entry.
            if (inQuotes && i + 1 < row.size() && row.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                inQuotes = !inQuotes;
                any = true;
            }
        } else if (!inQuotes && (c == QLatin1Char(',') || c == QLatin1Char('\r'))) {
            // `any` records that quotes were seen, so an empty quoted entry still counts. The gap
            // between the last comma and the carriage return has neither quotes nor text and adds
            // nothing.
            if (any || !current.isEmpty()) {
                const qsizetype eq = current.indexOf(QLatin1Char('='));
                values << (eq < 0 ? QString() : current.mid(eq + 1));
            }
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // Takes in a last entry that no comma or carriage return closes.
    if (any || !current.isEmpty()) {
        const qsizetype eq = current.indexOf(QLatin1Char('='));
        values << (eq < 0 ? QString() : current.mid(eq + 1));
    }
    return values;
}

// Joins the first selected column of all rows in table order, with a comma after each value: rows
// 101 and 102 give "101,102,". A column that the table lacks still adds its comma for each row.
void TXMLImport::CollectControls() {
    endOfRunDone_ = true;
    SelectedControls.clear();
    QString column =
        (Settings ? Settings->ImportDialogSelection() : QString()).section(QLatin1Char(','), 0, 0).trimmed();
    // Without a selection setting the Control number is collected.
    if (column.isEmpty()) column = QStringLiteral("Control");
    if (!Table->active()) Table->open();
    Table->refresh();
    for (Table->first(); !Table->eof(); Table->next()) {
        db::Field* f = Table->findField(column);
        SelectedControls += (f ? f->asString() : QString()) + QLatin1Char(',');
    }
}

// A row that is not found counts as deleted, so a repeated call succeeds. The table must already
// be open, since this method does not open it as BuildDialogRows does. `failure` may be null.
bool TXMLImport::DeleteStaged(const QString& control, QString* failure) {
    try {
        // Refreshed first so that the search works on the current rows.
        Table->refresh();
        if (Table->locate(QStringLiteral("Control"), control)) Table->deleteRecord();
        return true;
    } catch (const std::exception& e) {
        if (failure) *failure = QString::fromUtf8(e.what());
        return false;
    }
}
