#pragma once

#include "core/forms/controls/TCombo2Box.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELListView.h"
#include "dealer/import/TfrmQUZDirectImport.h"
#include "entry/ui/TfSelectID.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/dialogs/TTempTagFrm.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TRegTypeForm.h"
#include "host/workflow/transmit/TAddressDecisionForm.h"
#include "host/workflow/transmit/TCommitAbandon.h"
#include "host/workflow/transmit/TNameDecisionForm.h"
#include "host/workflow/transmit/TfTransmitOptions.h"
#include "printing/engine/ReportPreview.h"
#include "printing/printers/TdlgPrintWithoutPrinter.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/admin/tables/TExportFrm.h"
#include "shell/mainwindow/NoticeBox.h"
#include "shell/mainwindow/TLoginForm.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/ListClicks.h"
#include "tests/common/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QHeaderView>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>

// Answers a folder question ("PDF file" and the like) with `folder`, or a
// file question with the file's whole path, typed whole into the dialog's
// name box by the clerk's keys and taken with Return.
// A completion list the typing dropped down is closed first with Escape, so
// that Return reaches the dialog and not the list.
inline void answerFolderQuestion(QFileDialog* dialog, const QString& folder) {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name) << "the folder question has no name box";
    clicks::activate(name);
    QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
    ASSERT_TRUE(testing_support::waitFor([name] { return name->hasFocus(); }, 15000))
        << "the click did not give the folder question's name box the focus";
    testing_support::pressAsClerk(name, Qt::Key_A, Qt::ControlModifier);
    testing_support::typeAsClerk(name, folder);
    QWidget* completions = name->completer() ? name->completer()->popup() : nullptr;
    if (completions && completions->isVisible()) {
        testing_support::pressAsClerk(completions, Qt::Key_Escape);
        ASSERT_TRUE(testing_support::waitFor([completions] { return !completions->isVisible(); }, 5000))
            << "the name box's completion list stayed open on Escape";
    }
    ASSERT_EQ(name->text(), folder);
    testing_support::pressAsClerk(name, Qt::Key_Return);
}

// Picks `name` in the main window's company box with the arrow keys. Every
// company passed on the way is a switch with its own log-on, and a refused
// switch moves the box on its own, so it gives up after as many keys as the
// box has rows instead of pressing on.
inline void pickCompanyWithArrows(QComboBox* box, const QString& name) {
    const int target = box->findText(name);
    ASSERT_GE(target, 0) << name.toStdString();
    clicks::clickToFocus(box);
    for (int key = 0; key < box->count() && box->currentIndex() != target; ++key)
        testing_support::pressAsClerk(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

// Picks `name` in the main window's company box from its opened list: F4
// opens it (the box lists the companies of the data root as they are now,
// those another station created since included), the arrow keys move to the
// company and Return takes it, a single switch.
inline void pickCompanyInOpenedList(QComboBox* box, const QString& name) {
    clicks::clickToFocus(box);
    testing_support::pressAsClerk(box, Qt::Key_F4);
    ASSERT_TRUE(testing_support::waitFor([box] { return box->view()->isVisible(); })) << "the company list did not open";
    const int target = box->findText(name);
    QAbstractItemView* list = box->view();
    if (target < 0)
        testing_support::pressAsClerk(list, Qt::Key_Escape);
    ASSERT_GE(target, 0) << name.toStdString() << " is not in the opened company list";
    for (int key = 0; key < box->count() && list->currentIndex().row() != target; ++key)
        testing_support::pressAsClerk(list, list->currentIndex().row() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list->currentIndex().row(), target) << name.toStdString();
    testing_support::pressAsClerk(list, Qt::Key_Return);
    ASSERT_TRUE(testing_support::waitFor([list] { return !list->isVisible(); })) << "the company list stayed open";
}

// The clerk of a program-level test: every 20 ms it answers the modal
// window in front once the display shows it, by the keys and clicks a clerk
// uses. Message boxes get their default button
// clicked and notices their OK (their texts are kept in `boxes`), the log-on
// gets the demo user typed and Log On clicked (a refusal the dialog shows is
// kept in `refusals`), the options dialog, the question of a station without
// a printer (its caption kept in `boxes`) and print previews go to `other`
// first and, left by it, are closed unchanged (OK: the welcome's options, the
// print-outs where the question proposes; Escape: a preview, counted in
// `previews`), and any other dialog goes to `other`, which answers it and
// returns true (or leaves it and returns false). `other` runs inside the
// clerk's timer, which does not fire again until it returns: a dialog whose
// answer opens another modal window is answered from a single-shot timer of
// its own. A step of an answer that fails (a wait that did not come, a
// window that does not offer what the answer takes) ends the test at once:
// the clerk answers nothing more, closes every modal window it then meets
// and ends the test's waits, and the failure names the step and the window.
class ProgramClerk : public QObject {
public:
    using OtherDialog = std::function<bool(QWidget* modal, QStringList& boxes)>;

    explicit ProgramClerk(OtherDialog other = {}) : other_(std::move(other)) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { act(); });
        timer_.start();
    }
    QStringList boxes;
    // The texts kept in `boxes`, one line for a failure's message.
    std::string said() const { return boxes.join('|').toStdString(); }
    // A question whose text contains this is answered Yes (others get their
    // default button).
    QString answerYes;
    // A question whose text contains this is answered No by the clerk's key
    // (N, the button's underlined letter).
    QString answerNo;
    // When set, every question is answered Yes.
    bool yesToEveryQuestion = false;
    // When set and true for a box, the clerk leaves the box up this time (it
    // is asked again on the next tick) and keeps no text of it.
    std::function<bool(QMessageBox*)> leaveBox;
    // The print previews closed, and when set the file each preview is
    // pictured in once laid out (`previewPictured`: the last was written).
    int previews = 0;
    QString previewPicture;
    bool previewPictured = false;
    // When set, called with each message box once it is up, before it is
    // answered (a picture of it taken, say).
    std::function<void(QMessageBox*)> beforeBox;
    // When set, called once with each modal window the clerk is to answer
    // (a message box, a notice, a dialog), as soon as the display shows it
    // and before any answer: what the clerk does while the question is up.
    std::function<void(QWidget*)> whileAsked;
    // When set, called with each modal window the clerk answered (`question`
    // no longer shown), at once, while the program has not yet gone on
    // from the answer: what the clerk does next.
    std::function<void(QWidget* question)> afterAnswer;
    // The same for the notice box (the access notice of the start), whose
    // text is kept in `boxes` too and which is answered with its OK.
    std::function<void(NoticeBox*)> beforeNotice;
    // The user the log-on is answered with (password DEMO123).
    QString userId = QStringLiteral("CLERK");
    // The refusal texts the log-on dialog showed, in order.
    QStringList refusals;
    // The company the log-on dialog offered each time it came up, in order.
    QStringList offeredCompanies;
    // When set, the company the clerk picks in the log-on dialog's company
    // box (by the arrow keys) before logging on; else the one offered.
    QString logonCompany;
    // When set, called with each log-on dialog before it is answered (a
    // picture taken, a company code typed into its box, say).
    std::function<void(TLoginForm*)> beforeLogon;
    // When set, the folder a picture of each log-on dialog is kept in
    // (logon-<n>-<platform>.png, before it is answered).
    QString logonPictures;
    // When set and true for a log-on dialog, the clerk leaves it up this time
    // (it is asked again on the next tick): the test works in it meanwhile,
    // from a timer of its own.
    std::function<bool(TLoginForm*)> leaveLogon;

    // True the first time it is asked of `dialog`, which it marks; false
    // every time after. A clerk's answer that runs from a timer of its own
    // lets the clerk's ticks in while it waits for the window system, and a
    // question its clicks brought up comes and goes meanwhile: the dialog,
    // in front again, is still being answered, and is not answered twice.
    static bool FirstAsked(QWidget* dialog) {
        if (dialog->property("clerkAnswering").toBool())
            return false;
        dialog->setProperty("clerkAnswering", true);
        return true;
    }

    // Answers "Transmit Options" with Send All (its title kept in `boxes`).
    static bool SendAll(QWidget* modal, QStringList& boxes) {
        auto* transmit = dynamic_cast<TfTransmitOptions*>(modal);
        if (!transmit)
            return false;
        boxes << transmit->windowTitle();
        QTest::mouseClick(transmit->btnAll, Qt::LeftButton);
        return true;
    }

    // Answers the new-deal dialog with a title registration.
    static bool NewTitleRegistration(QWidget* modal) { return NewDealOfType(modal, RegNew::dtTitleRegistration); }

    // Answers the new-deal dialog with the deal type `type` (RegNew's
    // numbers) clicked, then Done; a type the dialog does not offer is a
    // failure, and the dialog is cancelled.
    static bool NewDealOfType(QWidget* modal, int type) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal)
            return false;
        QAbstractButton* button = newDeal->typeButtons.value(type);
        if (!button || !button->isVisible() || !button->isEnabled()) {
            ADD_FAILURE() << "the new-deal dialog offers no deal type " << type;
            QTest::mouseClick(newDeal->btnCancel, Qt::LeftButton);
            return true;
        }
        // On the round mark, where a click takes the button whatever the
        // width of its text.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
        return true;
    }

    // Answers "Choose Transaction Type" (the registration list's Deal Type)
    // once: the type captioned `caption` clicked, then OK ("Deal Type " and
    // the caption kept in `boxes`).
    static bool ChooseDealType(QWidget* modal, const QString& caption, QStringList& boxes) {
        auto* type = dynamic_cast<TRegTypeForm*>(modal);
        if (!type || type->property("answered").toBool())
            return false;
        type->setProperty("answered", true);
        for (QRadioButton* button : type->buttons)
            if (button && button->text().remove(u'&') == caption)
                clicks::clickButton(button);
        boxes << "Deal Type " + caption;
        for (QPushButton* button : type->findChildren<QPushButton*>())
            if (button->text().remove(u'&') == QLatin1String("OK"))
                clicks::clickButton(button);
        return true;
    }

    // Answers the new-deal dialog with a preload by VIN: the deal type
    // `type` clicked, `vin` typed over the Vehicle Preload VIN box, Skip
    // chosen for the answers and Preload clicked ("Preload " and the VIN kept
    // in `boxes`). Once per VIN: the dialog back in front with the same VIN
    // (after a refusal, say) is left as it is. Preload may bring up windows
    // of its own, so the click goes from a timer of its own.
    static bool PreloadByVin(QWidget* modal, int type, const QString& vin, QStringList& boxes) {
        return preloadBy(modal, type, &TRegNewForm::edVehVIN, "preloadVin", vin, boxes);
    }

    // Answers the new-deal dialog with a preload by tag, as PreloadByVin
    // does by VIN: the deal type `type` clicked, `tag` typed over the Owner
    // Preload's Tag box, Skip chosen and Preload clicked ("Preload " and the
    // tag kept in `boxes`), once per tag.
    static bool PreloadByTag(QWidget* modal, int type, const QString& tag, QStringList& boxes) {
        return preloadBy(modal, type, &TRegNewForm::edPlateBox, "preloadTag", tag, boxes);
    }

    // Answers the new-deal dialog of a salvage company with its "Salvage
    // Certificate" (the button Title Only has elsewhere).
    static bool NewSalvageCertificate(QWidget* modal) {
        auto* newDeal = qobject_cast<TRegNewForm*>(modal);
        if (!newDeal)
            return false;
        QAbstractButton* salvage = newDeal->typeButtons.value(RegNew::dtTitleOnly);
        if (!salvage || salvage->text() != "Salvage Certificate") {
            ADD_FAILURE() << "the new-deal dialog offers no Salvage Certificate";
            QTest::mouseClick(newDeal->btnCancel, Qt::LeftButton);
            return true;
        }
        QTest::mouseClick(salvage, Qt::LeftButton);
        QTest::mouseClick(newDeal->btnDone, Qt::LeftButton);
        return true;
    }

    // Commits the host's answer to a send (the plate and sticker it showed
    // kept in `committed` as "plate/sticker"); false while it cannot be.
    static bool CommitHostAnswer(QWidget* modal, QStringList& committed) {
        auto* commit = dynamic_cast<TCommitAbandon*>(modal);
        if (!commit || !commit->btnOk->isEnabled())
            return false;
        committed << commit->edPlate->text() + "/" + commit->edSticker->text();
        QTest::mouseClick(commit->btnOk, Qt::LeftButton);
        return true;
    }

    // Answers the new-deal dialog once with the deal type `type` clicked and
    // Done clicked, the control number it offered kept in `made`; the dialog
    // back in front is left as it is (true: it is this answer's).
    static bool NewDealOfType(QWidget* modal, int type, QString& made) {
        auto* dialog = qobject_cast<TRegNewForm*>(modal);
        if (!dialog || dialog->property("answered").toBool())
            return dialog != nullptr;
        dialog->setProperty("answered", true);
        made = dialog->ControlNumberBox->text();
        QTest::mouseClick(dialog->typeButtons.value(type), Qt::LeftButton);
        QTest::mouseClick(dialog->btnDone, Qt::LeftButton);
        return true;
    }

    // Answers a new deal number's dialog ("Issue New Temp Tag", "Convert to
    // Metal Tag") once: `number` typed over its box, Return (its title kept
    // in `boxes`). Its answer brings up windows of its own, so the keys go
    // from a timer of their own.
    static bool NewDealNumber(QWidget* modal, const QString& number, QStringList& boxes) {
        auto* dialog = dynamic_cast<TInqNewForm*>(modal);
        if (!dialog || dialog->property("answered").toBool())
            return false;
        dialog->setProperty("answered", true);
        boxes << dialog->windowTitle();
        QPointer<TInqNewForm> guard(dialog);
        QTimer::singleShot(0, [guard, number] {
            if (guard)
                typeIn(guard->ControlBox, number, false);
            if (guard)
                testing_support::pressAsClerk(guard->ControlBox, Qt::Key_Return);
        });
        return true;
    }

    // Answers the "Direct Import Request" once: a click into its number box,
    // `numbers` typed there and a click on Import. Import runs the import,
    // which brings up windows of its own, so the keys go from a timer of
    // their own.
    static bool ImportByNumbers(QWidget* modal, const QString& numbers) {
        auto* request = dynamic_cast<TfrmQUZDirectImport*>(modal);
        if (!request || request->property("answered").toBool())
            return false;
        request->setProperty("answered", true);
        QPointer<TfrmQUZDirectImport> guard(request);
        QTimer::singleShot(0, [guard, numbers] {
            if (!guard)
                return;
            QWidget* box = guard->memStockNum->viewport();
            clicks::activate(guard->memStockNum);
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
            if (!testing_support::waitForStep(
                    "the click gave the Direct Import Request's number box the focus",
                    [guard] { return !guard || guard->memStockNum->hasFocus(); }, 3000) ||
                !guard)
                return;
            testing_support::typeAsClerk(guard->memStockNum, numbers);
            if (!guard)
                return;
            QTest::mouseClick(guard->btnImport, Qt::LeftButton);
        });
        return true;
    }

    // The state's record of the customer names and houses them otherwise:
    // the clerk keeps what was typed (a correction); the window's title is
    // kept in `resolved`.
    static bool KeepTypedCustomer(QWidget* modal, QStringList& resolved) {
        if (auto* name = dynamic_cast<TNameDecisionForm*>(modal)) {
            clicks::clickButton(name->UseEnteredRadioBtn);
            clicks::clickButton(name->reasons->button(0));
            resolved << name->windowTitle();
            clicks::clickButton(name->btnExit);
            return true;
        }
        if (auto* address = dynamic_cast<TAddressDecisionForm*>(modal)) {
            clicks::clickButton(address->UseEnteredRadioBtn);
            resolved << address->windowTitle();
            clicks::clickButton(address->btnExit);
            return true;
        }
        return false;
    }

    // Answers a "Fee Estimation" asking for the estimate's values as the
    // clerk does, by clicks and keys: a new issue for 24 months priced at
    // $25,000.00 with plate 1AB0001 and sticker S0000001, then OK (the
    // title kept in `boxes`). False for any other window.
    static bool EstimateAsNewIssue(QWidget* modal, QStringList& boxes) {
        auto* d = dynamic_cast<TTempTagFrm*>(modal);
        if (!d)
            return false;
        typeIn(d->ceCost, "25000", false);
        pickIn(d->mcbPlateTagCode, "NEW");
        pickIn(d->mcbRegistrationPeriod, "2");
        pickIn(d->mcbTagStickerNewVehicleClass,
               d->mcbTagStickerNewVehicleClass->itemText(0).section(u'|', 0, 0).section(u' ', 0, 0));
        pickIn(d->mcbVehGVW, "-");
        typeIn(d->edtPlate, "1AB0001");
        typeIn(d->edtSticker, "S0000001");
        boxes << d->windowTitle();
        QTest::mouseClick(d->btnOk->isEnabled() ? d->btnOk : d->btnCancel, Qt::LeftButton);
        return true;
    }

    // Closes the host's fees of a fee estimate (the second "Fee Estimation")
    // with its Close button.
    static bool CloseEstimatedFees(QWidget* modal) {
        auto* fees = dynamic_cast<TCommitAbandon*>(modal);
        if (!fees || !fees->btnClose->isVisible() || !fees->btnClose->isEnabled())
            return false;
        click(fees->btnClose);
        return true;
    }

    // Takes the row the "ID Selection" opened on (the customer of the ID in
    // the box) with Enter; its ID, or "none" when no row is selected, kept
    // in `picked`.
    static bool TakeSelectedCustomer(QWidget* modal, QStringList& picked) {
        auto* ids = dynamic_cast<TfSelectID*>(modal);
        if (!ids)
            return false;
        picked << (ids->SelectedID().isEmpty() ? QStringLiteral("none") : ids->SelectedID());
        testing_support::pressAsClerk(ids->lvIdSelect, Qt::Key_Return);
        return true;
    }

    // Takes the row of the "ID Selection" whose name is `name`, as the clerk
    // finds it: a click on the Name header (the column searched), the name's
    // first letter typed into the list opens its search box, the rest typed
    // there, Enter finds the row and Enter chooses it. Its ID and name, or
    // "none" when no row was found, kept in `picked`.
    static bool PickIdByName(QWidget* modal, const QString& name, QStringList& picked) {
        auto* ids = dynamic_cast<TfSelectID*>(modal);
        if (!ids || name.isEmpty())
            return false;
        TQELListView* list = ids->lvIdSelect;
        QHeaderView* header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                                 header->height() / 2));
        testing_support::typeAsClerk(list, name.left(1));
        QLineEdit* search = list->searchBox();
        if (!testing_support::waitForStep("the ID Selection's search box opened by a letter",
                                          [search] { return search->isVisible(); }, 3000))
            return true;
        testing_support::typeAsClerk(search, name.mid(1));
        testing_support::pressAsClerk(search, Qt::Key_Return);
        picked << (ids->SelectedName() == name ? ids->SelectedID() + " " + ids->SelectedName()
                                               : QStringLiteral("none"));
        testing_support::pressAsClerk(list, Qt::Key_Return);
        return true;
    }

    // Answers Tools > Export with the dates it proposes (today) and the
    // column groups ticked: CSV Export clicked, the file question answered
    // with `path` typed whole, and Close clicked once the window says
    // COMPLETE. CSV Export asks for the file in a window of its own, so its
    // click goes from a timer of its own.
    static bool ExportAsCsv(QWidget* modal, const QString& path) {
        if (auto* files = qobject_cast<QFileDialog*>(modal);
            files && qobject_cast<TExportFrm*>(files->parentWidget())) {
            answerFolderQuestion(files, path);
            return true;
        }
        auto* exporter = dynamic_cast<TExportFrm*>(modal);
        if (!exporter)
            return false;
        if (exporter->lblComplete->isVisible()) {
            click(exporter->btnClose);
        } else if (!exporter->property("answered").toBool()) {
            exporter->setProperty("answered", true);
            QPointer<TExportFrm> guard(exporter);
            QTimer::singleShot(0, [guard] {
                if (guard)
                    click(guard->btnExport);
            });
        }
        return true;
    }

    // Answers the question of a station without a printer once: every
    // slot's line set to "Write to a PDF file" by its letter W, `folder`
    // typed into the folder box and OK clicked. OK goes on printing, which
    // may ask more, so its click goes from a timer of its own.
    static bool WritePdfFilesInto(QWidget* modal, const QString& folder) {
        auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal);
        if (!question)
            return false;
        if (question->property("answered").toBool())
            return true;
        question->setProperty("answered", true);
        for (QComboBox* box : question->cbxOutputs) {
            clicks::clickToFocus(box);
            testing_support::pressAsClerk(box, Qt::Key_W);
        }
        typeIn(question->edtPdfFolder, folder, false);
        QPointer<TdlgPrintWithoutPrinter> guard(question);
        QTimer::singleShot(0, [guard] {
            if (guard)
                click(guard->btnOK);
        });
        return true;
    }

    // The clerk's pick in a list box: a click opens its list, the first
    // letters of the item are typed into the open list and Return takes it.
    static void pickIn(QComboBox* box, const QString& letters) {
        clicks::activate(box);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        const std::string name = box->objectName().toStdString();
        if (!testing_support::waitForStep(
                "the list of " + name + " opened on the click", [box] { return box->view()->isVisible(); },
                3000))
            return;
        testing_support::typeAsClerk(box->view(), letters);
        testing_support::pressAsClerk(box->view(), Qt::Key_Return);
        testing_support::waitForStep(
            "the list of " + name + " closed on Return", [box] { return !box->view()->isVisible(); }, 3000);
    }

    // A link of a label (the log-on dialog's "Reset Password by ..."):
    // clicked in the middle of its text, where the label shows it.
    static void clickLink(QLabel* label) {
        clicks::activate(label);
        const QString shown = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        const QRect room = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
        const int width = qMin(label->fontMetrics().horizontalAdvance(shown), room.width());
        int left = room.left() + qMax(0, label->indent());
        if (label->alignment() & Qt::AlignHCenter)
            left = room.left() + (room.width() - width) / 2;
        else if (label->alignment() & Qt::AlignRight)
            left = room.right() - width;
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(left + width / 2, room.center().y()));
    }

    // The clerk's typing into a line box: clicked, its text selected with
    // Home and Shift+End (a click into a box that has the focus already
    // selects nothing) and replaced key by key; left with Tab unless the
    // clerk goes on with a click elsewhere.
    static void typeIn(QLineEdit* edit, const QString& text, bool leaveWithTab = true) {
        clicks::activate(edit);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        if (!testing_support::waitForStep(
                "the click gave " + edit->objectName().toStdString() + " the focus",
                [edit] { return edit->hasFocus(); }, 3000))
            return;
        testing_support::pressAsClerk(edit, Qt::Key_Home);
        testing_support::pressAsClerk(edit, Qt::Key_End, Qt::ShiftModifier);
        testing_support::typeAsClerk(edit, text);
        if (leaveWithTab)
            testing_support::pressAsClerk(edit, Qt::Key_Tab);
    }

private:
    // The preload of the new-deal dialog by the box `box` of it (the VIN's,
    // the tag's): the deal type `type` clicked, `value` typed over the box,
    // Skip chosen and Preload clicked from a timer of its own, once per
    // value (kept in the dialog's property `done`).
    static bool preloadBy(QWidget* modal, int type, QLineEdit* TRegNewForm::*box, const char* done,
                          const QString& value, QStringList& boxes) {
        auto* dialog = qobject_cast<TRegNewForm*>(modal);
        if (!dialog)
            return false;
        if (dialog->property(done).toString() == value)
            return true;
        dialog->setProperty(done, value);
        boxes << "Preload " + value;
        clicks::clickButton(dialog->typeButtons.value(type));
        typeIn(dialog->*box, value, false);
        clicks::clickButton(dialog->rbSkip);
        QPointer<QPushButton> preload = dialog->btnPreload;
        QTimer::singleShot(0, [preload] {
            if (preload)
                clicks::clickButton(preload);
        });
        return true;
    }

    void act() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // A window is answered once the display shows it, as a clerk can
        // answer only what is on the screen: by then the display has been
        // asked to give it the keyboard. One answered before the display
        // mapped it closes before the display's keyboard focus ever moved.
        if (!modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        // A window already being answered further down the stack is left to
        // that answer.
        if (answering_.contains(modal))
            return;
        if (failed_) {
            leave(modal);
            return;
        }
        // The answer's keys run the window's queued work first, which may
        // bring up another window with its own event loop while this one is
        // being answered; Qt does not fire the timer under way again, so one
        // of its own answers that window.
        answering_.append(modal);
        QTimer nested;
        nested.setInterval(timer_.interval());
        connect(&nested, &QTimer::timeout, this, [this] { act(); });
        nested.start();
        const auto answered = qScopeGuard([this, modal] { answering_.removeOne(modal); });
        if (whileAsked && !modal->property("clerkWhileAsked").toBool()) {
            modal->setProperty("clerkWhileAsked", true);
            whileAsked(modal);
            if (!modal->isVisible())
                return;
        }
        // A failed step is not tried again at the next tick, each time
        // waiting out its bound, until the test's time runs out.
        const std::string answering = testing_support::describedWidget(modal);
        const int failuresBefore = failuresOfThisTest();
        const QPointer<QWidget> asked(modal);
        answer(modal);
        if (failuresOfThisTest() > failuresBefore) {
            failed_ = true;
            ADD_FAILURE() << "the test's clerk failed a step of its answer to " << answering
                          << " (above): it answers nothing more, and the test ends here";
            testing_support::endWaitsOfThisTest();
            return;
        }
        if (afterAnswer && (!asked || !asked->isVisible()))
            afterAnswer(asked);
    }

    // The failures the test under way has recorded so far.
    static int failuresOfThisTest() {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        if (!test)
            return 0;
        int failed = 0;
        for (int i = 0; i < test->result()->total_part_count(); ++i)
            if (test->result()->GetTestPartResult(i).failed())
                ++failed;
        return failed;
    }

    // After a failed step, `modal` closed as the clerk closes a window he
    // gives up on: Escape, and the title bar's close button for one that
    // Escape leaves up, so that the program unwinds to the test.
    void leave(QWidget* modal) {
        if (modal != leaving_) {
            leaving_ = modal;
            escapes_ = 0;
        }
        if (++escapes_ <= 3)
            testing_support::pressAsClerk(modal, Qt::Key_Escape);
        else
            clicks::clickCloseButton(modal);
    }

    void answer(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // A box answered by a key shows its button pressed a moment
            // before it closes: it is answered once.
            if (box == keyAnswered_)
                return;
            if (leaveBox && leaveBox(box))
                return;
            boxes << box->text();
            if (beforeBox) {
                keyAnswered_ = box;
                beforeBox(box);
                keyAnswered_ = nullptr;
                if (!box->isVisible())
                    return;
            }
            if (!answerNo.isEmpty() && box->text().contains(answerNo) && box->button(QMessageBox::No)) {
                keyAnswered_ = box;
                testing_support::pressAsClerk(box, Qt::Key_N);
                return;
            }
            QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            if ((yesToEveryQuestion || (!answerYes.isEmpty() && box->text().contains(answerYes))) &&
                box->button(QMessageBox::Yes))
                button = box->button(QMessageBox::Yes);
            if (button)
                click(button);
            else
                testing_support::pressAsClerk(box, Qt::Key_Escape);
        } else if (auto* notice = qobject_cast<NoticeBox*>(modal)) {
            boxes << notice->text();
            if (beforeNotice)
                beforeNotice(notice);
            if (notice->isVisible())
                click(notice->OkBtn);
        } else if (auto* logon = qobject_cast<TLoginForm*>(modal)) {
            // Logged on already: the window waits for the start's work.
            if (logon->AnswerHeld())
                return;
            if (leaveLogon && leaveLogon(logon))
                return;
            if (!logon->lblRefusal->isHidden())
                refusals << logon->lblRefusal->text();
            offeredCompanies << logon->cbCMF->currentText();
            if (!logonCompany.isEmpty() && logon->cbCMF->findText(logonCompany) >= 0) {
                const int target = logon->cbCMF->findText(logonCompany);
                clicks::clickToFocus(logon->cbCMF);
                for (int key = 0; key < logon->cbCMF->count() && logon->cbCMF->currentIndex() != target; ++key)
                    testing_support::pressAsClerk(logon->cbCMF,
                                                  logon->cbCMF->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
            }
            if (beforeLogon)
                beforeLogon(logon);
            if (!logonPictures.isEmpty())
                logon->grab().save(logonPictures + QStringLiteral("logon-%1-%2.png")
                                                        .arg(++logonPictureCount_)
                                                        .arg(QGuiApplication::platformName()));
            // Each box reached by a click, what it holds selected and typed
            // over.
            const QPointer<TLoginForm> alive(logon);
            for (const auto& [box, text] :
                 {std::pair{logon->edtUserId, userId}, std::pair{logon->edtPassword, QStringLiteral("DEMO123")}}) {
                if (!alive || !clicks::clickToFocus(box))
                    return;
                testing_support::pressAsClerk(box, Qt::Key_A, Qt::ControlModifier);
                testing_support::typeAsClerk(box, text);
            }
            if (alive)
                click(logon->LogonBtn);
        } else if (auto* options = qobject_cast<TfOptions*>(modal)) {
            if (other_ && other_(modal, boxes))
                return;
            click(options->btnOK);
        } else if (auto* question = qobject_cast<TdlgPrintWithoutPrinter*>(modal)) {
            if (question != lastQuestion_) {
                lastQuestion_ = question;
                boxes << question->windowTitle();
            }
            if (other_ && other_(modal, boxes))
                return;
            click(question->btnOK);
        } else if (auto* preview = qobject_cast<rpt::ReportPreview*>(modal)) {
            if (other_ && other_(modal, boxes))
                return;
            // One round of events first, so its page is laid out.
            if (preview != shownPreview_) {
                shownPreview_ = preview;
                return;
            }
            shownPreview_ = nullptr;
            ++previews;
            if (!previewPicture.isEmpty())
                previewPictured = preview->grab().save(previewPicture);
            testing_support::pressAsClerk(preview, Qt::Key_Escape);
        } else if (other_) {
            other_(modal, boxes);
        }
    }
    // A click in the middle of `button`, where the clerk's mouse goes.
    static void click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }
    OtherDialog other_;
    QTimer timer_;
    QList<QWidget*> answering_;    // the windows whose answers are under way
    QWidget* lastQuestion_ = nullptr;
    QPointer<QWidget> shownPreview_;
    QPointer<QMessageBox> keyAnswered_;
    int logonPictureCount_ = 0;
    bool failed_ = false;          // a step of an answer failed
    QPointer<QWidget> leaving_;    // the window being closed after it
    int escapes_ = 0;              // the Escapes it was given
};

using testing_support::waitFor;
