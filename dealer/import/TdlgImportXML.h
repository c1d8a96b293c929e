#pragma once

#include "core/forms/controls/TQELListView.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QToolBar;
class TMapComboBox;
class TQELToolBtn;
class TXMLImport;

// "Import Registration": the deals the XML importer staged, for the clerk to
// pick (Import hands their Controls to the importer for copying after the
// dialog) or delete from the staging table.
//
// A row comes from TXMLImport::BuildDialogRows; its values are read by
// position in the column list: Control, owner type, owner last name, owner
// first name, second owner last name, second owner first name, VIN, deal type.
class TdlgImportXML : public QDialog {
public:
    static constexpr const char* Available = "Available";
    static constexpr const char* Pending = "Pending";
    static constexpr const char* Successful = "Successful";
    static constexpr const char* Failed = "Failed";
    enum Column { colControl, colName, colVin, colStatus, colDealType };

    TdlgImportXML(TXMLImport& importer, QWidget* parent = nullptr);

    // Keeps `rows` (the importer's list; Delete removes entries) and adds one
    // item per row.
    void Fill(QStringList& rows, const QStringList& columnNames);

    // The shown name of a deal: for a lease ("L") the second owner's name cut
    // before " LSE", else the owner's; "last, first", or whichever is present.
    static QString DealName(const QString& ownerType, const QString& last1, const QString& first1,
                            const QString& last2, const QString& first2);
    // The description of `code` in a "description|code" list; empty when none.
    static QString DealTypeDescription(const QStringList& dealTypes, const QString& code);

    void btnImportClick();
    void btnDeleteClick();
    void btnSetDealTypeClick();
    void ColumnClick(int column);
    // -1, 0 or 1 as the rows a and b (their numbers) compare in the sort
    // column, times SortDirection.
    int lvImportCompare(int a, int b) const;

    TQELListView* lvImport;
    QToolBar* ToolBar;
    TQELToolBtn* TransmitBtn;
    TQELToolBtn* DeleteBtn;
    TQELToolBtn* ExitBtn;
    QWidget* Panel1;
    QLabel* Label33;
    TMapComboBox* mcbDefaultTransType;
    QPushButton* btnSetDealType;

    int SortDirection = 1;
    int SortArrow = 0;
    int SortColumn = -1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Sort();

    TXMLImport& importer_;
    QStringList* rows_ = nullptr;
};

// Runs the dialog for the importer (the driver's RunImportDialog).
void RunImportXmlDialog(TXMLImport& importer, QStringList& rows, const QStringList& columns, QWidget* parent);
