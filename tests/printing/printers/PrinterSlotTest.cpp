/*
 * Checks how a station's printer slots are stored, shown and edited, with fake printers and a
 * scripted UI in place of the real ones. A slot object reads and writes its section of an INI
 * file, the linked combos turn the printer catalogue into a choice of printer and bin, and the
 * dialog joins both and writes on OK. Some tests pass their own INI path. Those that use the
 * default path point AppPaths at a temporary data root, free the shared slot object around that
 * switch and restore AppPaths at the end. Others count the questions that reach the print system.
 */
#include "tests/common/FakePrinterCatalogue.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/PrintWithoutPrinter.h"
#include "printing/printers/StationPrinterFile.h"
#include "printing/printers/TPaperBinCombo.h"
#include "printing/printers/TPrinterCombo.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/printers/ReportError.h"

#include "core/config/TQELApplication.h"
#include "core/config/TQELIniFile.h"
#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Installs three printers whose order the tests use as indexes: Office 0, Laser 1, Tags 2, with
// "PDF file" listed after them. Laser lists bin 15 before bin 1, so a bin's position and its
// number cannot be mixed up unnoticed, and Tags has no bins.
struct SlotFixture : ::testing::Test {
    SlotFixture() {
        printers->addPrinter("Office", {{"Upper tray", 1}, {"Lower tray", 2}, {"Auto select", 7}});
        printers->addPrinter("Laser", {{"Tray 2", 15}, {"Tray 1", 1}});
        printers->addPrinter("Tags", {});
        printers->setDefaultPrinter("Office");
    }
    // Runs before the members are destroyed, so the shared slot object goes while the fake
    // printers and the scripted UI are still in place.
    ~SlotFixture() override { FreePrinterSettings(); }
    QString ini() const { return dir.filePath("PLPrinter.INI"); }

    QTemporaryDir dir;
    ScopedFakePrinters printers;
    plat::ScopedScriptedUi ui;
};

} // namespace

TEST_F(SlotFixture, MissingFileGivesTheDefaults) {
    TWOXPrinterSetting slot(4, ini());
    EXPECT_EQ(slot.Section(), "PrinterSetting4");
    // With no stored name the slot answers with the catalogue's default printer.
    EXPECT_EQ(slot.PrinterName(), "Office");
    EXPECT_EQ(slot.PaperIndex(), 0);
    EXPECT_EQ(slot.PaperLength(), 0);
    EXPECT_EQ(slot.TopMargin(), 0);
    EXPECT_EQ(slot.LeftMargin(), 0);
    EXPECT_EQ(slot.PrinterIndex(), 0);
    // Reading a slot must not create the file.
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(SlotFixture, SlotsRoundTripThroughTheIniFile) {
    TWOXPrinterSetting slot(2, ini());
    slot.SetPrinterName("Laser");
    slot.SetPaperIndex(15);
    // Lengths are signed, so a negative value has to survive the round trip.
    slot.SetPaperLength(-25);
    slot.SetTopMargin(10);
    slot.SetLeftMargin(5);
    TWOXPrinterSetting other(6, ini());
    other.SetPrinterName("Tags");
    const QString text = QString::fromUtf8(testing_support::readFile(ini()));
    // Values go to the station's own section, whose name OwnSection derives from the plain one.
    EXPECT_TRUE(text.contains("[" + StationPrinterFile::OwnSection("PrinterSetting2") + "]")) << text.toStdString();
    EXPECT_TRUE(text.contains("PaperIndex=15"));
    EXPECT_TRUE(text.contains("[" + StationPrinterFile::OwnSection("PrinterSetting6") + "]"));

    // A new object for slot 2 proves that the values come from the file and not from the object
    // that set them.
    TWOXPrinterSetting again(2, ini());
    EXPECT_EQ(again.PrinterName(), "Laser");
    EXPECT_EQ(again.PaperIndex(), 15);
    EXPECT_EQ(again.PaperLength(), -25);
    EXPECT_EQ(again.TopMargin(), 10);
    EXPECT_EQ(again.LeftMargin(), 5);
    EXPECT_EQ(again.PrinterIndex(), 1);

    // A change made outside is seen at the next read.
    testing_support::writeFile(ini(), "[printersetting2]\nprintername=Tags\npaperindex=4\n");
    // The rewritten file holds just the plain section in lower case. The same object finds it, so
    // names are matched without regard to case, the plain section serves when the station has
    // none, and values are not kept between calls.
    EXPECT_EQ(again.PrinterName(), "Tags");
    EXPECT_EQ(again.PaperIndex(), 4);
    EXPECT_TRUE(ui->shown().isEmpty());
}

TEST_F(SlotFixture, PrinterIndexOfMissingAndUndefinedPrinters) {
    testing_support::writeFile(ini(), "[PrinterSetting1]\nPrinterName=Gone\n[PrinterSetting3]\nPrinterName=\n");
    // A stored printer that is not installed gives -1 without a message. It is not replaced by the
    // default printer.
    EXPECT_EQ(TWOXPrinterSetting(1, ini()).PrinterIndex(), -1);
    EXPECT_TRUE(ui->shown().isEmpty());
    TWOXPrinterSetting undefined(3, ini());
    EXPECT_EQ(undefined.PrinterIndex(), 0);
    // The second call repeats the message, because the default is used for the answer and not
    // stored in the slot.
    EXPECT_EQ(undefined.PrinterIndex(), 0);
    EXPECT_EQ(ui->texts(), QStringList({"Printer was not defined.  Selecting default pritner.",
                                        "Printer was not defined.  Selecting default pritner."}));
}

// GetPrinterSetting hands out a single object and switches it to the slot asked for last. A holder
// of slot 2 therefore reads and writes slot 6 after the second call, so the pointer must not be
// kept across another request.
TEST_F(SlotFixture, SharedSlotObjectSwitchesForEveryHolder) {
    testing_support::TempDataRoot root;
    TQELApplication paths("/opt/prog/plovan", root.path());
    TQELApplication* old = AppPaths;
    AppPaths = &paths;
    // Freed after AppPaths has changed, so that the next request builds the shared object on the
    // temporary root's file.
    FreePrinterSettings();
    TWOXPrinterSetting* a = GetPrinterSetting(2);
    TWOXPrinterSetting* b = GetPrinterSetting(6);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->Section(), "PrinterSetting6");
    EXPECT_EQ(a->IniPath(), root.dataRoot() + "PLPrinter.INI");
    a->SetPaperIndex(3);
    // Without a path argument the slot uses the default file, the same one the shared object wrote
    // to.
    EXPECT_EQ(TWOXPrinterSetting(6).PaperIndex(), 3);
    FreePrinterSettings();
    AppPaths = old;
}

TEST_F(SlotFixture, PaperBinComboMatchesBinNumbersExactly) {
    TPaperBinCombo bins;
    // Items have the form name=number. The number is what is stored and compared, and the name is
    // what the user sees.
    bins.setBinItems({"Tray 2=15", "Tray 1=1"});
    EXPECT_EQ(bins.itemText(0), "Tray 2"); // only the name is shown
    bins.SetPaperBin(1);
    EXPECT_EQ(bins.currentText(), "Tray 1"); // "=15" does not count as bin 1
    EXPECT_EQ(bins.PaperBin(), 1);
    // A number that is not in the list selects the first bin.
    bins.SetPaperBin(99);
    EXPECT_EQ(bins.currentText(), "Tray 2");
    // A bin whose number cannot be read counts as -1, the same answer as for an empty list.
    bins.setBinItems({"Odd=x"});
    EXPECT_EQ(bins.PaperBin(), -1);
    bins.setBinItems({});
    bins.SetPaperBin(1);
    EXPECT_EQ(bins.PaperBin(), -1);
    EXPECT_EQ(bins.currentText(), "");
}

TEST_F(SlotFixture, PrinterComboFillsTheLinkedBins) {
    TPrinterCombo combo;
    EXPECT_EQ(combo.count(), 4); // the three printers and "PDF file"
    EXPECT_EQ(combo.itemText(3), "PDF file");
    EXPECT_EQ(combo.PrinterName(), "");
    TPaperBinCombo bins;
    combo.SetPaperBinCombo(&bins);
    EXPECT_EQ(bins.count(), 0); // nothing selected yet
    combo.SetPrinterName("Laser");
    EXPECT_EQ(combo.PrinterName(), "Laser");
    ASSERT_EQ(bins.count(), 2);
    EXPECT_EQ(bins.binItem(0), "Tray 2=15");
    EXPECT_EQ(bins.currentText(), "Tray 2");
    // An unknown name falls back to the default printer, and the linked bins follow: Office has
    // three.
    combo.SetPrinterName("Not installed");
    EXPECT_EQ(combo.PrinterName(), "Office");
    EXPECT_EQ(bins.count(), 3);
    combo.SetPrinterName("Tags");
    // A printer without bins empties the linked combo, so no bin of the printer before it stays
    // selected.
    EXPECT_EQ(bins.count(), 0);
    EXPECT_EQ(bins.currentIndex(), -1);

    // Choosing a printer asks for its bins, so a device that fails there makes SetPrinterName
    // throw.
    printers->setBroken("Laser");
    try {
        combo.SetPrinterName("Laser");
        FAIL() << "expected a printer error";
    } catch (const rpt::ReportError& e) {
        EXPECT_EQ(e.message(), "Printer device load failure: Laser");
    }
}

#include "printing/printers/TdlgPrinterSlots.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTest>

TEST_F(SlotFixture, SlotDialogEditsEachSlot) {
    testing_support::TempDataRoot root;
    TQELApplication paths("/opt/prog/plovan", root.path());
    TQELApplication* old = AppPaths;
    AppPaths = &paths;
    FreePrinterSettings();
    {
        // Each temporary object writes its key at once, so slot 6 is stored before the dialog
        // opens.
        TWOXPrinterSetting(6).SetPrinterName("Laser");
        TWOXPrinterSetting(6).SetPaperIndex(1);
        TWOXPrinterSetting(6).SetTopMargin(12);
        TdlgPrinterSlots dlg;
        EXPECT_EQ(dlg.currentSlot(), 1);
        EXPECT_EQ(dlg.printerCombo()->PrinterName(), "Office");
        // The margins are locked for slot 1 and open for slot 6 below.
        EXPECT_FALSE(dlg.topMargin()->isEnabled());
        // Setting a combo in code does not fire Qt's activated signal, so the test emits it to
        // have the dialog note the change.
        dlg.binCombo()->SetPaperBin(2);
        emit dlg.binCombo()->activated(dlg.binCombo()->currentIndex()); // as a user's choice
        dlg.selectSlot(6); // switching slots writes nothing yet
        // A new object reads the file, which still lacks the bin chosen in the dialog.
        EXPECT_EQ(TWOXPrinterSetting(1).PaperIndex(), 0);
        EXPECT_EQ(dlg.printerCombo()->PrinterName(), "Laser");
        EXPECT_EQ(dlg.binCombo()->currentText(), "Tray 1");
        EXPECT_EQ(dlg.topMargin()->value(), 12);
        EXPECT_TRUE(dlg.topMargin()->isEnabled());
        dlg.leftMargin()->setValue(-30);
        // OK stores the edits of both visited slots: bin 2 for slot 1, which is no longer on show,
        // and the left margin for slot 6.
        dlg.accept();
        EXPECT_EQ(TWOXPrinterSetting(6).LeftMargin(), -30);
        EXPECT_EQ(TWOXPrinterSetting(6).TopMargin(), 12);
        EXPECT_EQ(TWOXPrinterSetting(1).PaperIndex(), 2);
        // The reports slot keeps no adjustments, and only changed keys are
        // written: slot 1's printer stays "the current printer".
        TQELIniFile file(0, "", TWOXPrinterSetting::DefaultIniPath());
        EXPECT_FALSE(file.KeyExists("PrinterSetting1", "PaperLength"));
        EXPECT_FALSE(file.KeyExists("PrinterSetting1", "PrinterName"));
    }
    FreePrinterSettings();
    AppPaths = old;
}

// Every question to the print system is a round trip to the print server
// (for a printer's bins often to the printer itself). While a listing scope
// lives each question is asked once: the printer list, the default printer
// and each printer's bins, a printer's failure included; once it ends the
// system is asked afresh, so a printer installed meanwhile shows.
TEST_F(SlotFixture, AListingScopeAsksThePrintSystemOncePerQuestion) {
    printers->addPrinter("Broken Jet");
    printers->setBroken("Broken Jet");
    PrinterCatalogue& catalogue = printerCatalogue();
    {
        PrinterListingScope listing;
        // Three rounds of the same questions must cost one request each. The failing printer
        // throws again in every round, so its error is remembered like an answer.
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(catalogue.printers(), (QStringList{"Office", "Laser", "Tags", "Broken Jet", "PDF file"}));
            EXPECT_EQ(catalogue.defaultPrinter(), "Office");
            EXPECT_EQ(catalogue.paperBins("Laser").size(), 2);
            EXPECT_EQ(catalogue.indexOf("Tags"), 2);
            try {
                catalogue.paperBins("Broken Jet");
                ADD_FAILURE() << "a broken printer's bins were listed";
            } catch (const rpt::ReportError& e) {
                EXPECT_EQ(e.message(), "Printer device load failure: Broken Jet");
            }
        }
        {
            PrinterListingScope inner; // a dialog opened from the dialog
            // Office is first asked inside the inner scope and once more after it has ended. The
            // count of 1 below shows that scopes share their answers and that the end of an inner
            // one does not drop them.
            EXPECT_EQ(catalogue.paperBins("Office").size(), 3);
        }
        EXPECT_EQ(catalogue.paperBins("Office").size(), 3);
        EXPECT_EQ(printers->asked().printers, 1);
        EXPECT_EQ(printers->asked().defaultPrinter, 1);
        // The hash is compared whole, so it also proves that no other printer was asked for its
        // bins; indexOf("Tags") needs just the list.
        EXPECT_EQ(printers->asked().bins, (QHash<QString, int>{{"Laser", 1}, {"Broken Jet", 1}, {"Office", 1}}));
    }
    printers->addPrinter("Counter");
    printers->clearAsked();
    // The new printer gets index 4, after Office, Laser, Tags and Broken Jet. An answer kept from
    // the ended scope would not contain it.
    EXPECT_EQ(catalogue.indexOf("Counter"), 4);
    EXPECT_EQ(catalogue.paperBins("Laser").size(), 2);
    EXPECT_EQ(catalogue.paperBins("Laser").size(), 2);
    EXPECT_EQ(printers->asked().printers, 1);
    EXPECT_EQ(printers->asked().bins.value("Laser"), 2); // no scope: asked each time
}

// The printer settings dialog shows the same printers and bins slot after
// slot, and asks the print system once per printer while it is open.
TEST_F(SlotFixture, SlotDialogAsksForEachPrinterOnce) {
    testing_support::TempDataRoot root;
    TQELApplication paths("/opt/prog/plovan", root.path());
    TQELApplication* old = AppPaths;
    AppPaths = &paths;
    FreePrinterSettings();
    // Slots 2, 5 and 6 get printers. The other three have none stored and show the default,
    // Office.
    TWOXPrinterSetting(2).SetPrinterName("Laser");
    TWOXPrinterSetting(5).SetPrinterName("Tags");
    TWOXPrinterSetting(6).SetPrinterName("Laser");
    // The setup may have asked the print system itself, so counting starts anew right before the
    // dialog opens.
    printers->clearAsked();
    {
        TdlgPrinterSlots dlg;
        dlg.show();
        // value(0) gives null when the dialog has no combo, which the next line catches. The test
        // takes the first combo found for the slot selector.
        auto* slotBox = dlg.findChildren<QComboBox*>().value(0);
        ASSERT_TRUE(slotBox);
        slotBox->setFocus();
        const QStringList shown[] = {{"Office", "Upper tray"}, {"Laser", "Tray 2"}, {"Office", "Upper tray"},
                                     {"Office", "Upper tray"}, {"Tags", ""},        {"Laser", "Tray 2"}};
        for (int slot = 1; slot <= 6; ++slot) {
            // The dialog opens on slot 1, so the key is pressed from the second round on: five
            // presses reach slot 6.
            if (slot > 1)
                QTest::keyClick(slotBox, Qt::Key_Down);
            ASSERT_EQ(dlg.currentSlot(), slot);
            EXPECT_EQ(dlg.printerCombo()->PrinterName(), shown[slot - 1][0]) << slot;
            EXPECT_EQ(dlg.binCombo()->currentText(), shown[slot - 1][1]) << slot;
        }
        EXPECT_EQ(printers->asked().printers, 1);
        // Office is shown for three slots and Laser for two, yet each is asked for its bins once.
        for (const QString& printer : QStringList{"Office", "Laser", "Tags"})
            EXPECT_EQ(printers->asked().bins.value(printer), 1) << printer.toStdString();
        dlg.reject();
    }
    printers->clearAsked();
    {
        // The first dialog and its remembered answers are gone by now; opening a new one is enough
        // to cause a new request.
        TdlgPrinterSlots again; // the next opening asks afresh
        EXPECT_EQ(printers->asked().printers, 1);
    }
    FreePrinterSettings();
    AppPaths = old;
}

#include "printing/printers/CupsPrinterCatalogue.h"

TEST(PrinterBins, InputSlotsKeepTheStoredBinNumbers) {
    // Known keywords map to fixed numbers whatever their case, as "top" and "Upper" show. These
    // numbers are what the slots store, so changing one would send existing slots to another bin.
    const std::pair<const char*, int> known[] = {{"top", 1},    {"Upper", 1},  {"bottom", 2}, {"middle", 3},
                                                 {"manual", 4}, {"envelope", 5}, {"auto", 7},  {"tractor", 8},
                                                 {"large-capacity", 11}, {"cassette", 14}};
    for (const auto& [keyword, number] : known)
        EXPECT_EQ(CupsPrinterCatalogue::binNumberOf(keyword, 0), number) << keyword;
    EXPECT_EQ(CupsPrinterCatalogue::binNumberOf("tray-1", 0), 256);
    // An unknown keyword gets 256 plus its position, so the second entry becomes 256 + 1 = 257.
    EXPECT_EQ(CupsPrinterCatalogue::binNumberOf("tray-2", 1), 257);

    const QList<PaperBin> bins{{"Tray 2", 15}, {"Tray 1", 1}};
    // The search goes by bin number and not by position: 1 finds the second entry. Null means that
    // the printer has no such bin.
    ASSERT_TRUE(findPaperBin(bins, 1));
    EXPECT_EQ(findPaperBin(bins, 1)->name, "Tray 1");
    EXPECT_EQ(findPaperBin(bins, 5), nullptr);
}

// What the slot dialog writes: viewing and Cancel write nothing, a slot
// printer that is not installed here is kept, OK writes only what changed.
TEST_F(SlotFixture, SlotDialogWritesOnlyOnOk) {
    testing_support::TempDataRoot root;
    TQELApplication paths("/opt/prog/plovan", root.path());
    TQELApplication* old = AppPaths;
    AppPaths = &paths;
    FreePrinterSettings();
    const QString path = TWOXPrinterSetting::DefaultIniPath();
    TWOXPrinterSetting(3).SetPrinterName("Plotter on the old PC");
    TWOXPrinterSetting(3).SetPaperIndex(4);
    // The file's bytes are kept, so that any write by the cancelled dialog would show, even one
    // that stores the same values in another layout.
    const QByteArray before = testing_support::readFile(path);
    {
        TdlgPrinterSlots dlg;
        // Visiting the slots loads them into the controls, and that must not count as a change.
        for (int slot = 1; slot <= 6; ++slot)
            dlg.selectSlot(slot);
        dlg.selectSlot(3);
        EXPECT_EQ(dlg.printerCombo()->PrinterName(), "Office"); // shown: the current printer
        EXPECT_TRUE(dlg.printerNote().contains("Plotter on the old PC"));
        dlg.topMargin()->setValue(25);
        dlg.reject();
    }
    EXPECT_EQ(testing_support::readFile(path), before); // Cancel: nothing written
    {
        // The same margin edit as before, now confirmed. The checks below show that the printer
        // and bin on display do not replace the stored ones.
        TdlgPrinterSlots dlg;
        dlg.selectSlot(3);
        dlg.topMargin()->setValue(25);
        dlg.accept();
    }
    EXPECT_EQ(TWOXPrinterSetting(3).PrinterName(), "Plotter on the old PC");
    EXPECT_EQ(TWOXPrinterSetting(3).PaperIndex(), 4);
    EXPECT_EQ(TWOXPrinterSetting(3).TopMargin(), 25);
    {
        TdlgPrinterSlots dlg;
        dlg.selectSlot(3);
        // The index comes from a search by name, and the signal is emitted by hand because
        // setCurrentIndex alone does not report a user's choice.
        const int laser = dlg.printerCombo()->findText("Laser");
        dlg.printerCombo()->setCurrentIndex(laser);
        emit dlg.printerCombo()->activated(laser); // the user picks another printer
        EXPECT_TRUE(dlg.printerNote().isEmpty());
        dlg.accept();
    }
    EXPECT_EQ(TWOXPrinterSetting(3).PrinterName(), "Laser");
    // The stored bin 4 belonged to the old printer. Laser's first listed bin is 15, although its
    // other bin has the lower number.
    EXPECT_EQ(TWOXPrinterSetting(3).PaperIndex(), 15); // the new printer's first bin
    FreePrinterSettings();
    AppPaths = old;
}

// "Printer was not defined" only for a name stored empty.
TEST_F(SlotFixture, UndefinedPrinterMessageOnlyForAnEmptyName) {
    // A missing key and an empty name differ: without a key the default printer is taken silently,
    // with an empty name a message comes first. With an empty catalogue the index is -1.
    const struct {
        const char* stored; // nullptr: no key
        bool noPrinters;
        int index;
        int messages;
    } cases[] = {
        {nullptr, false, 0, 0},
        {nullptr, true, -1, 0},
        {"", false, 0, 1},
        {"Laser", false, 1, 0},
        {"Gone", false, -1, 0},
    };
    for (const auto& c : cases) {
        FakePrinterCatalogue none;
        FakePrinterCatalogue& catalogue = c.noPrinters ? none : printers.get();
        setPrinterCatalogue(&catalogue);
        // Removing the file keeps one case's stored name from reaching the next.
        QFile::remove(ini());
        TWOXPrinterSetting slot(2, ini());
        if (c.stored)
            slot.SetPrinterName(c.stored);
        ui->clear();
        EXPECT_EQ(slot.PrinterIndex(), c.index) << (c.stored ? c.stored : "<none>");
        EXPECT_EQ(ui->shown().size(), c.messages) << (c.stored ? c.stored : "<none>");
        if (c.messages) {
            EXPECT_EQ(ui->texts(), QStringList({"Printer was not defined.  Selecting default pritner."}));
        }
        // The catalogue installed above may be the local one, which dies at the end of this round,
        // so the fixture's must be put back first.
        setPrinterCatalogue(&printers.get());
    }
}

// "PDF file" is a printer of every list with one paper bin, and a slot set
// to it keeps it.
TEST_F(SlotFixture, PdfFileIsOfferedWithItsBin) {
    TPrinterCombo combo;
    TPaperBinCombo bins;
    combo.SetPaperBinCombo(&bins);
    combo.SetPrinterName("PDF file");
    EXPECT_EQ(combo.PrinterName(), "PDF file");
    ASSERT_EQ(bins.count(), 1);
    EXPECT_EQ(bins.currentText(), "Automatically Select");
    // This bin has a number of its own, 7, so a slot can store it like a tray.
    EXPECT_EQ(bins.PaperBin(), 7);
    TWOXPrinterSetting slot(1, ini());
    slot.SetPrinterName("PDF file");
    // The index is looked up and not written as a number, because "PDF file" comes after however
    // many printers there are.
    EXPECT_EQ(slot.PrinterIndex(), printerCatalogue().printers().indexOf("PDF file"));
    EXPECT_TRUE(ui->shown().isEmpty());
}

// The stations sharing a data root share its printer-slot file, but each
// keeps its own printers, bins, answers for slots without a printer and
// "PDF file" folder: what one station sets never changes another's. The
// shared file of an older version is every station's starting point until
// the station sets its own; a station that forgets an answer no longer
// reads the shared one.
TEST_F(SlotFixture, EachStationKeepsItsOwnSlotsAnswersAndFolder) {
    using testing_support::ScopedStation;
    testing_support::TempDataRoot root;
    TQELApplication paths("/opt/prog/plovan", root.path());
    TQELApplication* old = AppPaths;
    AppPaths = &paths;
    const QString file = root.dataRoot() + "PLPrinter.INI";
    // As an older version left it, shared by every station.
    testing_support::writeFile(file, "[PrinterSetting1]\r\nPrinterName=Tags\r\nPaperIndex=2\r\n"
                                     "[WithoutPrinter]\r\nSlot5=PDF file\r\n[PdfFile]\r\nFolder=/srv/shared\r\n");
    {
        // Until the scope ends the code runs as DESK1. That station has stored nothing yet, so the
        // shared sections answer.
        ScopedStation one("DESK1");
        EXPECT_EQ(TWOXPrinterSetting(1).PrinterName(), "Tags");
        EXPECT_EQ(PrintWithoutPrinter::StoredAnswer(5), PrintWithoutPrinter::Output::PdfFile);
        EXPECT_EQ(PdfFilePrinter::RememberedFolder(), "/srv/shared");
        TWOXPrinterSetting(1).SetPrinterName("Laser");
        TWOXPrinterSetting(1).SetPaperIndex(15);
        PrintWithoutPrinter::StoreAnswer(3, PrintWithoutPrinter::Output::Screen);
        // Storing no answer must hide the shared one. DESK1 reads nothing for slot 5 later on,
        // although the shared section still says "PDF file".
        PrintWithoutPrinter::StoreAnswer(5, std::nullopt);
        PdfFilePrinter::RememberFolder("/srv/one");
    }
    {
        ScopedStation two("DESK2");
        // DESK2 still sees Tags, bin 2 and the shared folder, so DESK1's writes went neither to
        // the shared sections nor to DESK2.
        EXPECT_EQ(TWOXPrinterSetting(1).PrinterName(), "Tags");
        EXPECT_EQ(TWOXPrinterSetting(1).PaperIndex(), 2);
        EXPECT_EQ(TWOXPrinterSetting(1).PrinterIndex(), 2);
        EXPECT_EQ(PrintWithoutPrinter::StoredAnswer(3), std::nullopt);
        EXPECT_EQ(PrintWithoutPrinter::StoredAnswer(5), PrintWithoutPrinter::Output::PdfFile);
        EXPECT_EQ(PdfFilePrinter::RememberedFolder(), "/srv/shared");
        TWOXPrinterSetting(1).SetPrinterName("Office");
        PdfFilePrinter::RememberFolder("/srv/two");
    }
    // Back as DESK1, after DESK2 has written its own printer and folder, to show that neither
    // station overwrote the other.
    ScopedStation one("DESK1");
    EXPECT_EQ(TWOXPrinterSetting(1).PrinterName(), "Laser");
    EXPECT_EQ(TWOXPrinterSetting(1).PaperIndex(), 15);
    EXPECT_EQ(TWOXPrinterSetting(1).PrinterIndex(), 1);
    EXPECT_EQ(PrintWithoutPrinter::StoredAnswer(3), PrintWithoutPrinter::Output::Screen);
    EXPECT_EQ(PrintWithoutPrinter::StoredAnswer(5), std::nullopt);
    EXPECT_EQ(PdfFilePrinter::RememberedFolder(), "/srv/one");
    // The shared sections stay as the older version left them.
    TQELIniFile shared(0, QString(), file);
    // Read straight from the file by section name, past the lookup that prefers a station's own
    // section.
    EXPECT_EQ(shared.ReadString("PrinterSetting1", "PrinterName", ""), "Tags");
    EXPECT_EQ(shared.ReadString("PdfFile", "Folder", ""), "/srv/shared");
    EXPECT_EQ(shared.ReadString("Station DESK2 PdfFile", "Folder", ""), "/srv/two");
    AppPaths = old;
}
