/*
 * Shows a log file in a read-only modal window, then deletes or prints it if the clerk asks for
 * that. The window itself only loads the text and closes with a result code; ViewLogFile reads
 * that code once exec() has returned and does the work. The viewer object outlives its closing
 * there, so its lines can still be taken for printing.
 */
#include "shell/mainwindow/TLogViewerForm.h"

#include "platform/UiServices.h"
#include "platform/db/Error.h"
#include "shell/mainwindow/PlainPrintJobs.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TLogViewerForm::TLogViewerForm(QWidget* owner) : QDialog(owner) {
    move(34, 4);
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    LogViewMemo = new QPlainTextEdit(this);
    LogViewMemo->setReadOnly(true);
    LogViewMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(LogViewMemo);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* caption, const char* hint, int result) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setToolTip(QString::fromUtf8(hint));
        // Escape or the title bar's close button ends the dialog with 0, which matches none of the
        // three codes, so ViewLogFile then does nothing, as for Exit.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(b);
        return b;
    };
    PrintBtn = button("&Print Log", "Print log information and close window", PrintResult);
    ClearBtn = button("&Clear Log", "Delete log information and close window", ClearResult);
    ExitBtn = button("E&xit", "Close window", ExitResult);
    layout->addLayout(buttons);
}

void TLogViewerForm::LoadLog(const QString& fileName) {
    fileName_ = fileName;
    QFile file(fileName);
    // A file that cannot be opened leaves the box empty, and Lines() then gives no lines.
    LogViewMemo->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
}

QStringList TLogViewerForm::Lines() const {
    QString text = LogViewMemo->toPlainText();
    // One closing line break is dropped so that it makes no extra line: "a\nb\n" gives a and b.
    // Splitting an empty text would give one empty string, hence the empty list.
    if (text.endsWith('\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
}

void ViewLogFile(QWidget* owner, const QString& fileName, const QString& title) {
    if (fileName.isEmpty() || !QFile::exists(fileName)) {
        plat::ui().showMessage(QStringLiteral("No log information available"), plat::MsgIcon::Information);
        return;
    }
    TLogViewerForm viewer(owner);
    viewer.LoadLog(fileName);
    viewer.setWindowTitle(title);
    const int result = viewer.exec();
    if (result == TLogViewerForm::ClearResult) {
        if (!QFile::remove(fileName))
            plat::ui().showMessage(QStringLiteral("The log file %1 could not be deleted.").arg(fileName),
                                   plat::MsgIcon::Error);
    } else if (result == TLogViewerForm::PrintResult) {
        try {
            PrintTextLines(viewer.Lines(), title);
        } catch (const db::Abort&) {
            // No folder chosen for the PDF file: the clerk was told.
        } catch (const std::exception& e) {
            plat::ui().showMessage(QStringLiteral("The log could not be printed: ") +
                                       QString::fromUtf8(e.what()),
                                   plat::MsgIcon::Error);
        }
    }
}
