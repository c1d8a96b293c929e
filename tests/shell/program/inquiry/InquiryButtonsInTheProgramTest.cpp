// The hover help of the inquiry windows' tool buttons in the running program
// on the demonstration company: pointed at in turn, every button of the
// inquiry list, of its report mode and of the inquiry entry window names its
// own caption and key, not those of the button pointed at before it.
#include "core/forms/controls/TQELToolBtn.h"
#include "host/workflow/inquiry/TInqEntryForm.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "shell/mainwindow/THoverHelp.h"
#include "shell/mainwindow/TMainForm.h"
#include "tests/common/ListClicks.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using testing_support::waitFor;

namespace {

QString captionWithKey(const QString& caption, const char* key) {
    return caption + " (" + QKeySequence(QString::fromLatin1(key)).toString(QKeySequence::NativeText) + ")";
}

// Points at each button of `bar` in turn and returns, for each, what the
// hover help showed once up ("?" when it did not come up).
QStringList hoverCaptions(QToolBar* bar) {
    QStringList shown;
    for (TQELToolBtn* button : bar->findChildren<TQELToolBtn*>()) {
        QTest::mouseMove(button, button->rect().center());
        const QString caption = button->defaultAction()->text().remove(u'&');
        if (waitFor([&] { return HoverHelp().isVisible() && HoverHelp().lblShortCut->text().startsWith(caption); }))
            shown << HoverHelp().lblShortCut->text();
        else
            shown << "?" + HoverHelp().lblShortCut->text();
    }
    return shown;
}

} // namespace

TEST(InquiryButtonsInTheProgram, EveryToolButtonsHoverHelpNamesItsOwnCaptionAndKey) {
    ProgramClerk clerk([](QWidget* modal, QStringList& boxes) {
        return ProgramClerk::NewDealNumber(modal, "Q0000001", boxes);
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm& form = program.form();

    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TInqListForm::Instance() && TInqListForm::Instance()->isVisible(); }));
    TInqListForm* list = TInqListForm::Instance();
    EXPECT_EQ(hoverCaptions(list->ToolBar),
              (QStringList{captionWithKey("New", "Alt+N"), captionWithKey("Open", "Alt+O"),
                           captionWithKey("Delete", "Alt+D"), captionWithKey("Transmit", "Alt+T"),
                           captionWithKey("Exit", "Alt+X")}));

    // The same window as the inquiry reports.
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([list] { return list->RptToolBar->isVisible(); }));
    EXPECT_EQ(hoverCaptions(list->RptToolBar),
              (QStringList{captionWithKey("Print", "Alt+P"), captionWithKey("Display", "Alt+Y"),
                           captionWithKey("Exit", "Alt+X")}));

    // Back to the list, a new inquiry by Alt+N: the entry window's buttons.
    clicks::activate(&form);
    QTest::keyClick(form.windowHandle(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([list] { return list->ToolBar->isVisible(); }));
    ASSERT_TRUE(clicks::clickToFocus(list->InqListGrid));
    QTest::keyClick(form.windowHandle(), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return TInqEntryForm::Instance() && TInqEntryForm::Instance()->isVisible(); }))
        << clerk.boxes.join('|').toStdString();
    TInqEntryForm* entry = TInqEntryForm::Instance();
    ASSERT_TRUE(waitFor([entry] { return entry->cbControl->currentText() == "Q0000001"; }));
    EXPECT_EQ(hoverCaptions(entry->ToolBar),
              (QStringList{captionWithKey("New", "Alt+N"), captionWithKey("Transmit", "Alt+T"),
                           captionWithKey("Remove", "Alt+M"), captionWithKey("Delete", "Alt+D"),
                           captionWithKey("Exit", "Alt+X")}));
}
