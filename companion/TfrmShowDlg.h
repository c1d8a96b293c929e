#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace folvex {

// The library's "Data" dialog: one memo filling the form.
class TfrmShowDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowDlg(QWidget* parent = nullptr);

    // Puts `text` into the memo and shows the dialog modally.
    void ShowDlg(const QString& text);

    QPlainTextEdit* Memo1 = nullptr;
};

} // namespace folvex
