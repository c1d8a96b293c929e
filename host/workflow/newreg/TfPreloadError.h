#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// "Preload Error Messages": shows the host's messages of one preload inquiry
// that failed (read-only), closed with OK.
class TfPreloadError : public QDialog {
public:
    explicit TfPreloadError(const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* Memo;
    QPushButton* btnOK;
};
