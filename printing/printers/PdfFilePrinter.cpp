/*
 * Writes a job's PDF into a folder of the clerk's choice instead of sending it to a printer.
 * Write() gets the folder from folderOfRun(), which tries the run's folder, then the remembered
 * one, and only then asks; FileNameFor() picks a free name there and the job's file is copied to
 * it. The run's folder is shared state inside the process, while the remembered one is kept
 * through StationPrinterFile and outlasts it.
 */
#include "printing/printers/PdfFilePrinter.h"

#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Error.h"
#include "printing/printers/ReportError.h"
#include "printing/printers/StationPrinterFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace PdfFilePrinter {

namespace {

const QString kSection = QStringLiteral("PdfFile");
const QString kFolderKey = QStringLiteral("Folder");

// The folder of this run; empty until the first job asked for it.
QString& runFolder() {
    static QString folder;
    return folder;
}

// Returns a folder that has just passed the write test, or throws. The local folder is a reference
// to the run's state, so assigning to it also settles the folder for later jobs.
QString folderOfRun(const QString& title) {
    QString& folder = runFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && CanWriteInto(folder))
        return folder;
    // The folder this station chose stays its folder: asked only when there
    // is none or it cannot take the file.
    const QString had = folder.isEmpty() ? RememberedFolder() : folder;
    // A relative path from the station's file would depend on the current directory, so only an
    // absolute one is accepted.
    if (!had.isEmpty() && QDir::isAbsolutePath(had) && QFileInfo(had).isDir() && CanWriteInto(had)) {
        folder = QDir(had).absolutePath();
        return folder;
    }
    // The clerk is told which folder failed and why before being asked for
    // another.
    if (!had.isEmpty())
        plat::ui().showMessage(
            QStringLiteral("The folder %1 for the print-outs written as PDF files %2. Choose a folder you may write "
                           "to in the next window; Cancel leaves the print-out \"%3\" unwritten.")
                .arg(QDir::toNativeSeparators(had),
                     QFileInfo(had).isDir() ? QStringLiteral("cannot be written to") : QStringLiteral("is not there"),
                     title),
            plat::MsgIcon::Warning);
    // A folder that exists but refuses files is still a useful starting point for the dialog;
    // otherwise it opens at the home folder.
    const QString proposed = QFileInfo(had).isDir() ? had : QDir::homePath();
    const QString chosen = plat::ui().chooseFolder(QStringLiteral("Folder for the print-outs written as PDF files"),
                                                   proposed);
    if (chosen.trimmed().isEmpty()) {
        plat::ui().showMessage(QStringLiteral("No folder was chosen: the print-out \"%1\" was not written. Print it "
                                              "again and choose a folder, or set the PDF file's folder in Tools > "
                                              "Printer Settings.")
                                   .arg(title),
                               plat::MsgIcon::Warning);
        throw db::Abort(QStringLiteral("no folder chosen for the PDF file"));
    }
    // The dialog may return a path that does not exist yet, so it is made first and then tested
    // like any other.
    if (!QFileInfo(chosen).isDir() && !QDir().mkpath(chosen))
        throw rpt::ReportError(QStringLiteral("The folder %1 cannot be made; the print-out was not written.").arg(chosen));
    if (!CanWriteInto(chosen))
        throw rpt::ReportError(QStringLiteral("The folder %1 cannot be written to; the print-out was not written. Print "
                                              "it again and choose a folder you may write to.")
                                   .arg(QDir::toNativeSeparators(chosen)));
    // Stored only after both checks passed, so a failed choice replaces neither the run's folder
    // nor the remembered one.
    folder = QDir(chosen).absolutePath();
    RememberFolder(folder);
    return folder;
}

} // namespace

bool Is(const QString& printer) { return printer == QLatin1String(Name); }

bool CanWriteInto(const QString& folder) {
    // Actually making a file also catches refusals that permission bits do not show, such as a
    // read-only file system. The trial file is removed when the object goes out of scope.
    QTemporaryFile trial(QDir(folder).filePath(QStringLiteral(".pdf-folder-check-XXXXXX")));
    return trial.open();
}

// 7 is also the number binNumberOf() gives "auto", one of the bins for which a CUPS job names no
// input slot.
QList<PaperBin> Bins() { return {PaperBin{QStringLiteral("Automatically Select"), 7}}; }

QString RememberedFolder() { return StationPrinterFile().Value(kSection, kFolderKey).value_or(QString()); }

void RememberFolder(const QString& folder) { StationPrinterFile().SetValue(kSection, kFolderKey, folder); }

// Blanks are trimmed and runs of them joined before the replacement, so a line break in a title
// becomes a blank and not "_". "Report 4/5: May" gives "Report 4_5_ May"; with the slash gone, a
// title cannot lead into another folder.
QString BaseNameOf(const QString& title) {
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9 ,._-]"));
    QString base = title.simplified();
    base.replace(unsafe, QStringLiteral("_"));
    // A name of dots alone would not be a plain file name.
    if (base.isEmpty() || base.count(QLatin1Char('.')) == base.size())
        base = QStringLiteral("Print-out");
    return base;
}

QString FileNameFor(const QString& folder, const QString& title, const QDateTime& at) {
    const QString base = BaseNameOf(title) + QLatin1Char(' ') + at.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    const QDir dir(folder);
    QString name = base + QStringLiteral(".pdf");
    // With "X.pdf" and "X (2).pdf" present, the loop ends at "X (3).pdf".
    for (int n = 2; dir.exists(name); ++n)
        name = base + QStringLiteral(" (%1).pdf").arg(n);
    return name;
}

QString Write(const PrintJob& job) {
    const QString folder = folderOfRun(job.title);
    const QString path = QDir(folder).filePath(FileNameFor(folder, job.title, plat::clock().now()));
    // QFile::copy does not overwrite, so a name taken since FileNameFor() looked ends in the error
    // and leaves the other file as it was.
    if (!QFile::copy(job.file, path))
        throw rpt::ReportError(QStringLiteral("The print-out cannot be written to %1.").arg(path));
    // The job's file is private to this process; the print-out is the clerk's
    // document, readable like any other file of the folder.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ReadOther);
    plat::ui().announce(QStringLiteral("Print-out written to %1").arg(QDir::toNativeSeparators(path)));
    return path;
}

// Nothing is tested here; folderOfRun() checks the folder at the next job.
void UseFolderForRun(const QString& folder) {
    runFolder() = folder;
    RememberFolder(folder);
}

// Clears only the run's folder. The remembered one stays, and folderOfRun() turns to it before
// asking the clerk.
void ForgetRunFolder() { runFolder().clear(); }

} // namespace PdfFilePrinter
