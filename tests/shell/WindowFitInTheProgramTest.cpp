// Every window of the running program fits a 1366x768 screen: a preview
// made for a tall page opens inside the screen's free area, and a dialog
// narrower than its title (which the window manager shows followed by the
// program's name) is widened until the title reads whole.
#include "printing/engine/PreparedReport.h"
#include "printing/engine/ReportPreview.h"
#include "tests/shell/EntryWindowKeys.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QDialog>
#include <QFontMetrics>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

TEST(WindowFitInTheProgram, APreviewAndANarrowDialogFitTheScreenTheirTitlesWhole) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();

    // A receipt's preview: letter pages, a title naming the document and deal.
    rpt::PreparedReport report;
    report.title = "Receipt W0000001";
    rpt::PreparedPage page;
    page.size = QSizeF(612, 792);
    report.pages << page;
    QSize shown;
    bool inside = false;
    QTimer::singleShot(0, [&] {
        QWidget* preview = nullptr;
        waitFor([&] { return (preview = QApplication::activeModalWidget()) != nullptr; });
        if (preview) {
            shown = preview->size();
            inside = free.contains(preview->geometry());
            entry_keys::shoot(preview, "receipt-preview-fits");
            preview->close();
        }
    });
    rpt::showPreview(report, {});
    EXPECT_LE(shown.height(), free.height() - 40) << shown.height();
    EXPECT_LE(shown.width(), free.width()) << shown.width();
    EXPECT_TRUE(inside);

    // A small dialog with a long title: widened to its whole title.
    QDialog dialog(&program.form());
    dialog.setWindowTitle("Fee Estimation W0000001");
    dialog.resize(200, 120);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString full = "Fee Estimation W0000001 \u2014 " + QGuiApplication::applicationDisplayName();
    EXPECT_GE(dialog.width(), QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(full));
    EXPECT_LE(dialog.width(), free.width());
}
