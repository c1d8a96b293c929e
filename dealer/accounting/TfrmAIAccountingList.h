#pragma once

#include "dealer/accounting/AccountingListRules.h"

#include <QWidget>
#include <functional>

class QTableWidget;
class TQELToolBtn;
class TfrmAINewPostRequest;

// "Accounting List": the posting status rows, one per posting date. New posts
// a date the user enters, Transmit (re-)posts the selected row's date, Delete
// removes rows from this station, Display previews the report of the selected
// dates. A child window of the main window (kind AccountingList).
class TfrmAIAccountingList : public QWidget {
public:
    explicit TfrmAIAccountingList(QWidget* parent = nullptr);
    ~TfrmAIAccountingList() override;

    static TfrmAIAccountingList* Instance();

    QString RequestedDate;

    TQELToolBtn* NewBtn = nullptr;
    TQELToolBtn* DeleteBtn = nullptr;
    TQELToolBtn* TransmitBtn = nullptr;
    TQELToolBtn* DisplayBtn = nullptr;
    TQELToolBtn* ExitBtn = nullptr;
    QTableWidget* dbgAccountingList = nullptr;

    void NewBtnClick();
    void TransmitBtnClick();
    void DeleteBtnClick();
    void DisplayBtnClick();
    // Posts the date in the posting window (modal) and re-reads the rows.
    void RunPosting(const QString& postingDate);
    void Reload();

    // Test seams: how the date dialog runs (default: modal) and how a
    // posting runs (default: the posting window).
    std::function<int(TfrmAINewPostRequest&)> execNewRequest;
    std::function<void(const QString& postingDate)> runPostingHook;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QList<int> selectedRowsInOrder() const;
    QList<AccountingListRules::Row> rows_;
    QList<int> selectionOrder_;
};

// Registers the list as the main window's accounting child window.
void InstallAccountingList();
void UninstallAccountingList();
