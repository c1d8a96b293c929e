#include "core/MainWindowServices.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "shell/admin/options/TfOptions.h"
#include "shell/mainwindow/TLoginForm.h"
#include "shell/mainwindow/TMainForm.h"
#include "tests/common/TestSupport.h"
#include "tests/shell/program/EntryWindowKeys.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/CommandKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Where the screen pictures of the tests are kept (beside the test program).
QString mainScreenFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder;
}

// The shared clerk, who besides counts the log-on dialogs and the options
// of the welcome, keeps a picture of the options, answers the new-deal
// dialog with a title registration and a new inquiry's number with Q0000001.
class ScreenClerk : public ProgramClerk {
public:
    ScreenClerk() : ProgramClerk([this](QWidget* modal, QStringList&) { return seen(modal); }) {
        beforeLogon = [this](TLoginForm*) { ++logonDialogs; };
    }
    int logonDialogs = 0;
    int optionsDialogs = 0;

private:
    // The welcome of a new version: the options, kept as a picture, then
    // left to the clerk's OK.
    bool seen(QWidget* modal) {
        // A new deal made from the registration list: a title registration.
        if (ProgramClerk::NewTitleRegistration(modal)) return true;
        // A new inquiry's number typed and taken with Enter; from a timer of
        // its own, as the inquiry it makes may bring up a box.
        if (auto* number = dynamic_cast<TInqNewForm*>(modal)) {
            if (number->property("answered").toBool()) return true;
            number->setProperty("answered", true);
            QPointer<TInqNewForm> alive(number);
            QTimer::singleShot(0, [alive] {
                if (!alive) return;
                ProgramClerk::typeIn(alive->ControlBox, "Q0000001", false);
                clicks::press(alive->ControlBox, Qt::Key_Return);
            });
            return true;
        }
        if (auto* options = qobject_cast<TfOptions*>(modal)) {
            ++optionsDialogs;
            options->grab().save(mainScreenFolder() +
                                 QString("options-at-welcome-%1.png").arg(QGuiApplication::platformName()));
        }
        return false;
    }
};

using testing_support::waitFor;

const QString kAccessNotice = QStringLiteral("Access to the Motor Vehicle Administration (MVA) Mainframe");

// What covered the access notice when it came up: each window shown then,
// other than the notice and the main window it stands over, whose frame
// reaches into the notice's text ("title: x,y wxh"); and the notice's frame
// when it did not lie whole on the screen's free area.
QStringList coveringTheNotice(NoticeBox* notice, const QWidget* mainWindow) {
    QStringList found;
    const QLabel* text = nullptr;
    for (const QLabel* label : notice->findChildren<QLabel*>())
        if (label->isVisible() && label->text().startsWith(kAccessNotice))
            text = label;
    if (!text)
        return {QStringLiteral("the notice shows no text")};
    const QRect textArea(text->mapToGlobal(QPoint(0, 0)), text->size());
    const QRect frame = notice->frameGeometry();
    if (!notice->screen()->availableGeometry().contains(frame))
        found << QStringLiteral("the notice beyond the screen: %1,%2 %3x%4")
                     .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window == notice || window == mainWindow || !window->isVisible())
            continue;
        const QRect over = window->frameGeometry();
        if (over.intersects(textArea))
            found << QStringLiteral("%1 (%2): %3,%4 %5x%6")
                         .arg(window->windowTitle(), QString::fromLatin1(window->metaObject()->className()))
                         .arg(over.x()).arg(over.y()).arg(over.width()).arg(over.height());
    }
    return found;
}

} // namespace

// The access notice of a start is the window in front: no other window of
// the program (the About box the start shows meanwhile, say) lies over its
// text, on the first start of a data root and on an every-day start. The
// screen as the notice came up is pictured beside the test program
// (screens/start-notice-<n>-<platform>.png).
TEST(MainWindowScreen, NothingCoversTheAccessNoticeAtStart) {
    ScreenClerk clerk;
    RunningProgram program;
    int notices = 0;
    QStringList covering;
    clerk.beforeNotice = [&](NoticeBox* box) {
        if (!box->text().startsWith(kAccessNotice))
            return;
        ++notices;
        QCoreApplication::processEvents();
        covering << coveringTheNotice(box, &program.form());
        box->screen()->grabWindow(0).save(
            mainScreenFolder() + QString("start-notice-%1-%2.png").arg(notices).arg(QGuiApplication::platformName()));
    };
    ASSERT_TRUE(program.start());
    EXPECT_EQ(notices, 1);
    program.stop();
    ASSERT_TRUE(program.start());
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(covering, QStringList{}) << covering.join(" | ").toStdString();
}

namespace {

// The sizes the main window is painted at from the start until the access
// notice is painted over it.
class MainWindowPaints : public QObject {
public:
    MainWindowPaints() { qApp->installEventFilter(this); }
    ~MainWindowPaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || noticePainted)
            return false;
        if (auto* notice = qobject_cast<NoticeBox*>(watched); notice && notice->text().startsWith(kAccessNotice))
            noticePainted = true;
        else if (auto* form = qobject_cast<TMainForm*>(watched))
            sizes << sizeText(form->size());
        return false;
    }
    static QString sizeText(QSize size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }
    QStringList sizes;
    bool noticePainted = false;
};

} // namespace

// The main window, shown maximised as main() shows it, is painted once before
// the access notice comes up, at the size it is shown at: not first at the
// size it had before the display maximised it and then all again. On the
// first start of a data root and on an every-day one.
TEST(MainWindowScreen, TheMainWindowIsPaintedOnceAtItsShownSizeBeforeTheNotice) {
    ScreenClerk clerk;
    RunningProgram program;
    program.showMaximized = true;
    for (const char* start : {"first", "every-day"}) {
        SCOPED_TRACE(start);
        MainWindowPaints paints;
        ASSERT_TRUE(program.start()) << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(paints.noticePainted);
        EXPECT_EQ(paints.sizes, QStringList{MainWindowPaints::sizeText(program.form().size())})
            << paints.sizes.join(", ").toStdString();
        program.stop();
    }
}

// The program as the clerk meets it: start, the MVA notice, the log-on, each
// window the main window offers opened by the clerk's keys and clicks and
// closed, then File, Exit. The picture of the main window after the log-on
// is kept beside the test program (screens/, one per display platform).
TEST(MainWindowScreen, StartNoticeLogonWindowsAndClose) {
    ScreenClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm* form = &program.form();
    form->showMaximized();
    ASSERT_FALSE(clerk.boxes.isEmpty());
    EXPECT_TRUE(clerk.boxes.first().startsWith("Access to the Motor Vehicle Administration (MVA) Mainframe"));
    EXPECT_EQ(clerk.logonDialogs, 1);
    EXPECT_EQ(clerk.optionsDialogs, 1);
    EXPECT_EQ(form->StatusPanel(1)->text(), "CLERK");
    EXPECT_TRUE(form->CompanyCombo->isEnabled());
    EXPECT_EQ(form->CompanyCombo->currentText(), "Demo Motors");

    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QCoreApplication::processEvents();
    const QString picture =
        mainScreenFolder() + QString("main-window-after-logon-%1.png").arg(QGuiApplication::platformName());
    ASSERT_TRUE(form->grab().save(picture));
    EXPECT_GT(QFileInfo(picture).size(), 0);

    // Each window the main window offers, opened the way the clerk opens it
    // and closed with File, Close Active Window (the list it was opened
    // from too).
    struct Offer {
        ChildKind kind;
        std::function<void()> open;
    };
    const QList<Offer> offers = {
        // New in the registration list (Ctrl+Alt+R).
        {ChildKind::RegistrationEntry, [&] { EXPECT_TRUE(entry_keys::newDeal(program)) << clerk.boxes.join('|').toStdString(); }},
        // Inquiry's button in the navigation pane, then the list's New (Alt+N).
        {ChildKind::InquiryEntry,
         [&] {
             QTest::mouseClick(form->PaneButton("actShowInqList"), Qt::LeftButton);
             ASSERT_TRUE(waitFor([] { return TInqListForm::Instance() && TInqListForm::Instance()->isVisible(); }));
             clicks::press(TInqListForm::Instance(), Qt::Key_N, Qt::AltModifier);
         }},
        {ChildKind::PurchaseOrders, [&] { typeCommandKey(*form, "actPurchaseOrder"); }},
        {ChildKind::MaintenanceView, [&] { typeCommandKey(*form, "actCompanyMaint"); }},
    };
    for (const Offer& offer : offers) {
        SCOPED_TRACE(ChildKindCaption(offer.kind).toStdString());
        offer.open();
        ASSERT_TRUE(waitFor([&] { return form->ChildWindow(offer.kind) != nullptr; }))
            << clerk.boxes.join('|').toStdString();
        ASSERT_TRUE(waitFor([] { return !QApplication::activeModalWidget(); }));
        if (offer.kind == ChildKind::PurchaseOrders) {
            // The order window as the clerk sees it, kept for a look.
            QCoreApplication::processEvents();
            form->grab().save(mainScreenFolder() + QString("purchase-order-%1.png").arg(QGuiApplication::platformName()));
        }
        EXPECT_TRUE(closeChildWindow(*form, form->ChildWindow(offer.kind)));
        EXPECT_TRUE(waitFor([&] { return form->ChildWindow(offer.kind) == nullptr; }));
        for (QMdiSubWindow* frame : form->findChild<QMdiArea*>()->subWindowList())
            EXPECT_TRUE(closeChildWindow(*form, frame->widget()));
    }
    EXPECT_EQ(form->OpenChildForms(), 0);

    EXPECT_TRUE(exitProgram(*form));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->MainTimer->isActive());
}
