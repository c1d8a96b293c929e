#pragma once

#include "core/TLogFile.h"

#include <QMainWindow>

class QLabel;
class QMdiArea;

// The main window: the only window the program creates at start. Its creation
// builds the shared objects every subsystem uses.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Appends text to the error log as an error line (line breaks become blanks).
    void LogError(const QString& text);

    TLogFile ErrorLogFile;
    TLogFile RestoreLogFile;
    bool Unattended = false;

private:
    void FormCreate();
    void BuildWindow();

    QMdiArea* mdi_ = nullptr;
    QList<QLabel*> statusPanels_;
};

// The one main window, while it exists.
extern TMainForm* MainForm;
