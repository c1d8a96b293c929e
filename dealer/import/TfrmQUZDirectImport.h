#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;
struct TDealImportParams;

// "Direct Import Request": the clerk types stock or deal numbers (and picks a
// store when the company imports for several); Import asks the deal-import
// service and stages the returned deals.
class TfrmQUZDirectImport : public QDialog {
public:
    explicit TfrmQUZDirectImport(TDealImportParams& params, QWidget* parent = nullptr);

    // The memo's lines joined with ","; "-1" when a line holds anything but
    // letters, digits and commas.
    static QString JoinedNumbers(const QStringList& lines);
    // "name|id" items of the company's section of STOREIDSETUP.INI in the
    // data root, in file order.
    static QStringList StoreItems(const QString& dataRoot, const QString& companyCode);

    void btnImportClick();

    QString KeyField;
    QString DealNumbers;
    QLabel* lblDealNum;
    QPlainTextEdit* memStockNum;
    QPushButton* btnImport;
    QPushButton* btnCancel;
    QLabel* lblErrInfo;
    QProgressBar* pbImportBar;
    QLabel* lblProgress;
    QWidget* pnlStorId;
    QLabel* lblStoreId;
    QComboBox* mcbStoreIds;

private:
    void Progress(int current, int total);
    TDealImportParams& params_;
    bool multiStore_ = false;
};
