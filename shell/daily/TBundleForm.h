#pragma once

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;
class QSpinBox;

// The Bundle Reports window: the days of the company's saved daily report
// sets, newest first; the clerk displays (once) or prints (Copies times) the
// sets of the selected days through the report module.
class TBundleForm : public QDialog {
public:
    // Runs the report set of one day ("yyyymmdd") in mode 0 (display) or 1 (print).
    using ReportRunner = std::function<void(int mode, const QString& day)>;

    // `printerFolder`: the company's Printer folder; `runner` empty: the
    // program's report module.
    TBundleForm(const QString& printerFolder, ReportRunner runner = {}, QWidget* parent = nullptr);

    QListWidget* ReportList = nullptr;
    QSpinBox* CopiesBox = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* DisplayBtn = nullptr;
    QPushButton* ExitBtn = nullptr;

    void DisplayBtnClick();
    void PrintBtnClick();
    void RunBundle(int mode);

    // Shows the window for the active company from the main window.
    static void Show(QWidget* mainWindow);

private:
    ReportRunner runner_;
};

// Registers Reports > Bundle with the main window's commands.
void RegisterBundleCommand();
