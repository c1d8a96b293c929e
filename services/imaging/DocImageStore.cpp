/*
 * Keeps a deal's page files, their page INI and a stamp per deal in step with the bundle at the
 * image service. Fetch asks the service about the bundle first, then reads the folder through
 * LoadLocal when the stamp is newer than the bundle and the file counts agree; otherwise it
 * downloads and brings folder and INI into line. Save goes the other way: page files, upload, then
 * INI and clean-up. Both write the stamp last, so a run that stops early leaves the former stamp
 * in place. WriteDealRows stands apart and edits the deal's table rows.
 */
#include "services/imaging/DocImageStore.h"

#include "core/config/TQELIniFile.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "services/imaging/DocPageCodec.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTimeZone>
#include <algorithm>

namespace {

const QString kBundleDT = QStringLiteral("BundleDT");

// Adds the slash only when it is missing, so "data" and "data/" both give "data/".
QString withSlash(const QString& dir) { return dir.endsWith(u'/') ? dir : dir + u'/'; }

std::unique_ptr<TQELIniFile> openIni(const QString& path) {
    return std::make_unique<TQELIniFile>(0, QString(), path);
}

// The "*.PNG" files of a folder (case-insensitive), folders not counted.
QStringList pngFiles(const QString& folder) {
    // An empty path has to stop here, because QDir takes it as the current directory and would
    // list unrelated files.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    QStringList names;
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden))
        if (fi.fileName().endsWith(QLatin1String(".PNG"), Qt::CaseInsensitive))
            names << fi.fileName();
    // LocalPageFiles relies on this order for files with equal or missing Page keys.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

// The trimmed control number must pass IsPlainControl before it becomes part of a path: " AB-12 "
// leads to "ImageData/AB-12/", while "../x" gives an empty text that callers test for. The slash
// goes on after ciPath, so a file name can be appended directly.
QString DocImageStore::DealFolder(const QString& baseDir, const QString& control) {
    const QString c = control.trimmed();
    if (!DocPageCodec::IsPlainControl(c))
        return {};
    return withSlash(plat::ciPath(withSlash(baseDir) + QStringLiteral("ImageData/") + c));
}

QString DocImageStore::PageIniPath(const QString& baseDir, const QString& control) {
    const QString folder = DealFolder(baseDir, control);
    return folder.isEmpty() ? QString() : plat::ciPath(folder + control.trimmed() + QStringLiteral(".ini"));
}

QString DocImageStore::StampIniPath(const QString& baseDir) {
    return plat::ciPath(withSlash(baseDir) + QStringLiteral("ImageData.Ini"));
}

QDateTime DocImageStore::ReadStamp(const QString& baseDir, const QString& control) {
    auto ini = openIni(StampIniPath(baseDir));
    // A missing key gives an invalid time, which makes Fetch download instead of using the folder.
    if (!ini->KeyExists(control.trimmed(), kBundleDT))
        return {};
    return ini->ReadDateTime(control.trimmed(), kBundleDT, QDateTime());
}

void DocImageStore::WriteStamp(const QString& baseDir, const QString& control, const QDateTime& at) {
    openIni(StampIniPath(baseDir))->WriteDateTime(control.trimmed(), kBundleDT, at);
}

// The date is read from the start of the text and the time from the "T". In "2024-03-05T14:07:09"
// the "T" is at 10, so hour, minute and second start at 11, 14 and 17. The separators are not
// checked, and whatever follows the seconds is ignored. Equal times give false.
bool DocImageStore::BundleTimeEarlier(const QString& bundleTime, const QDateTime& localStamp) {
    const int t = bundleTime.indexOf(u'T');
    if (t < 0)
        return false; // not a time this rule can read: the service's copy counts
    bool ok[6] = {};
    const int year = bundleTime.mid(0, 4).toInt(&ok[0]);
    const int month = bundleTime.mid(5, 2).toInt(&ok[1]);
    const int day = bundleTime.mid(8, 2).toInt(&ok[2]);
    const int hour = bundleTime.mid(t + 1, 2).toInt(&ok[3]);
    const int minute = bundleTime.mid(t + 4, 2).toInt(&ok[4]);
    const int second = bundleTime.mid(t + 7, 2).toInt(&ok[5]);
    // A text cut short fails here too: in "2024-03-05T14:07" the part for the seconds is empty,
    // and toInt refuses it.
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
        return false;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Numbers can parse and still name no real moment, such as month 13 or hour 25.
    if (!date.isValid() || !time.isValid())
        return false;
    // The service's digits are UTC; read as local time they would be off by the zone's offset when
    // compared with the stamp.
    const QDateTime utc(date, time, QTimeZone::utc());
    return utc.toLocalTime() < localStamp;
}

// Files a.PNG with Page 2, b.PNG with Page 1 and c.PNG without a Page come out as b, a, c. The
// folder decides which files appear; an INI section without a file adds nothing.
QStringList DocImageStore::LocalPageFiles(const QString& baseDir, const QString& control) {
    const QString folder = DealFolder(baseDir, control);
    const QStringList files = pngFiles(folder);
    auto ini = openIni(PageIniPath(baseDir, control));
    QMap<int, QStringList> ordered; // Page -> names (a tie keeps name order)
    QStringList rest;
    for (const QString& name : files) {
        bool ok = false;
        // A missing key reads as an empty text, which toInt refuses, so such a file joins those
        // without a place, as do 0 and negative numbers.
        const int page = ini->ReadString(name, QStringLiteral("Page"), QString()).toInt(&ok);
        if (ok && page > 0)
            ordered[page] << name;
        else
            rest << name;
    }
    QStringList result;
    // QMap walks its keys in ascending order, so no further sort is needed, and gaps between Page
    // numbers do not matter.
    for (const QStringList& names : std::as_const(ordered))
        result << names;
    return result + rest;
}

// One undecodable file ends the whole load as Unreadable. The pages read before it, or before a
// cancel, stay in `pages`, so the list is complete only with Loaded.
DocImageStore::LocalLoad DocImageStore::LoadLocal(const QString& baseDir, const QString& control,
                                                 const std::atomic<bool>& cancelled, QList<DocImagePage>& pages) {
    const QString folder = DealFolder(baseDir, control);
    auto ini = openIni(PageIniPath(baseDir, control));
    for (const QString& name : LocalPageFiles(baseDir, control)) {
        if (cancelled)
            return LocalLoad::Cancelled;
        DocImagePage page;
        page.image = DocPageCodec::ReadFile(folder + name);
        if (page.image.isNull())
            return LocalLoad::Unreadable;
        // The defaults here and below serve files that have no section in the page INI.
        page.record.DocumentId = ini->ReadString(name, QStringLiteral("DocumentId"), QStringLiteral("0"));
        page.record.DocumentType = ini->ReadString(name, QStringLiteral("DocumentType"), QStringLiteral("TTLREG"));
        page.record.FileName = name;
        page.infoText = ini->ReadString(name, QStringLiteral("ImageInfoText"), QStringLiteral("TTLREG"));
        pages << page;
    }
    return LocalLoad::Loaded;
}

DocImageStore::FetchResult DocImageStore::Fetch(TCacheValues& cache, const QString& baseDir, const QString& control,
                                                const std::atomic<bool>& cancelled) {
    FetchResult result;
    const QString c = control.trimmed();
    const QString folder = DealFolder(baseDir, c);
    if (folder.isEmpty()) {
        result.errorText = QStringLiteral("The control number \"%1\" cannot name an image folder.").arg(c);
        return result;
    }
    const QDateTime localStamp = ReadStamp(baseDir, c);

    const DocBundleInfo info = QueryDocumentBundle(cache, c);
    result.bundleId = info.bundleId.trimmed();
    if (!info.ok)
        result.errorText = info.errorText;
    // Without a bundle id there is nothing to compare or download; source stays None and the local
    // files are left as they are.
    if (result.bundleId.isEmpty())
        return result;

    bool local = false;
    // Both tests must hold for the local copy to be used: the stamp is later than the bundle, and
    // the folder holds as many PNG files as the bundle lists. If the service counts 3 and one file
    // was deleted locally, 2 does not match 3 and the bundle is downloaded.
    if (localStamp.isValid() && BundleTimeEarlier(info.bundleTime, localStamp)) {
        bool ok = false;
        // A count that is not a number is taken as 0, which no folder with PNG files matches.
        const int fileCount = info.fileCount.trimmed().toInt(&ok);
        local = (ok ? fileCount : 0) == pngFiles(folder).size();
    }

    if (local) {
        // A list of its own keeps the pages of a broken-off load out of the result, since the
        // download below fills result.pages from the start.
        QList<DocImagePage> pages;
        const LocalLoad loaded = LoadLocal(baseDir, c, cancelled, pages);
        if (loaded == LocalLoad::Cancelled)
            return result;
        if (loaded == LocalLoad::Loaded) {
            result.source = FetchResult::Source::Local;
            result.pages = pages;
            result.completed = true;
            WriteStamp(baseDir, c, plat::clock().now());
            return result;
        }
        // A damaged local copy: the service's copy counts.
    }

    // Download.
    result.source = FetchResult::Source::Download;
    // The folder may not exist yet when a deal is fetched for the first time.
    QDir().mkpath(folder);
    const DocDownloadResult download = DownloadDocumentBundle(cache, c, result.bundleId, folder);
    if (!download.ok) {
        result.errorText = download.errorText;
        return result;
    }
    if (cancelled)
        return result;
    auto ini = openIni(PageIniPath(baseDir, c));
    QSet<QString> kept;
    for (int i = 0; i < download.files.size(); ++i) {
        if (cancelled)
            return result;
        const QString name = download.files[i].trimmed();
        // The name is joined to the folder path below, so one with a slash or ".." would lead
        // outside the deal folder.
        if (!DocPageCodec::IsBareName(name)) {
            result.skipped << name;
            continue;
        }
        DocImagePage page;
        page.image = DocPageCodec::ReadFile(folder + name);
        if (page.image.isNull()) {
            result.skipped << name;
            continue;
        }
        // value(i) gives an empty id when the service sent fewer ids than files, and left(40)
        // keeps the record's length limit.
        page.record.DocumentId = download.documentIds.value(i).trimmed().left(40);
        page.record.FileName = name;
        ini->WriteString(name, QStringLiteral("DocumentId"), page.record.DocumentId);
        ini->WriteString(name, QStringLiteral("DocumentType"), page.record.DocumentType);
        // Counted from the pages accepted so far, not from i, so a skipped file leaves no gap: of
        // three files with the second unreadable, the others get 1 and 2.
        ini->WriteString(name, QStringLiteral("Page"), QString::number(result.pages.size() + 1));
        kept.insert(name.toUpper());
        result.pages << page;
    }
    // Files of pages the bundle no longer holds go with their sections.
    for (const QString& name : pngFiles(folder))
        if (!kept.contains(name.toUpper())) {
            // This also removes a downloaded file that did not decode, because only accepted pages
            // enter `kept`.
            QFile::remove(folder + name);
            ini->EraseSection(name);
        }
    result.completed = true;
    WriteStamp(baseDir, c, plat::clock().now());
    return result;
}

// The page INI and surplus files are touched only after the upload has succeeded. A failure before
// that leaves them as they were, though page files already written stay in the folder.
DocImageStore::SaveResult DocImageStore::Save(TCacheValues& cache, const QString& baseDir, const QString& control,
                                              const QString& bundleId, QList<DocImagePage>& pages) {
    SaveResult result;
    // An empty list must not go further: with nothing in `kept`, the clean-up below would delete
    // every page file of the deal.
    if (pages.isEmpty()) {
        result.message = QStringLiteral("No documents found to save.");
        return result;
    }
    const QString c = control.trimmed();
    const QString folder = DealFolder(baseDir, c);
    if (folder.isEmpty()) {
        result.message = QStringLiteral("Image save failed \r\nThe control number \"%1\" cannot name an image folder.")
                             .arg(c);
        return result;
    }
    QDir().mkpath(folder);
    // All files have to be on disk before the upload, which is given the folder and the names but
    // not the images.
    for (const DocImagePage& page : pages) {
        QString error;
        if (!DocPageCodec::WriteFile(folder + page.record.FileName, page.image, &error)) {
            result.message = QStringLiteral("Image save failed \r\n") + error;
            return result;
        }
    }
    QList<::DocPage> list;
    for (const DocImagePage& page : pages)
        list << ::DocPage{page.record.FileName, page.record.DocumentType};
    const DocUploadResult upload = UploadDocumentBundle(cache, c, folder, bundleId, list);
    if (!upload.ok) {
        result.message = upload.errorMessage;
        return result;
    }
    if (upload.bundleId.trimmed().isEmpty()) {
        result.message = QStringLiteral("Image save failed \r\nThe service returned no bundle id.");
        return result;
    }
    // Ids are matched to pages by position. If fewer come back than were sent, the remaining pages
    // keep the ids they had.
    for (int i = 0; i < pages.size() && i < upload.documentIds.size(); ++i)
        pages[i].record.DocumentId = upload.documentIds[i].trimmed().left(40);

    // Folder and page INI now equal the bundle.
    auto ini = openIni(PageIniPath(baseDir, c));
    QSet<QString> kept;
    for (int i = 0; i < pages.size(); ++i) {
        const DocPageRecord& r = pages[i].record;
        kept.insert(r.FileName.toUpper());
        ini->WriteString(r.FileName, QStringLiteral("DocumentId"), r.DocumentId);
        ini->WriteString(r.FileName, QStringLiteral("DocumentType"), r.DocumentType);
        ini->WriteString(r.FileName, QStringLiteral("ImageInfoText"), pages[i].infoText);
        // Numbering starts at 1 because LocalPageFiles ignores a Page of 0.
        ini->WriteString(r.FileName, QStringLiteral("Page"), QString::number(i + 1));
    }
    // Files of pages that were replaced or dropped from the list since the last save go here.
    for (const QString& name : pngFiles(folder))
        if (!kept.contains(name.toUpper()))
            QFile::remove(folder + name);
    // The sections get a pass of their own, since one can remain after its file is gone.
    for (const QString& section : ini->ReadSections())
        if (!kept.contains(section.toUpper()))
            ini->EraseSection(section);
    WriteStamp(baseDir, c, plat::clock().now());
    result.ok = true;
    result.bundleId = upload.bundleId.trimmed();
    return result;
}

// The stamp and the other pages' Page numbers stay unchanged. The folder then holds one file
// fewer, so unless a save follows, Fetch sees a count that differs from an unchanged bundle's and
// downloads the page again.
void DocImageStore::DeletePageFile(const QString& baseDir, const QString& control, const QString& fileName) {
    if (!DocPageCodec::IsBareName(fileName))
        return;
    const QString folder = DealFolder(baseDir, control);
    if (folder.isEmpty())
        return;
    const QString path = plat::ciPath(folder + fileName);
    if (QFile::exists(path))
        QFile::remove(path);
    auto ini = openIni(PageIniPath(baseDir, control));
    if (ini->SectionExists(fileName))
        ini->EraseSection(fileName);
}

// The two tables are handled independently, and a deal without a row in one of them is passed over
// there without an error; no row is added.
void DocImageStore::WriteDealRows(const QString& control, const QString& bundleId, bool force) {
    const QString c = control.trimmed();
    db::Table regt2(db::Database::CompanyAlias, QStringLiteral("Regt2"));
    regt2.open();
    if (regt2.locate(QStringLiteral("Control"), c)) {
        regt2.edit();
        regt2[QStringLiteral("BundleID")].setAsString(bundleId.left(40));
        regt2.post();
    }
    db::Table regt(db::Database::CompanyAlias, QStringLiteral("Regt"));
    regt.open();
    if (regt.locate(QStringLiteral("Control"), c)) {
        const QString state = regt[QStringLiteral("VehWeightOverride")].asString().trimmed();
        // An empty or other value becomes "1"; "2" stays unless `force` is set, which turns it
        // into "1" as well.
        if (force || (state != QLatin1String("1") && state != QLatin1String("2"))) {
            regt.edit();
            regt[QStringLiteral("VehWeightOverride")].setAsString(QStringLiteral("1"));
            regt.post();
        }
    }
}
