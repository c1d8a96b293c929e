// Typing on the Vehicle page in the running program, on the demonstration
// company: new title deals made from the registration list, every value
// typed key by key. A VIN and a trade-in's title typed in small letters
// are taken in capitals; a VIN is typed with "?" for the characters still
// unknown and completed from the keyboard; the model and the stock number
// take the characters the form lets through; the tax exemption keeps NONE
// through a decoded VIN, a new body and a change of the number of
// trade-ins. Each deal is closed with Exit and its stored row read back.
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/validation/TValGroup.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "platform/db/Database.h"
#include "tests/common/ClerkTyping.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/FixtureDates.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using F = FieldId;

namespace {

// The clerk of these tests: the new-deal dialog's defaults (a title
// registration) taken with Done.
ProgramClerk::OtherDialog newTitleDeal() {
    return [](QWidget* modal, QStringList&) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal)
            return false;
        QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
        return true;
    };
}

QString regt2(const QString& control, const QString& field) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from Regt2 where Control = ?").arg(field), {control})
        .toString();
}

// What the clerk sees in a line box.
QString shown(RegEntryWindow* entry, FieldId field) {
    auto* edit = qobject_cast<QLineEdit*>(entry->binder().widget(field));
    return edit ? edit->text() : QStringLiteral("<no line box>");
}

// What the closed tax-exemption box shows.
QString exemptShown(RegEntryWindow* entry) {
    auto* box = qobject_cast<TMapComboBox*>(entry->binder().widget(F::mcbVehTaxExempt));
    return box ? box->closedText() : QStringLiteral("<no box>");
}

bool invalid(RegEntryWindow* entry, FieldId field) {
    return entry->session().groups().invalidFields().contains(field);
}

} // namespace

TEST(VehicleTypingInTheProgram, TheVinAndTheTradeInTitleAreTakenInCapitals) {
    ProgramClerk clerk(newTitleDeal());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();

    // A vehicle too young for the historic notice, which would take the
    // clerk to its class when the Vehicle group is left.
    entry_keys::typeKeys(entry, F::edVehVIN, "2c4rc1l70pr614477");
    EXPECT_EQ(shown(entry, F::edVehVIN), "2C4RC1L70PR614477");
    EXPECT_EQ(model.text(F::edVehYear), "2023") << "the VIN is decoded";
    EXPECT_EQ(model.text(F::edtVehicleModel), "PACIFICA");

    // The model takes letters, digits, blanks, "#" and "&" in capitals; the
    // form's key rules keep "-" and "/" out of it.
    entry_keys::typeKeys(entry, F::edtVehicleModel, "cr v #2&l-x/");
    EXPECT_EQ(shown(entry, F::edtVehicleModel), "CR V #2&LX");
    entry_keys::typeKeys(entry, F::edVehStockNumber, "A12 #&B");
    EXPECT_EQ(shown(entry, F::edVehStockNumber), "A12 #&B");

    // A trade-in whose title is a temporary one.
    entry_keys::typeKeys(entry, F::mcbNumOfTradeIn, "1");
    ASSERT_EQ(model.code(F::mcbNumOfTradeIn), "1");
    entry_keys::typeKeys(entry, F::edtTrade1Vin, "2hgfc2f59kh512345");
    EXPECT_EQ(shown(entry, F::edtTrade1Vin), "2HGFC2F59KH512345");
    QWidget* mdTitle = entry->binder().widget(F::chkMDTitle1);
    entry_keys::focus(entry, mdTitle);
    pressAsClerk(mdTitle, Qt::Key_Space);
    ASSERT_TRUE(model.checked(F::chkMDTitle1));
    entry_keys::typeKeys(entry, F::edtTrade1Title, "temp");
    EXPECT_EQ(shown(entry, F::edtTrade1Title), "TEMP");
    EXPECT_FALSE(invalid(entry, F::edtTrade1Title)) << "TEMP is a title the trade-in takes";
    entry_keys::shootField(entry, F::edtTrade1Title, "vehicle-typing-capitals");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "VehVIN"), "2C4RC1L70PR614477");
    EXPECT_EQ(RunningProgram::regt(control, "VehModel"), "CR V #2&LX");
    EXPECT_EQ(RunningProgram::regt(control, "RepDecal"), "A12 #&B");
    EXPECT_EQ(RunningProgram::regt(control, "TradeVIN"), "2HGFC2F59KH512345");
    EXPECT_EQ(regt2(control, "TradeTitle1"), "TEMP");
}

// A VIN typed with "?" where a character is still unknown is not decoded;
// entering the box again selects the "?", and the character typed there
// completes the VIN, which is then decoded.
TEST(VehicleTypingInTheProgram, AVinTypedWithAPlaceholderIsCompletedFromTheKeyboard) {
    ProgramClerk clerk(newTitleDeal());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();

    entry_keys::typeKeys(entry, F::edVehVIN, "2c4rc1l70?r614477");
    EXPECT_EQ(shown(entry, F::edVehVIN), "2C4RC1L70?R614477");
    EXPECT_TRUE(invalid(entry, F::edVehVIN));
    EXPECT_EQ(model.text(F::edVehYear), "") << "not decoded while a character is unknown";

    auto* vin = qobject_cast<QLineEdit*>(entry->binder().widget(F::edVehVIN));
    ASSERT_TRUE(vin);
    entry_keys::focus(entry, vin);
    ASSERT_TRUE(waitFor([vin] { return vin->selectedText() == "?" && vin->selectionStart() == 9; }))
        << vin->selectedText().toStdString() << " at " << vin->selectionStart();
    typeAsClerk(vin, "p");
    EXPECT_EQ(vin->text(), "2C4RC1L70PR614477") << "the character in its capital";
    EXPECT_EQ(vin->cursorPosition(), 17) << "no placeholder left: the caret at the end";
    pressAsClerk(vin, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&model] { return model.text(F::edVehYear) == "2023"; }))
        << model.text(F::edVehYear).toStdString();
    EXPECT_FALSE(invalid(entry, F::edVehVIN));

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "VehVIN"), "2C4RC1L70PR614477");
}

// NONE, the exemption whose stored code is empty, stays chosen when the VIN
// is decoded, the body changed and the number of trade-ins changed; another
// exemption stays too, and NONE is chosen again by its letter.
TEST(VehicleTypingInTheProgram, TheTaxExemptionKeepsNone) {
    ProgramClerk clerk(newTitleDeal());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();
    ASSERT_EQ(exemptShown(entry), "NONE");

    // A vehicle too young for the historic notice, which would take the
    // clerk to its class.
    entry_keys::typeKeys(entry, F::edVehVIN, "2C4RC1L70PR614477");
    ASSERT_EQ(model.text(F::edVehYear), "2023");
    EXPECT_EQ(exemptShown(entry), "NONE") << "after the decode";
    entry_keys::typeKeys(entry, F::mcbVehBody, "2 DOOR");
    ASSERT_EQ(model.code(F::mcbVehBody), "2D");
    EXPECT_EQ(exemptShown(entry), "NONE") << "after the body";
    entry_keys::typeKeys(entry, F::mcbNumOfTradeIn, "1");
    ASSERT_EQ(model.code(F::mcbNumOfTradeIn), "1") << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(exemptShown(entry), "NONE") << "after one trade-in";
    entry_keys::typeKeys(entry, F::mcbNumOfTradeIn, "0");
    ASSERT_EQ(model.code(F::mcbNumOfTradeIn), "0");
    EXPECT_EQ(exemptShown(entry), "NONE") << "after none";
    EXPECT_FALSE(invalid(entry, F::mcbVehTaxExempt));
    entry_keys::shootField(entry, F::mcbVehTaxExempt, "vehicle-typing-tax-exempt-none");

    entry_keys::typeKeys(entry, F::mcbVehTaxExempt, "RENTAL");
    ASSERT_EQ(model.code(F::mcbVehTaxExempt), "RENTAL");
    entry_keys::typeKeys(entry, F::mcbVehBody, "4 DOOR");
    ASSERT_EQ(model.code(F::mcbVehBody), "4D");
    EXPECT_EQ(exemptShown(entry), "RENTAL VEHICLE");
    entry_keys::typeKeys(entry, F::mcbVehTaxExempt, "NONE");
    EXPECT_EQ(exemptShown(entry), "NONE");
    EXPECT_EQ(model.code(F::mcbVehTaxExempt), "");

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "ExemptNumber"), "");
    EXPECT_EQ(RunningProgram::regt(control, "VehBody"), "4D");
}

// Keys typed into the VIN box right behind the Tab that reached it (a fast
// clerk, or a scanner) are all kept: the box's selection on entering, made
// once the focus has come, does not fall after them and let the next key
// replace them.
TEST(VehicleTypingInTheProgram, KeysTypedRightBehindTheTabIntoTheVinAreAllKept) {
    ProgramClerk clerk(newTitleDeal());
    RunningProgram program;
    ASSERT_TRUE(program.start());
    RegEntryWindow* entry = entry_keys::newDeal(program);
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    const QString control = entry->session().currentControl();
    FieldModel& model = entry->session().model();
    auto* vin = qobject_cast<QLineEdit*>(entry->binder().widget(F::edVehVIN));
    ASSERT_TRUE(vin);

    // From the box before the VIN, Tab and the VIN's first keys in one turn
    // of the event loop; what was posted meanwhile runs before the rest.
    entry_keys::focus(entry, vin);
    entry_keys::press(entry, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([vin] { return QApplication::focusWidget() && !vin->hasFocus(); }));
    pressAsClerk(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(vin->hasFocus()) << "the Tab reached the VIN at once";
    typeAsClerk(vin, "1hgcm");
    QCoreApplication::processEvents();
    typeAsClerk(vin, "82633a004352");
    EXPECT_EQ(vin->text(), "1HGCM82633A004352");

    pressAsClerk(vin, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&model] { return model.text(F::edVehYear) == "2003"; }))
        << model.text(F::edVehYear).toStdString();
    ASSERT_TRUE(entry_keys::exitDeal(entry));
    EXPECT_EQ(RunningProgram::regt(control, "VehVIN"), "1HGCM82633A004352");
}

namespace {

// An item's status in the stock and the deal it is reserved for, "V:<deal>"
// or "A:" once it is back.
QString stockHolder(const QString& serial) {
    return db::Database::inventory()
        .scalar("select IvStat || ':' || coalesce(IvControlID, '') from IvDetail where IvSerial = ?", {serial})
        .toString();
}

} // namespace

// A deal holding a plate and a sticker from stock, its VIN box empty. The
// VIN's first key asks "Do you wish to change the Vehicle VIN? (This will
// return current inventory)". Yes: the key stands, the clerk types the rest
// of the VIN on (the focus back in the box from the question selects
// nothing), Tab and Exit store all 17 characters, and the plate and sticker
// are back in stock. No (the box's default button): the change is undone,
// the box keeps the VIN it had (none) and the deal its plate and sticker.
TEST(VehicleTypingInTheProgram, TheKeyThatRaisedTheVinQuestionIsKept) {
    const struct {
        const char* answer;
        bool yes;
    } answers[] = {{"Yes", true}, {"No", false}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        ProgramClerk clerk(newTitleDeal());
        const plat::ScopedFixedClock onShippedStock(fixture_dates::shippedStickersDay());
        RunningProgram program;
        ASSERT_TRUE(program.start());
        // The deal: a new issue whose passenger plate class took a plate and
        // a sticker, saved by Exit.
        RegEntryWindow* entry = entry_keys::newDeal(program);
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        const QString control = entry->session().currentControl();
        entry_keys::typeKeys(entry, F::mcbPlateTagCode, "N");
        entry_keys::typeKeys(entry, F::mcbTagStickerNewVehicleClass, "PASB");
        const QString plate = entry->session().snapshot().Plate.str();
        const QString sticker = entry->session().snapshot().Sticker.str();
        ASSERT_FALSE(plate.isEmpty()) << clerk.boxes.join('|').toStdString();
        ASSERT_FALSE(sticker.isEmpty()) << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(entry_keys::exitDeal(entry));
        ASSERT_EQ(RunningProgram::regt(control, "VehVIN"), "");

        entry = entry_keys::openDeals(program, {control});
        ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
        auto* vin = qobject_cast<QLineEdit*>(entry->binder().widget(F::edVehVIN));
        ASSERT_TRUE(vin);
        if (a.yes)
            clerk.answerYes = QStringLiteral("Vehicle VIN?");
        clerk.boxes.clear();
        entry_keys::typeKeys(entry, F::edVehVIN, "1", false);
        EXPECT_EQ(clerk.boxes,
                  QStringList{"Do you wish to change the Vehicle VIN?\n(This will return current inventory)"});
        // The question closed, the window is the clerk's again.
        entry_keys::backToWindow(entry);
        ASSERT_TRUE(waitFor([vin] { return !QApplication::activeModalWidget() && vin->hasFocus(); }));
        entry_keys::shootField(entry, F::edVehVIN, QString("vehicle-typing-vin-question-%1").arg(a.answer));
        if (!a.yes) {
            EXPECT_EQ(vin->text(), "") << "the change is undone";
            pressAsClerk(vin, Qt::Key_Tab);
            ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.boxes.join('|').toStdString();
            EXPECT_EQ(RunningProgram::regt(control, "VehVIN"), "");
            EXPECT_EQ(stockHolder(plate), "V:" + control);
            EXPECT_EQ(stockHolder(sticker), "V:" + control);
            continue;
        }
        EXPECT_EQ(vin->text(), "1");
        EXPECT_FALSE(vin->hasSelectedText()) << vin->selectedText().toStdString();
        entry_keys::typeOn(entry, "FAHP2E86GG100247");
        EXPECT_EQ(vin->text(), "1FAHP2E86GG100247");
        pressAsClerk(vin, Qt::Key_Tab);
        ASSERT_TRUE(entry_keys::exitDeal(entry)) << clerk.boxes.join('|').toStdString();
        EXPECT_EQ(RunningProgram::regt(control, "VehVIN"), "1FAHP2E86GG100247");
        EXPECT_EQ(stockHolder(plate), "A:");
        EXPECT_EQ(stockHolder(sticker), "A:");
        EXPECT_EQ(clerk.boxes.size(), 1) << "asked once: " << clerk.boxes.join('|').toStdString();
    }
}
