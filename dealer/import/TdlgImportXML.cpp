#include "dealer/import/TdlgImportXML.h"

#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "dealer/import/TXMLImport.h"
#include "platform/UiServices.h"
#include "platform/db/Table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString valueAt(const QStringList& values, int position) {
    return values.value(position - 1);
}

} // namespace

TdlgImportXML::TdlgImportXML(TXMLImport& importer, QWidget* parent) : QDialog(parent), importer_(importer) {
    setWindowTitle(QStringLiteral("Import Registration"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    ToolBar = new QToolBar(this);
    auto button = [this](const QString& caption, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new TQELToolBtn(ToolBar);
        // The button paints its caption as it is: the "&" marks the Alt key.
        b->setText(QString(caption).remove(QLatin1Char('&')));
        b->setShortcut(QKeySequence::mnemonic(caption));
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
    lvImport->setHeaderSorting(false);
    lvImport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvImport->setRootIsDecorated(false);
    lvImport->setHeaderLabels({QStringLiteral("Control"), QStringLiteral("Name"), QStringLiteral("VIN"),
                               QStringLiteral("Status"), QStringLiteral("Deal Type")});
    // The columns' shares of 80, 204, 145, 100 and 202 pixels, never less
    // than their widest text.
    ColumnFit::Keep(lvImport, {11, 28, 20, 14, 27});
    lvImport->header()->setSectionsClickable(true);
    layout->addWidget(lvImport, 1);
    resize(760, 420);

    connect(TransmitBtn, &QToolButton::clicked, this, [this] { btnImportClick(); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    connect(ExitBtn, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnSetDealType, &QPushButton::clicked, this, [this] { btnSetDealTypeClick(); });
    connect(lvImport->header(), &QHeaderView::sectionClicked, this, [this](int c) { ColumnClick(c); });
}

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

QString TdlgImportXML::DealTypeDescription(const QStringList& dealTypes, const QString& code) {
    for (const QString& entry : dealTypes) {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        if (bar >= 0 && entry.mid(bar + 1) == code) return entry.left(bar);
    }
    return QString();
}

void TdlgImportXML::Fill(QStringList& rows, const QStringList& columnNames) {
    Q_UNUSED(columnNames);
    rows_ = &rows;
    for (const QString& row : rows) {
        const QStringList v = TXMLImport::RowValues(row);
        auto* item = new QTreeWidgetItem(lvImport);
        item->setText(colControl, valueAt(v, 1));
        item->setText(colName,
                      DealName(valueAt(v, 2), valueAt(v, 3), valueAt(v, 4), valueAt(v, 5), valueAt(v, 6)));
        item->setText(colVin, valueAt(v, 7));
        item->setText(colStatus, QString::fromLatin1(Available));
        item->setText(colDealType, DealTypeDescription(importer_.DealTypeList, valueAt(v, 8)));
        item->setData(colControl, Qt::UserRole, row);
    }
}

void TdlgImportXML::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!importer_.DealTypeList.isEmpty()) {
        mcbDefaultTransType->clear();
        mcbDefaultTransType->addItems(importer_.DealTypeList);
        mcbDefaultTransType->ClearSelection();
    }
    mcbDefaultTransType->setEnabled(mcbDefaultTransType->count() > 0);
}

void TdlgImportXML::btnImportClick() {
    QStringList chosen;
    const QString defaultType = mcbDefaultTransType->SelectedDescription();
    for (int i = 0; i < lvImport->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvImport->topLevelItem(i);
        if (!item->isSelected() || item->text(colStatus) == QLatin1String(Successful)) continue;
        chosen << item->text(colControl);
        item->setText(colStatus, QString::fromLatin1(Pending));
        if (item->text(colDealType).isEmpty()) item->setText(colDealType, defaultType);
    }
    if (chosen.isEmpty()) return;
    const QString list = chosen.join(QLatin1Char(','));
    if (importer_.SelectedControls.isEmpty())
        importer_.SelectedControls = list;
    else
        importer_.SelectedControls += QLatin1Char(',') + list;
    for (int i = 0; i < lvImport->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvImport->topLevelItem(i);
        if (item->text(colStatus) == QLatin1String(Pending))
            item->setText(colStatus,
                          QString::fromLatin1(chosen.contains(item->text(colControl)) ? Successful : Failed));
    }
}

void TdlgImportXML::btnDeleteClick() {
    int i = 0;
    while (i < lvImport->topLevelItemCount()) {
        QTreeWidgetItem* item = lvImport->topLevelItem(i);
        if (!item->isSelected()) {
            ++i;
            continue;
        }
        const QString control = item->text(colControl);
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
        if (rows_) rows_->removeOne(item->data(colControl, Qt::UserRole).toString());
        delete item;
    }
}

void TdlgImportXML::btnSetDealTypeClick() {
    const QList<QTreeWidgetItem*> selected = lvImport->selectedItems();
    if (selected.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("One or more records must be selected"),
                               plat::MsgIcon::Information);
        return;
    }
    const QString description = mcbDefaultTransType->SelectedDescription();
    const QString code = mcbDefaultTransType->CodeOfDescription(description);
    for (QTreeWidgetItem* item : selected) {
        item->setText(colDealType, description);
        db::Table& table = *importer_.Table;
        if (!table.active()) table.open();
        table.refresh();
        if (table.locate(QStringLiteral("Control"), item->text(colControl))) {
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
        SortDirection = -SortDirection;
        SortArrow = SortArrow == 0 ? 1 : 0;
    } else {
        SortDirection = 1;
        if (SortColumn >= 0) lvImport->headerItem()->setIcon(SortColumn, QIcon());
    }
    SortColumn = column;
    lvImport->headerItem()->setIcon(
        column, style()->standardIcon(SortArrow == 0 ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    lvImport->headerItem()->setData(column, Qt::UserRole, SortArrow);
    Sort();
}

int TdlgImportXML::lvImportCompare(QTreeWidgetItem* a, QTreeWidgetItem* b) const {
    const int column = SortColumn < 0 ? 0 : SortColumn;
    return QString::compare(a->text(column), b->text(column), Qt::CaseInsensitive) * SortDirection;
}

void TdlgImportXML::Sort() {
    QList<QTreeWidgetItem*> items;
    while (lvImport->topLevelItemCount() > 0)
        items << lvImport->takeTopLevelItem(0);
    std::stable_sort(items.begin(), items.end(),
                     [this](QTreeWidgetItem* a, QTreeWidgetItem* b) { return lvImportCompare(a, b) < 0; });
    lvImport->addTopLevelItems(items);
}

void RunImportXmlDialog(TXMLImport& importer, QStringList& rows, const QStringList& columns,
                        QWidget* parent) {
    TdlgImportXML dialog(importer, parent);
    dialog.Fill(rows, columns);
    dialog.exec();
}
