/*
 * Builds the list of staged deals and acts on the rows the clerk selects. Fill turns each text row
 * of the importer into a list row and keeps the original text beside it, so that Delete can drop
 * the matching entry from the importer's list. Import only appends Controls to the importer's
 * SelectedControls, while Delete and the deal type button work on the staging table through the
 * importer. Fill must run before the dialog is shown, and both the importer and the row list must
 * outlive the dialog, which holds them by reference and pointer.
 */
#include "dealer/import/TdlgImportXML.h"

#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "dealer/import/TXMLImport.h"
#include "platform/UiServices.h"
#include "platform/db/Table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Positions count from 1, as in the column list. A position past the end gives an empty string, so
// a short row leaves blank cells instead of failing.
QString valueAt(const QStringList& values, int position) {
    return values.value(position - 1);
}

} // namespace

TdlgImportXML::TdlgImportXML(TXMLImport& importer, QWidget* parent) : QDialog(parent), importer_(importer) {
    setWindowTitle(QStringLiteral("Import Registration"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    ToolBar = new TQELToolBar(this);
    auto button = [this](const QString& caption, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new TQELToolBtn(ToolBar);
        // The caption's "&" underlines the letter of the button's Alt key.
        b->setText(caption);
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return b;
    };
    TransmitBtn =
        button(QStringLiteral("&Import"), QStringLiteral("Import the selected import registrations"),
               QStyle::SP_DialogApplyButton);
    DeleteBtn = button(QStringLiteral("&Delete"), QStringLiteral("Delete the selected import registrations"),
                       QStyle::SP_TrashIcon);
    ExitBtn = button(QStringLiteral("E&xit"), QStringLiteral("Exit import registration function"),
                     QStyle::SP_DialogCloseButton);
    ToolBar->addWidget(TransmitBtn);
    ToolBar->addSeparator();
    ToolBar->addWidget(DeleteBtn);
    ToolBar->addSeparator();
    ToolBar->addWidget(ExitBtn);
    layout->addWidget(ToolBar);

    // The default deal type: built, hidden, and never shown.
    Panel1 = new QWidget(this);
    auto* panelLayout = new QHBoxLayout(Panel1);
    Label33 = new QLabel(QStringLiteral("Deal Type:"), Panel1);
    mcbDefaultTransType = new TMapComboBox(Panel1);
    // Entries have the form "description|code", the same form as the importer's DealTypeList,
    // which replaces this single entry in showEvent.
    mcbDefaultTransType->setDelimiter(QStringLiteral("|"));
    mcbDefaultTransType->setToolTip(QStringLiteral("Select type of registration transaction"));
    mcbDefaultTransType->addItem(QStringLiteral("TITLE REGISTRATION|N"));
    mcbDefaultTransType->ClearSelection();
    btnSetDealType = new QPushButton(QStringLiteral("Set Deal Type"), Panel1);
    panelLayout->addWidget(Label33);
    panelLayout->addWidget(mcbDefaultTransType);
    panelLayout->addWidget(btnSetDealType);
    Label33->hide();
    mcbDefaultTransType->hide();
    btnSetDealType->hide();
    layout->addWidget(Panel1);

    lvImport = new TQELListView(this);
    // The header's own sorting stays off because ColumnClick does the sorting, with a text
    // comparison that ignores case.
    lvImport->setHeaderSorting(false);
    lvImport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvImport->setRootIsDecorated(false);
    lvImport->rows()->setHeaderLabels({QStringLiteral("Control"), QStringLiteral("Name"), QStringLiteral("VIN"),
                               QStringLiteral("Status"), QStringLiteral("Deal Type")});
    // The columns' shares of 80, 204, 145, 100 and 202 pixels, never less
    // than their widest text.
    ColumnFit::Keep(lvImport, {11, 28, 20, 14, 27});
    // Without clickable sections the header would not emit sectionClicked, and ColumnClick would
    // not run.
    lvImport->header()->setSectionsClickable(true);
    layout->addWidget(lvImport, 1);
    resize(760, 420);

    connect(TransmitBtn, &QToolButton::clicked, this, [this] { btnImportClick(); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    connect(ExitBtn, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnSetDealType, &QPushButton::clicked, this, [this] { btnSetDealTypeClick(); });
    connect(lvImport->header(), &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
}

// Picks one name pair by owner type, joins it, and for a lease cuts the joined text at the first "
// LSE". With type "L", last2 "FLEET LSE" and first2 "ANN" the joined text is "FLEET LSE, ANN", and
// the cut at position 5 leaves "FLEET", so the first name goes too. The owner type is compared
// without case, the " LSE" mark with case. When both parts are empty the result is empty.
QString TdlgImportXML::DealName(const QString& ownerType, const QString& last1, const QString& first1,
                                const QString& last2, const QString& first2) {
    const bool lease = ownerType.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0;
    QString last = lease ? last2 : last1;
    const QString first = lease ? first2 : first1;
    QString name;
    if (!last.isEmpty() && !first.isEmpty())
        name = last + QStringLiteral(", ") + first;
    else if (last.isEmpty())
        name = first;
    else
        name = last;
    if (lease) {
        const qsizetype cut = name.indexOf(QLatin1String(" LSE"));
        if (cut >= 0) name = name.left(cut);
    }
    return name;
}

// Splits each entry at its first bar and compares the code exactly, case included; the first match
// wins. For code "N" the entry "TITLE REGISTRATION|N" gives "TITLE REGISTRATION". Entries without
// a bar are passed over.
QString TdlgImportXML::DealTypeDescription(const QStringList& dealTypes, const QString& code) {
    for (const QString& entry : dealTypes) {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        if (bar >= 0 && entry.mid(bar + 1) == code) return entry.left(bar);
    }
    return QString();
}

// Appends to the list without clearing it, so a second call would add its rows below the first
// ones. Only the pointer to the rows is kept, and the latest call decides which list Delete edits.
void TdlgImportXML::Fill(QStringList& rows, const QStringList& columnNames) {
    Q_UNUSED(columnNames);
    rows_ = &rows;
    for (const QString& row : rows) {
        const QStringList v = TXMLImport::RowValues(row);
        // The last column's number plus one gives five cells, one for each header label; the enum
        // and the labels must therefore keep the same order.
        QStringList cells(colDealType + 1);
        cells[colControl] = valueAt(v, 1);
        cells[colName] = DealName(valueAt(v, 2), valueAt(v, 3), valueAt(v, 4), valueAt(v, 5), valueAt(v, 6));
        cells[colVin] = valueAt(v, 7);
        cells[colStatus] = QString::fromLatin1(Available);
        cells[colDealType] = DealTypeDescription(importer_.DealTypeList, valueAt(v, 8));
        // The untouched row text goes under UserRole because the cells cannot rebuild it: the name
        // is already merged and the code replaced by its description.
        lvImport->rows()->setValue(lvImport->rows()->addRow(cells), Qt::UserRole, row);
    }
}

// The deal types are read at show time, so a list given to the importer after construction still
// counts. An empty list leaves the entry made in the constructor.
void TdlgImportXML::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!importer_.DealTypeList.isEmpty()) {
        mcbDefaultTransType->clear();
        mcbDefaultTransType->addItems(importer_.DealTypeList);
        mcbDefaultTransType->ClearSelection();
    }
    mcbDefaultTransType->setEnabled(mcbDefaultTransType->count() > 0);
}

// Hands the selected Controls over without copying a deal. Rows already marked Successful are
// skipped, so a second click does not append the same row again, and Pending lasts only for the
// length of one click.
void TdlgImportXML::btnImportClick() {
    QStringList chosen;
    const QString defaultType = mcbDefaultTransType->SelectedDescription();
    TQELListRows& deals = *lvImport->rows();
    for (int i : lvImport->selectedRowNumbers()) {
        if (deals.text(i, colStatus) == QLatin1String(Successful)) continue;
        chosen << deals.text(i, colControl);
        deals.setText(i, colStatus, QString::fromLatin1(Pending));
        if (deals.text(i, colDealType).isEmpty()) deals.setText(i, colDealType, defaultType);
    }
    if (chosen.isEmpty()) return;
    const QString list = chosen.join(QLatin1Char(','));
    // Appends to earlier choices: with "A1" already there and "B2,C3" chosen now, the importer
    // ends up with "A1,B2,C3".
    if (importer_.SelectedControls.isEmpty())
        importer_.SelectedControls = list;
    else
        importer_.SelectedControls += QLatin1Char(',') + list;
    for (int i = 0; i < deals.rowCount(); ++i)
        if (deals.text(i, colStatus) == QLatin1String(Pending))
            deals.setText(i, colStatus,
                          QString::fromLatin1(chosen.contains(deals.text(i, colControl)) ? Successful : Failed));
}

// Walks the rows by number and deletes each selected deal from the staging table first; only after
// that succeeds do the text row and the list row go, so a refused deal stays in all three.
void TdlgImportXML::btnDeleteClick() {
    TQELListRows& deals = *lvImport->rows();
    int i = 0;
    while (i < deals.rowCount()) {
        if (!lvImport->isRowSelected(i)) {
            ++i;
            continue;
        }
        const QString control = deals.text(i, colControl);
        QString failure;
        if (!importer_.DeleteStaged(control, &failure)) {
            // The walk ends here: the deals not yet deleted stay listed.
            plat::ui().showMessage(
                QStringLiteral("The deal %1 could not be deleted from the import list:\n%2\n\n"
                               "It and the deals selected after it are still listed. Try Delete again; "
                               "if another station is importing deals, wait until it has finished.")
                    .arg(control, failure),
                plat::MsgIcon::Error);
            return;
        }
        // Removes one entry with equal text, so identical rows lose one entry for each deal
        // deleted. The pointer is null until Fill has run.
        if (rows_) rows_->removeOne(deals.value(i, Qt::UserRole).toString());
        // The index stays put because the next row moves up into this place. With rows 1 and 2
        // selected, removing row 1 makes the old row 2 the new row 1, which is tested next.
        deals.removeRowAt(i);
    }
}

// Shows the chosen description in each selected row and stores its code in PlateTagCode of the
// staged deal with the same Control. The importer's Table must be set, since it is dereferenced
// unchecked; a Control that is not found leaves the table as it was.
void TdlgImportXML::btnSetDealTypeClick() {
    const QList<int> selected = lvImport->selectedRowNumbers();
    if (selected.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("One or more records must be selected"),
                               plat::MsgIcon::Information);
        return;
    }
    const QString description = mcbDefaultTransType->SelectedDescription();
    const QString code = mcbDefaultTransType->CodeOfDescription(description);
    TQELListRows& deals = *lvImport->rows();
    for (int i : selected) {
        deals.setText(i, colDealType, description);
        db::Table& table = *importer_.Table;
        if (!table.active()) table.open();
        table.refresh();
        if (table.locate(QStringLiteral("Control"), deals.text(i, colControl))) {
            table.edit();
            table[QStringLiteral("PlateTagCode")].setAsString(code);
            table.post();
        }
    }
}

void TdlgImportXML::ColumnClick(int column) {
    QHeaderView* header = lvImport->header();
    Q_UNUSED(header);
    if (column == SortColumn) {
        // Another click on the same column reverses the order; a different column starts ascending
        // again.
        SortDirection = -SortDirection;
        SortArrow = SortArrow == 0 ? 1 : 0;
    } else {
        SortDirection = 1;
        // SortColumn is -1 until the first click, when there is no earlier icon to take away.
        if (SortColumn >= 0) lvImport->rows()->setHeaderIcon(SortColumn, QIcon());
    }
    // Must be set before Sort runs, because lvImportCompare reads the column and the direction
    // from the members.
    SortColumn = column;
    lvImport->rows()->setHeaderIcon(
        column, style()->standardIcon(SortArrow == 0 ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    Sort();
}

// Compares as text, so "10" comes before "9". Before the first header click column 0 is used.
// Multiplying by SortDirection swaps the sign, and Sort looks at nothing but the sign.
int TdlgImportXML::lvImportCompare(int a, int b) const {
    const int column = SortColumn < 0 ? 0 : SortColumn;
    const TQELListRows& deals = *lvImport->rows();
    return QString::compare(deals.text(a, column), deals.text(b, column), Qt::CaseInsensitive) * SortDirection;
}

void TdlgImportXML::Sort() {
    lvImport->rows()->sortRows([this](int a, int b) { return lvImportCompare(a, b) < 0; });
}

// Ignores the result of exec, since Exit and the close button mean the same here: the outcome lies
// in the importer's SelectedControls and in what is left of the rows.
void RunImportXmlDialog(TXMLImport& importer, QStringList& rows, const QStringList& columns,
                        QWidget* parent) {
    TdlgImportXML dialog(importer, parent);
    dialog.Fill(rows, columns);
    dialog.exec();
}
