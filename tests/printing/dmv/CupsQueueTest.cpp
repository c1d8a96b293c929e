// A filled state form printed through CUPS itself: a private cupsd (its own
// folders and socket) with one queue whose test backend writes each job's
// bytes to a file and its options beside it. No printer is involved. The
// test is skipped where cupsd is not installed.

#include "platform/UiServices.h"
#include "printing/printers/PdfFormDocument.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/dmv/PdfFill.h"
#include "printing/dmv/TFldDefs.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <unistd.h>
#include <grp.h>
#include <pwd.h>

namespace {

// The backend: `plovanfile:<path>` writes the job to <path> and its title,
// copies and options to <path>.options.
const char* const kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'file plovanfile "Plovan test file" "Plovan test file"'; exit 0; }
out=${DEVICE_URI#plovanfile:}
printf '%s\n%s\n%s\n' "$3" "$4" "$5" > "$out.options"
if [ -n "$6" ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi
mv "$out.part" "$out"
)";

// Runs the daemon for the lifetime of one object. start() has to succeed before output() holds a
// path or the daemon's log exists. The destructor body stops the process before the members are
// destroyed, so the temporary folder is removed after cupsd has let go of it.
class PrivateCups {
public:
    // Empty when it runs; else why it cannot.
    QString start() {
        const QString cupsd =
            QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin", "/sbin", "/usr/bin"});
        if (cupsd.isEmpty())
            return "cupsd is not installed";
        // cupsd starts its children through the cups-exec helper of its
        // binary folder; the private folder links to the installed one.
        QString daemonDir;
        // There is no break, so when several of these folders hold the helper, the last one in the
        // list wins.
        for (const char* d : {"/usr/lib/cups/daemon", "/usr/libexec/cups/daemon", "/usr/local/lib/cups/daemon"})
            if (QFileInfo::exists(QString(d) + "/cups-exec")) daemonDir = d;
        if (daemonDir.isEmpty())
            return "the cups-exec helper of cupsd is missing";
        if (!dir_.isValid())
            return "no temporary folder";
        const QString root = dir_.path();
        for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "log", "bin/backend"})
            QDir().mkpath(root + "/" + sub);
        QFile::link(daemonDir, root + "/bin/daemon");
        testing_support::writeFile(root + "/bin/backend/plovanfile", kBackend);
        // 0700 owned by the user running cupsd: the backend runs as that user.
        QFile::setPermissions(root + "/bin/backend/plovanfile",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        socket_ = root + "/cups.sock";
        // The backend takes this path from the device URI and creates files beside it, so the
        // "out" folder must exist before the first job.
        output_ = root + "/out/job.pdf";
        QDir().mkpath(root + "/out");

        const bool asRoot = geteuid() == 0;
        // Both lookups return null for an id without an entry in the user or group database, as
        // can happen in a container. The fallback names keep the configuration complete in that
        // case.
        const passwd* pw = getpwuid(geteuid());
        const group* gr = getgrgid(getegid());
        const QString user = asRoot ? "lp" : QString::fromLocal8Bit(pw ? pw->pw_name : "nobody");
        const QString grp = asRoot ? "lp" : QString::fromLocal8Bit(gr ? gr->gr_name : "nogroup");
        const QString sysGroup = asRoot ? "root" : grp;
        testing_support::writeFile(root + "/etc/cupsd.conf",
                                   QString("LogLevel warn\nListen %1\nBrowsing No\nWebInterface No\n"
                                           "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                           "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                           "  </Limit>\n</Policy>\n")
                                       .arg(socket_)
                                       .toUtf8());
        // The four values go in through one arg() call, which replaces the markers in a single
        // pass. A percent sign in a value is therefore not taken for another marker, and %1 may
        // occur many times.
        testing_support::writeFile(
            root + "/etc/cups-files.conf",
            QString("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                    "ServerBin %1/bin\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                    "PageLog %1/log/page_log\nUser %2\nGroup %3\nSystemGroup %4\n")
                .arg(root, user, grp, sysGroup)
                .toUtf8());
        // cupsd reads its queues from this file at startup, so it has to be written before the
        // process starts, and no administrative request is needed to add the queue. With abort-job
        // a failing backend drops the job and leaves the queue running.
        testing_support::writeFile(root + "/etc/printers.conf",
                                   QString("<Printer PlovanFile>\nInfo PlovanFile\nDeviceURI plovanfile:%1\n"
                                           "State Idle\nType 4\nAccepting Yes\nShared No\nJobSheets none none\n"
                                           "OpPolicy default\nErrorPolicy abort-job\n</Printer>\n")
                                       .arg(output_)
                                       .toUtf8());
        // With both channels merged, readAll() below also returns what cupsd writes to standard
        // error, which is where a configuration error would show up.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground. Otherwise it would detach, and process_ could neither
        // report its state nor stop it.
        process_.start(cupsd, {"-f", "-c", root + "/etc/cupsd.conf", "-s", root + "/etc/cups-files.conf"});
        if (!process_.waitForStarted(5000))
            return "cupsd did not start";
        // The wait ends on success, on an early exit or after five seconds. The two checks after
        // it tell these apart: a dead process returns its output, a live one without a socket has
        // timed out.
        testing_support::waitFor([this] { return QFileInfo::exists(socket_) || process_.state() != QProcess::Running; },
                                 5000);
        if (process_.state() != QProcess::Running)
            return "cupsd stopped: " + QString::fromLocal8Bit(process_.readAll());
        if (!QFileInfo::exists(socket_))
            return "cupsd made no socket";
        // Every later libcups call of this thread talks to the private daemon.
        cupsSetServer(socket_.toLocal8Bit().constData());
        return {};
    }
    ~PrivateCups() {
        // Null puts libcups back on its default server, so later tests in this thread do not talk
        // to a socket that is gone.
        cupsSetServer(nullptr);
        if (process_.state() != QProcess::NotRunning) {
            // terminate() gives cupsd time to shut down in order. After five seconds it is killed,
            // and the last wait collects the process so that QProcess is not destroyed while it is
            // still running.
            process_.terminate();
            if (!process_.waitForFinished(5000)) process_.kill();
            process_.waitForFinished(2000);
        }
    }
    const QString& output() const { return output_; }
    // Returns an empty string when the log cannot be opened, so it can be streamed into a failure
    // message at any time.
    QString log() const {
        QFile f(dir_.path() + "/log/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    QTemporaryDir dir_{"/tmp/plovan-cups-XXXXXX"}; // short: a socket path has at most 107 bytes
    QProcess process_;
    QString socket_, output_;
};

} // namespace

TEST(CupsQueue, AFilledFormPrintsAsOneJobOfCollatedCopies) {
    PrivateCups cups;
    // GTEST_SKIP returns from the test here, and the destructor still cleans up whatever start()
    // had begun.
    if (const QString why = cups.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    plat::ScopedScriptedUi ui;
    setPrinterCatalogue(nullptr); // the system's catalogue: libcups

    QTemporaryDir tmp;
    const QString samples = testing_support::programDir() + "/DMVForms/Sources/";
    TKVList pairs;
    pairs.Add("VIN", "1HGCM82633A004352");
    pairs.Add("OwnerName", "PAT CLERK");
    const QString filled = tmp.filePath("VR-005.pdf");
    ASSERT_TRUE(FillPdfForm(samples + "VR-005.pdx", samples + "VR-005.flds", filled, false, pairs))
        << ui->texts().join('\n').toStdString();
    const int pages = PdfFormDocument::open(filled).pageCount();
    // The later checks count in units of this number, so a sample form with another page count
    // stops the test here.
    ASSERT_EQ(pages, 2);

    TPrtInfo info;
    info.PrinterName = "PlovanFile";
    info.Copies = 3;
    info.BinNumber = 0;
    info.Title = "VR-005 A0000001";
    ASSERT_TRUE(PrintPdfDirect(filled, info)) << ui->texts().join('\n').toStdString() << cups.log().toStdString();

    // The backend finishes the options file first and then renames the finished PDF into place.
    // Once the PDF exists under its final name, both files are complete and can be read without a
    // race.
    const bool done = testing_support::waitFor(
        [&] { return QFileInfo::exists(cups.output()) && QFileInfo::exists(cups.output() + ".options"); }, 10000);
    ASSERT_TRUE(done) << cups.log().toStdString();

    // The job: the title, copy count 1, collated, portrait, no scaling.
    QFile optionsFile(cups.output() + ".options");
    ASSERT_TRUE(optionsFile.open(QIODevice::ReadOnly));
    // The backend prints title, copies and options on a line of their own, in that order. The
    // closing line break adds an empty fourth element, hence the check for at least three.
    const QStringList lines = QString::fromUtf8(optionsFile.readAll()).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "VR-005 A0000001");
    // Three copies were requested but CUPS is told one, because the copies are already in the PDF.
    // A 3 here would give nine.
    EXPECT_EQ(lines[1], "1");
    const QStringList options = lines[2].split(' ');
    for (const char* o : {"collate", "orientation-requested=3", "print-scaling=none", "nofit-to-page"})
        EXPECT_TRUE(options.contains(o)) << o << " in " << lines[2].toStdString();
    // The job was sent with BinNumber 0, and for that no paper source may be passed on.
    EXPECT_FALSE(lines[2].contains("media-source"));

    // CUPS got the PDF itself: three copies of the two pages, fields flattened.
    const PdfFormDocument job = PdfFormDocument::open(cups.output());
    // 3 copies of 2 pages make 6.
    EXPECT_EQ(job.pageCount(), 3 * pages);
    EXPECT_TRUE(job.fields().isEmpty());
    const auto doc = Poppler::Document::load(cups.output());
    ASSERT_TRUE(doc);
    // Looks at page indexes 0, 2 and 4, where the copies begin when they are collated. Uncollated,
    // the order would be 1, 1, 1, 2, 2, 2 and index 4 would hold the second page.
    for (int copy = 0; copy < 3; ++copy) {
        const auto first = doc->page(copy * pages);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->text(QRectF()).contains("1HGCM82633A004352")) << "copy " << copy;
    }
    EXPECT_TRUE(ui->texts().isEmpty()) << ui->texts().join('\n').toStdString();
}
