// The weight class of a passenger car whose GVW box was left empty, on the
// night's reports, in the running program: the car's weight is its rated
// weight, 4036 pounds, so the 3700-pound class it prints is "+3700". A title
// deal of such a car is sent by the clerk's keys and completed; a tag
// return of another, taken back the same day, is in the company's deals as
// the program stored it. The next start finds the night due and builds the
// day's reports; the clerk prints them from Reports > Bundle on a station
// without a printer, answering "Write to a PDF file", and the Complete
// Transaction Report and the Tag Return Report are read back from their PDF
// files.
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "platform/db/Database.h"
#include "printing/printers/PdfFilePrinter.h"
#include "shell/daily/TBundleForm.h"
#include "shell/daily/TOvernightForm.h"
#include "tests/shell/program/InstalledDailyProcessing.h"
#include "tests/shell/program/NightlySchedule.h"
#include "tests/shell/program/PdfLines.h"
#include "tests/shell/program/RegListKeys.h"
#include "tests/support/CommandKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using testing_support::waitFor;

// The clerk of these days: the transmit's dialogs answered (Send All, the
// host's answer committed), the night's window closed once its Close is
// enabled, the first day of Bundle Reports picked by a click and printed with
// Print, the question of a station without a printer answered "Write to a
// PDF file" into `folder`.
struct WeightReportsClerk {
    QString folder;
    QStringList transmitted;
    int nights = 0;
    bool printed = false; // the Bundle window's Print done
    ProgramClerk clerk{[this](QWidget* modal, QStringList&) {
        return list_keys::answerTransmitDialogs(modal, transmitted) || closeNight(modal) || printBundle(modal) ||
               ProgramClerk::WritePdfFilesInto(modal, folder);
    }};

private:
    bool closeNight(QWidget* modal) {
        auto* night = dynamic_cast<TOvernightForm*>(modal);
        if (!night || !night->CloseBtn->isEnabled())
            return night != nullptr;
        ++nights;
        QTest::mouseClick(night->CloseBtn, Qt::LeftButton);
        return true;
    }
    bool printBundle(QWidget* modal) {
        auto* bundle = dynamic_cast<TBundleForm*>(modal);
        if (!bundle || bundle->ReportList->count() == 0)
            return bundle != nullptr;
        if (printed) {
            // Printed: the window left by its Exit.
            if (!left)
                QTest::mouseClick(bundle->ExitBtn, Qt::LeftButton);
            left = true;
            return true;
        }
        if (printing)
            return true;
        printing = true;
        QListWidget* days = bundle->ReportList;
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualItemRect(days->item(0)).center());
        // Print asks where the print-outs go: clicked from a timer of its
        // own; the click returns once the print-outs are written.
        QPointer<TBundleForm> guard(bundle);
        QTimer::singleShot(0, [this, guard] {
            if (guard)
                QTest::mouseClick(guard->PrintBtn, Qt::LeftButton);
            printed = true;
        });
        return true;
    }
    bool printing = false, left = false;
};

// A title deal of a passenger car, ready to send: its rated weight 4036
// pounds, its GVW box left empty.
RunningProgram::DealFields titleDealOfACar(const QString& control) {
    return {{"Control", control},          {"StateCode", "MD01"},       {"TransactionStatus", "V"},
            {"TransType", "REGT"},         {"PlateTagCode", "N"},       {"RegMonths", "24"},
            {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},       {"VehMake", "TOYT"},
            {"VehType", "A"},              {"VehGVW", "4036"},          {"Own1Type", "I"},
            {"Own1LastName", "DOE"},       {"Own1FirstName", "JANE"},   {"OwnAddress1", "5 ELM ST"},
            {"OwnCity", "TOWSON"},         {"OwnState", "MD"},          {"OwnZIP", "21204"},
            {"LienNames", "N"},            {"TitleFee", "100"},         {"Lease2Character", "BLK"},
            {"NotaryDate", fixture_dates::stored(fixture_dates::fromToday(0))}};
}

// A tag return completed today as the program stores it, of a passenger car
// of 4036 pounds whose state record gave no gross weight.
RunningProgram::DealFields tagReturnOfACar(const QString& control) {
    const QString today = fixture_dates::stored(fixture_dates::fromToday(0));
    return {{"CompanyCode", "DEMO0001"},  {"Control", control},          {"TransactionStatus", "T"},
            {"StateCode", "MD01"},        {"UserId", "CLERK"},           {"TransType", "REGT"},
            {"TransStat", "0R"},          {"DMVDate", today},            {"EFTAmount", "2000"},
            {"QelLevel", "3"},            {"OwnNames", "1"},             {"Own1FirstName", "MARY K"},
            {"Own1LastName", "JONES"},    {"Own1Type", "I"},             {"OwnAddress1", "1407 E FORT AVE"},
            {"OwnCity", "BALTIMORE"},     {"OwnState", "MD"},            {"OwnZIP", "21230"},
            {"OwnSupp1", "J52018473629"}, {"Own2Character", today},      {"Lien1FirstName", "2027 4418203"},
            {"InsEffDate", today},        {"InsType", "N"},              {"LeaseNames", "C"},
            {"LeaseChg1", "U"},           {"LeaseChg2", "U"},            {"LeaseMailZIP", "C"},
            {"VehicleStatus", "U"},       {"Dealer", "D1234"},           {"VehType", "A"},
            {"VehMake", "FORD"},          {"VehBody", "4D"},             {"VehYear", "2016"},
            {"VehVIN", "1FAHP2E86GG100247"}, {"VehGVW", "4036"},         {"PlateExpDate", "20270331"},
            {"PlateTagCode", "CP"},       {"Plate", "2DX4817"},          {"Fee4", "2000"},
            {"Msg1", "    D 0000000000000000000000000000000000000000002000000000000000020000002000"}};
}

// The lines of a written print-out from the one whose first word is
// `control` on (its deal's lines), up to the next line of dashes.
QStringList dealLines(const QStringList& lines, const QString& control) {
    QStringList out;
    for (const QString& line : lines) {
        if (out.isEmpty() && !line.startsWith(control + ' '))
            continue;
        if (!out.isEmpty() && line.startsWith("---"))
            break;
        out << line;
    }
    return out;
}

} // namespace

TEST(WeightClassReportsInTheProgram, ACarsRatedWeightGivesItsClassOnTheNightsReports) {
    QTemporaryDir out;
    WeightReportsClerk clerk;
    clerk.folder = out.filePath("print-outs");
    plat::ScopedFixedClock clock(fixture_dates::shippedStickersDay());
    const InstalledDailyProcessing nightlyRun;
    RunningProgram program; // no printer: the print-outs go to PDF files
    ASSERT_TRUE(program.start()) << clerk.clerk.boxes.join('|').toStdString();
    PdfFilePrinter::ForgetRunFolder();
    const QDate day = fixture_dates::fromToday(0);
    storeNextNightlyRun(QDateTime(day.addDays(1), QTime(0, 0)));

    // The day's deals: the title deal sent from the registration list by the
    // clerk's clicks and Alt+T, and the tag return.
    RunningProgram::addDeal(titleDealOfACar("C0000301"));
    RunningProgram::addDeal(tagReturnOfACar("C0000302"), {{"PlateType", "A"}, {"OldPlateType", "A"}});
    const QString summary = list_keys::transmitByKeys(program, {"C0000301"});
    ASSERT_EQ(RunningProgram::regt("C0000301", "TransactionStatus"), "T")
        << summary.toStdString() << " " << clerk.clerk.boxes.join('|').toStdString();
    EXPECT_EQ(RunningProgram::regt("C0000301", "VehGrossWeight"), "");
    EXPECT_EQ(RunningProgram::regt("C0000301", "VehGVW"), "4036");
    ASSERT_TRUE(exitProgram(program.form()));
    program.stop();
    db::Database::closeAll();

    // The next morning the night is due: it runs at the log-on.
    clock->set(QDateTime(day.addDays(1), QTime(8, 0)));
    ASSERT_TRUE(program.start()) << clerk.clerk.boxes.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return clerk.nights == 1 && !QApplication::activeModalWidget(); }, 120000))
        << clerk.clerk.boxes.join('|').toStdString();

    // Reports > Bundle: the day's reports printed, the window left.
    typeCommandKey(program.form(), "actBundleReports");
    ASSERT_TRUE(waitFor([&] { return clerk.printed && !QApplication::activeModalWidget(); }, 120000))
        << clerk.clerk.boxes.join('|').toStdString();
    const auto written = [&clerk, &day](const QString& report) {
        for (const QString& f : QDir(clerk.folder).entryList({"*.pdf"}, QDir::Files))
            if (f.startsWith(report + " " + day.toString("MM-dd-yyyy") + " "))
                return QDir(clerk.folder).filePath(f);
        return QString();
    };
    ASSERT_FALSE(written("Complete Transaction Report").isEmpty())
        << QDir(clerk.folder).entryList().join('|').toStdString() << " " << clerk.clerk.boxes.join('|').toStdString();
    ASSERT_FALSE(written("Tag Return Report").isEmpty()) << QDir(clerk.folder).entryList().join('|').toStdString();

    // The title deal's lines: the class by the rated weight, then "/" and the
    // combination weight (none).
    const QStringList complete = dealLines(pdfLines(written("Complete Transaction Report")), "C0000301");
    ASSERT_GE(complete.size(), 4) << pdfLines(written("Complete Transaction Report")).join('\n').toStdString();
    EXPECT_EQ(complete[2].section(' ', 1, 1), "+3700/0") << complete.join('\n').toStdString();
    // The tag return's vehicle line: VIN, make, body, year and the class.
    const QStringList tagReturn = dealLines(pdfLines(written("Tag Return Report")), "C0000302");
    ASSERT_GE(tagReturn.size(), 3) << pdfLines(written("Tag Return Report")).join('\n').toStdString();
    EXPECT_EQ(tagReturn[2], "1FAHP2E86GG100247 FORD 4D 2016 +3700") << tagReturn.join('\n').toStdString();
    PdfFilePrinter::ForgetRunFolder();
}
