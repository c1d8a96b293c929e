#include "tests/imaging/ImagingFixture.h"

#include "core/config/TQELIniFile.h"
#include <QTimeZone>
#include "platform/Clock.h"
#include "platform/StationLock.h"
#include "services/web/TDOCIMAGINGParams.h"
#include "tests/common/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

// The service renames the first downloaded page to `name` (a hostile reply).
class RenamingStandIn : public WebServiceStandIn {
public:
    // While this is empty, replies pass through unchanged, so a test can save normally first and
    // set the name only for the load.
    QString firstName;
    void DocImageService(TDOCIMAGINGParams& p) override {
        // The base call has to come first, because it fills in the file list that is edited below.
        WebServiceStandIn::DocImageService(p);
        if (p.Operation == TDOCIMAGINGParams::OpDownload && !firstName.isEmpty()) {
            QStringList names = p.FileList().split(u',');
            names[0] = firstName;
            p.FileList() = names.join(u',');
        }
    }
};

// Keeps the list order, so comparing the result checks the page order as well as the set of pages.
QStringList names(const QList<DocImagePage>& pages) {
    QStringList n;
    for (const auto& p : pages)
        n << p.record.FileName;
    return n;
}

} // namespace

TEST(DocPageCodecTest, LinesOf76WithCrLfWhiteSpaceSkippedOneBitKept) {
    QImage image(300, 200, QImage::Format_Mono);
    image.fill(1);
    image.setPixel(10, 10, 0);
    const QByteArray bytes = DocPageCodec::Encode(image);
    // Splitting at LF leaves the CR on each line and, after the final CR LF, one empty last
    // element.
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GT(lines.size(), 2);
    EXPECT_TRUE(lines.last().isEmpty()); // every line ends with CR LF
    for (int i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith('\r'));
        // One is taken off for the CR that the split left on the line.
        EXPECT_LE(lines[i].size() - 1, 76);
        // Only the last text line may be shorter than 76. With 5 elements the lines are 0 to 3,
        // and index 3 fails this test because 3 + 2 is not below 5.
        if (i + 2 < lines.size()) {
            EXPECT_EQ(lines[i].size() - 1, 76);
        }
    }
    QByteArray spaced = bytes;
    // Puts a space, tab, bare LF and space at each line break, so the decoder must drop white
    // space of several kinds rather than just CR LF.
    spaced.replace("\r\n", " \t\n ");
    const QImage back = DocPageCodec::Decode(spaced);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.depth(), 1);
    EXPECT_EQ(back.size(), image.size());
    // Compares the palette index with the colour it yields: index 0 must read as black and any
    // other index as white.
    EXPECT_EQ(back.pixelIndex(10, 10) == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255), back.pixel(10, 10));
    EXPECT_TRUE(DocPageCodec::Decode("not base64 at all!").isNull());
}

TEST(DocPageCodecTest, BareNamesAndUniquePageNames) {
    // One name for each reason to refuse: empty, parent folder, either kind of slash, leading dot,
    // two dots in a row, and a control character.
    for (const char* bad : {"", "../x.PNG", "a/b.PNG", "a\\b.PNG", ".hidden.PNG", "x..PNG", "a\tb.PNG"})
        EXPECT_FALSE(DocPageCodec::IsBareName(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(DocPageCodec::IsBareName(QStringLiteral("IMG_01022024101112123.PNG")));
    EXPECT_FALSE(DocPageCodec::IsPlainControl(QStringLiteral("../C1")));
    EXPECT_TRUE(DocPageCodec::IsPlainControl(QStringLiteral("C1001")));

    // The name is built as month, day, year, hour, minute, second and milliseconds: 01 02 2024 10
    // 11 12 123. With "IMG_" and ".PNG" that makes 4 + 17 + 4 = 25 characters.
    const QDateTime at(QDate(2024, 1, 2), QTime(10, 11, 12, 123));
    const QString first = DocPageCodec::NewPageName(at, {});
    EXPECT_EQ(first, QStringLiteral("IMG_01022024101112123.PNG"));
    EXPECT_EQ(first.size(), 25);
    // Names already taken push the milliseconds up: 123 and 124 are both in the list, so the
    // result ends in 125.
    EXPECT_EQ(DocPageCodec::NewPageName(at, {first.toUpper(), QStringLiteral("IMG_01022024101112124.PNG")}),
              QStringLiteral("IMG_01022024101112125.PNG"));
}

TEST(DocImageStoreTest, BundleTimeIsReadByPositionInUtc) {
    const QDateTime utc(QDate(2024, 5, 1), QTime(12, 0, 0), QTimeZone::utc());
    // This is the same instant in the machine's zone. The bundle text carries no zone, so the
    // results below hold in every zone only if the text is taken as UTC.
    const QDateTime local = utc.toLocalTime();
    EXPECT_TRUE(DocImageStore::BundleTimeEarlier("2024-05-01T11:59:59", local));
    EXPECT_FALSE(DocImageStore::BundleTimeEarlier("2024-05-01T12:00:01", local));
    EXPECT_FALSE(DocImageStore::BundleTimeEarlier("2024-05-01 11:00:00", local)); // no "T": download
    // Text that cannot be read counts as not earlier, even though its remaining digits name an
    // earlier hour.
    EXPECT_FALSE(DocImageStore::BundleTimeEarlier("20x4-05-01T11:00:00", local));
}

using DocImageLoadTest = ImagingFixture;

TEST_F(DocImageLoadTest, NoBundleShowsNothingAndWritesNothingEvenWithLocalFiles) {
    // A readable page is put in the deal's folder although the service has no bundle, which shows
    // that local files alone are not enough to show pages.
    QDir().mkpath(folder());
    ASSERT_TRUE(DocPageCodec::WriteFile(folder() + "IMG_A.PNG", pageImage(1)));
    std::atomic<bool> cancelled{false};
    const auto r = DocImageStore::Fetch(CacheValues(), baseDir_, kControl, cancelled);
    EXPECT_TRUE(r.bundleId.isEmpty());
    EXPECT_TRUE(r.pages.isEmpty());
    EXPECT_FALSE(DocImageStore::ReadStamp(baseDir_, kControl).isValid());
    EXPECT_EQ(field("Regt", "VehWeightOverride"), QString());
}

TEST_F(DocImageLoadTest, LocalCopyInSavedOrderWithIniValuesWhenStampNewerAndCountEqual) {
    // Holding the clock still ties the bundle time and the stamps to one known instant, so the 60
    // seconds added below decide the comparison.
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    saveBundle(3);
    // The saved order is not the name order; the INI carries its own values.
    TQELIniFile ini(0, QString(), DocImageStore::PageIniPath(baseDir_, kControl));
    // Page 1 and page 3 swap places while page 2 keeps the number the save gave it, so the
    // expected order is P3, P2, P1.
    ini.WriteString("IMG_P1.PNG", "Page", "3");
    ini.WriteString("IMG_P3.PNG", "Page", "1");
    ini.WriteString("IMG_P2.PNG", "DocumentType", "BILLSALE");
    // The local copy is used only if its stamp is later than the bundle's time; the save happened
    // at the fixed "now", so this one is a minute ahead.
    DocImageStore::WriteStamp(baseDir_, kControl, clock->now().addSecs(60));
    std::atomic<bool> cancelled{false};
    // Drops the requests recorded so far, so that downloads() below counts those of this Fetch
    // alone.
    stand_.ResetControls();
    const auto r = DocImageStore::Fetch(CacheValues(), baseDir_, kControl, cancelled);
    EXPECT_EQ(r.source, DocImageStore::FetchResult::Source::Local);
    EXPECT_EQ(names(r.pages), QStringList({"IMG_P3.PNG", "IMG_P2.PNG", "IMG_P1.PNG"}));
    EXPECT_EQ(r.pages[1].record.DocumentType, "BILLSALE");
    EXPECT_FALSE(r.pages[0].record.DocumentId.isEmpty());
    EXPECT_EQ(downloads(), 0);
    EXPECT_TRUE(r.completed);
}

TEST_F(DocImageLoadTest, DownloadWhenCountDiffersFileUnreadableOrStampOlder) {
    plat::ScopedFixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 0)));
    const QDateTime now = clock->now();
    // The name labels a failed check, and spoil breaks exactly one of the conditions for using the
    // local copy.
    struct Case {
        const char* name;
        std::function<void(ImagingFixture&)> spoil;
    };
    const QList<Case> cases{
        {"other count", [](ImagingFixture& f) { QFile::remove(f.folder() + "IMG_P2.PNG"); }},
        {"unreadable", [](ImagingFixture& f) {
             // The file stays in place, so the page count still matches and only decoding the
             // content can reveal the damage.
             QFile file(f.folder() + "IMG_P2.PNG");
             file.open(QIODevice::WriteOnly);
             file.write("@@@@");
         }},
        {"stamp older", [now](ImagingFixture& f) {
             // A day before the fixed clock is older than the bundle, which was saved at that
             // clock.
             DocImageStore::WriteStamp(f.baseDir_, kControl, now.addDays(-1));
         }},
    };
    saveBundle(3);
    for (const Case& c : cases) {
        // Each round starts from a stamp that is new enough, so the damage done by spoil is what
        // causes the download. The third case overwrites this stamp again.
        DocImageStore::WriteStamp(baseDir_, kControl, now.addSecs(60));
        c.spoil(*this);
        stand_.ResetControls();
        std::atomic<bool> cancelled{false};
        const auto r = DocImageStore::Fetch(CacheValues(), baseDir_, kControl, cancelled);
        EXPECT_EQ(r.source, DocImageStore::FetchResult::Source::Download) << c.name;
        EXPECT_EQ(downloads(), 1) << c.name;
        EXPECT_EQ(names(r.pages), QStringList({"IMG_P1.PNG", "IMG_P2.PNG", "IMG_P3.PNG"})) << c.name;
        // Page 2 is the one removed or damaged above, so its image shows that the download brought
        // back a good copy.
        EXPECT_TRUE(r.pages[1].image.isNull() == false) << c.name;
    }
}

TEST_F(DocImageLoadTest, CancelledLoadWritesNoStamp) {
    saveBundle(2);
    QDir(folder()).removeRecursively();
    // Kept to prove that the save had written a stamp, since otherwise the erasure below would
    // show nothing.
    const QDateTime before = DocImageStore::ReadStamp(baseDir_, kControl);
    // With the section gone, a valid stamp after the Fetch could only have been written by the
    // cancelled load.
    TQELIniFile(0, QString(), DocImageStore::StampIniPath(baseDir_)).EraseSection(kControl);
    // The flag is already set on entry, so the load has to notice it before it delivers a page.
    std::atomic<bool> cancelled{true};
    const auto r = DocImageStore::Fetch(CacheValues(), baseDir_, kControl, cancelled);
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(r.pages.isEmpty());
    EXPECT_FALSE(DocImageStore::ReadStamp(baseDir_, kControl).isValid());
    EXPECT_TRUE(before.isValid());
}

// Installs the renaming service in place of the fixture's own. Requests then go to renaming_, so
// helpers that read stand_, such as downloads(), do not see them.
class HostileNameTest : public ImagingFixture {
protected:
    // SetUp calls this after construction is finished, so the override is reached and renaming_
    // already exists.
    WebServiceStandIn& service() override { return renaming_; }
    RenamingStandIn renaming_;
};

TEST_F(HostileNameTest, PageNamedOutsideTheFolderIsRefusedAndReported) {
    QList<DocImagePage> pages{page(1, "IMG_P1.PNG"), page(2, "IMG_P2.PNG")};
    ASSERT_TRUE(DocImageStore::Save(CacheValues(), baseDir_, kControl, QString(), pages).ok);
    QDir(folder()).removeRecursively();
    // Set after the save, so the bundle is stored under proper names and only the download reply
    // is altered.
    renaming_.firstName = QStringLiteral("../x.PNG");
    std::atomic<bool> cancelled{false};
    const auto r = DocImageStore::Fetch(CacheValues(), baseDir_, kControl, cancelled);
    // The refused name is reported as it came, and the other page of the same bundle is still
    // loaded.
    EXPECT_EQ(r.skipped, QStringList{"../x.PNG"});
    EXPECT_EQ(names(r.pages), QStringList{"IMG_P2.PNG"});
}

using DocImageSaveTest = ImagingFixture;

TEST_F(DocImageSaveTest, NoPagesNothingToSave) {
    QList<DocImagePage> none;
    const auto r = DocImageStore::Save(CacheValues(), baseDir_, kControl, QString(), none);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "No documents found to save.");
}

TEST_F(DocImageSaveTest, ServiceErrorKeepsIdsAndWritesNoStamp) {
    stand_.SetIneffective(WebServiceStandIn::Op::DocImageService, true);
    QList<DocImagePage> pages{page(1, "IMG_P1.PNG")};
    // An id from an earlier save must survive a failed one, so it is set here to something
    // recognisable.
    pages[0].record.DocumentId = "OLD1";
    const auto r = DocImageStore::Save(CacheValues(), baseDir_, kControl, QString(), pages);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("Image save failed \r\n")) << r.message.toStdString();
    EXPECT_EQ(pages[0].record.DocumentId, "OLD1");
    EXPECT_FALSE(DocImageStore::ReadStamp(baseDir_, kControl).isValid());
}

TEST_F(DocImageSaveTest, SuccessSetsIdsAndFolderEqualsBundle) {
    // Leaves a page file and an INI section that are not in the bundle about to be saved. A
    // successful save must remove both, so that the folder and the INI list exactly the saved
    // pages.
    QDir().mkpath(folder());
    ASSERT_TRUE(DocPageCodec::WriteFile(folder() + "IMG_GONE.PNG", pageImage(9)));
    TQELIniFile(0, QString(), DocImageStore::PageIniPath(baseDir_, kControl)).WriteString("IMG_GONE.PNG", "DocumentId",
                                                                                          "D9");
    QList<DocImagePage> pages{page(1, "IMG_P1.PNG"), page(2, "IMG_P2.PNG")};
    const auto r = DocImageStore::Save(CacheValues(), baseDir_, kControl, QString(), pages);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const auto stored = stand_.Bundle(kControl);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(r.bundleId, stored->bundleId);
    // Ids are matched by position: the first page submitted gets the id of the first stored page.
    EXPECT_EQ(pages[0].record.DocumentId, stored->pages[0].documentId);
    EXPECT_EQ(pages[1].record.DocumentId, stored->pages[1].documentId);
    EXPECT_EQ(QDir(folder()).entryList({"*.PNG"}, QDir::Files), QStringList({"IMG_P1.PNG", "IMG_P2.PNG"}));
    TQELIniFile ini(0, QString(), DocImageStore::PageIniPath(baseDir_, kControl));
    EXPECT_EQ(ini.ReadSections(), QStringList({"IMG_P1.PNG", "IMG_P2.PNG"}));
    EXPECT_TRUE(DocImageStore::ReadStamp(baseDir_, kControl).isValid());

    // Passing true marks the deal's Regt row with "1"; the next test passes false and finds the
    // row's value untouched. The bundle id is written either way.
    DocImageStore::WriteDealRows(kControl, r.bundleId, true);
    EXPECT_EQ(field("Regt2", "BundleID"), r.bundleId);
    EXPECT_EQ(field("Regt", "VehWeightOverride"), "1");
}

TEST_F(DocImageSaveTest, RowsKeepSubmittedStateOnLoad) {
    db::Table t(db::Database::CompanyAlias, "Regt");
    t.open();
    ASSERT_TRUE(t.locate("Control", kControl));
    t.edit();
    // A value other than "1" is put in first, so both a reset and a fresh "1" would be noticed.
    t["VehWeightOverride"].setAsString("2");
    t.post();
    DocImageStore::WriteDealRows(kControl, "BND1", false);
    EXPECT_EQ(field("Regt", "VehWeightOverride"), "2");
    EXPECT_EQ(field("Regt2", "BundleID"), "BND1");
}

TEST_F(DocImageSaveTest, StandInStoreOnDiskOutlivesTheProcess) {
    const QString store = root_.path() + "/standin/DocImages";
    stand_.SetDocumentStoreFolder(store);
    saveBundle(2);
    // A restarted service (another stand-in on the same folder) knows the bundle.
    WebServiceStandIn restarted;
    restarted.SetDocumentStoreFolder(store);
    // From here the store's calls go to the restarted service, which has received no upload
    // itself.
    ScopedWebServices use(restarted);
    QDir(folder()).removeRecursively();
    std::atomic<bool> cancelled{false};
    const auto r = DocImageStore::Fetch(CacheValues(), baseDir_, kControl, cancelled);
    EXPECT_EQ(r.source, DocImageStore::FetchResult::Source::Download);
    EXPECT_EQ(names(r.pages), QStringList({"IMG_P1.PNG", "IMG_P2.PNG"}));
    EXPECT_EQ(r.bundleId, stand_.Bundle(kControl)->bundleId);
}

// The stand-in's store never reads a file past its bound, nor waits on a
// named pipe: a stored page replaced by a 300 MB file or a pipe makes the
// load fail at once, naming the file and why; a page of that size is refused
// at the upload, naming the page.
TEST_F(DocImageSaveTest, StandInStoreRefusesFilesPastTheirBoundNamingThem) {
    using testing_support::StrayEntry;
    const QString store = root_.path() + "/standin/DocImages";
    stand_.SetDocumentStoreFolder(store);
    saveBundle(2);
    const QString stored = store + "/" + kControl + "/IMG_P2.PNG";
    // 314572800 is 300 * 1024 * 1024, and the bound 33554432 is 32 * 1024 * 1024.
    const QString tooLarge = "it holds 314572800 bytes, more than the 33554432 bytes allowed";
    const std::pair<StrayEntry, QString> cases[] = {
        {StrayEntry::LargeFile, tooLarge},
        {StrayEntry::NamedPipe, "it is a named pipe, not a plain file"},
    };
    for (const auto& [kind, why] : cases) {
        SCOPED_TRACE(why.toStdString());
        // The first round removes the real page, the second the large file left by the round
        // before.
        ASSERT_TRUE(QFile::remove(stored));
        ASSERT_TRUE(testing_support::makeStrayEntry(kind, stored));
        QDir(folder()).removeRecursively();
        std::atomic<bool> cancelled{false};
        // Declared outside the lambda so that the result can be checked after the guarded call has
        // ended.
        DocImageStore::FetchResult r;
        EXPECT_TRUE(testing_support::endsWithoutAPipeReader(
            {stored}, [&] { r = DocImageStore::Fetch(CacheValues(), baseDir_, kControl, cancelled); }));
        EXPECT_EQ(r.source, DocImageStore::FetchResult::Source::None);
        EXPECT_TRUE(r.pages.isEmpty());
        EXPECT_TRUE(r.errorText.contains("The stored bundle of deal " + QString(kControl) + " cannot be read: " +
                                         stored + " " + why + "."))
            << r.errorText.toStdString();
    }

    const QString pages = root_.path() + "/upload";
    ASSERT_TRUE(QDir().mkpath(pages));
    ASSERT_TRUE(testing_support::makeStrayEntry(StrayEntry::LargeFile, pages + "/IMG_BIG.PNG"));
    // Calls the upload directly, because it takes page files from a folder, whereas Save takes
    // images in memory and could not be handed a file of this size.
    const DocUploadResult up = UploadDocumentBundle(CacheValues(), "C1002", pages, QString(), {{"IMG_BIG.PNG", "TITLE"}});
    EXPECT_FALSE(up.ok);
    EXPECT_TRUE(up.errorMessage.contains("The page file IMG_BIG.PNG cannot be stored: " + tooLarge + "."))
        << up.errorMessage.toStdString();
}

// A damaged entry where a deal's bundle lock belongs in the stand-in's store
// (a 300 MB sparse file, a named pipe, a folder, a link) never holds the save
// up (with the wait the save would take at least the stand-in's lock wait):
// while it is fresh the save is refused at once, the message naming the lock
// file and what lies there, and the stored bundle stays as it was; once it
// has not changed for the lock time it is taken over and the save goes on.
TEST_F(DocImageSaveTest, ADamagedBundleLockNeverHoldsTheSaveUpAndIsNamed) {
    const QString store = root_.path() + "/standin/DocImages";
    stand_.SetDocumentStoreFolder(store);
    // The lock lies beside the deal's folder in the store, not inside it.
    const QString path = store + "/" + kControl + ".lck";
    ASSERT_TRUE(QDir().mkpath(store));
    for (const auto& [kind, what] : testing_support::DamagedLocks) {
        // Fresh comes before stale for each kind, so the stale round's successful save leaves a
        // bundle for the next kind's fresh round to protect.
        for (const bool stale : {false, true}) {
            SCOPED_TRACE(std::string(what) + (stale ? ", stale" : ", fresh"));
            QFile::remove(path + ".pipe"); // the pipe a link points to
            ASSERT_TRUE(testing_support::makeStrayEntry(kind, path));
            // An age of 3 * 60 is past the lock time, while 0 makes the entry look just written.
            ASSERT_TRUE(testing_support::setEntryAge(path, stale ? 3 * 60 : 0));
            // There is no bundle in the very first round, so both its absence and its id are
            // compared later.
            const auto before = stand_.Bundle(kControl);
            QList<DocImagePage> pages{page(1, QStringLiteral("IMG_P1.PNG"))};
            QElapsedTimer took;
            took.start();
            const auto result = DocImageStore::Save(CacheValues(), baseDir_, kControl, QString(), pages);
            // Applies to both rounds: taking over a stale entry must not use up the wait either.
            EXPECT_LT(took.elapsed(), WebServiceStandIn::StoreLockWaitMs);
            EXPECT_EQ(result.ok, stale) << result.message.toStdString();
            if (stale) {
                // The lock taken over is released again after the save, so nothing remains at its
                // path.
                EXPECT_FALSE(QFileInfo::exists(path));
                ASSERT_TRUE(stand_.Bundle(kControl).has_value());
                EXPECT_TRUE(QFileInfo::exists(store + "/" + kControl + "/BUNDLE.TXT"));
                continue;
            }
            EXPECT_TRUE(result.message.contains("The bundle could not be stored.")) << result.message.toStdString();
            EXPECT_TRUE(result.message.contains(path)) << result.message.toStdString();
            EXPECT_TRUE(result.message.contains(what)) << result.message.toStdString();
            EXPECT_EQ(stand_.Bundle(kControl).has_value(), before.has_value());
            if (before && stand_.Bundle(kControl)) {
                EXPECT_EQ(stand_.Bundle(kControl)->bundleId, before->bundleId);
            }
            // A refused save leaves the entry where it was, so it is cleared here before the next
            // round creates its own.
            ASSERT_TRUE(plat::StationLock::ClearDamaged(path));
        }
    }
}
