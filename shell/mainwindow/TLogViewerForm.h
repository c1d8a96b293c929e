#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The log viewer: shows a log file's lines; the caller sets the caption,
// shows it modally and acts on the result: ClearResult deletes the file,
// PrintResult prints it, ExitResult does nothing more (the backup listing
// reuses the window the same way).
class TLogViewerForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ExitResult = 1;
    static constexpr int ClearResult = 3;
    static constexpr int PrintResult = 6;

    explicit TLogViewerForm(QWidget* owner);
    // Keeps the file name and loads the file's lines.
    void LoadLog(const QString& fileName);
    QString FileName() const { return fileName_; }
    QStringList Lines() const;

    QPlainTextEdit* LogViewMemo = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* ClearBtn = nullptr;
    QPushButton* ExitBtn = nullptr;

private:
    QString fileName_;
};

// View Logs for one file: "No log information available" when it does not
// exist, else the viewer with `title`; Clear Log deletes the file, Print Log
// prints its lines on the reports slot as every print-out of the station
// goes (PrintTextLines; a print failure is shown).
void ViewLogFile(QWidget* owner, const QString& fileName, const QString& title);
