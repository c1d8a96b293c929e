#pragma once

#include <QDialog>

class QPushButton;
class TDateMaskEdit;

// "New Posting Request": asks for the accounting date to post. RequestedDate
// is the date as "mm/dd/yyyy" after OK with a date, else empty.
class TfrmAINewPostRequest : public QDialog {
public:
    explicit TfrmAINewPostRequest(QWidget* parent = nullptr);

    QString RequestedDate;

    TDateMaskEdit* deAccountingDate = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void okClick();
};
