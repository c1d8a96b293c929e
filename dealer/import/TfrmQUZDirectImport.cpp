/*
 * Asks for stock or deal numbers, and for a store where the company uses several, then runs the
 * direct import from the Import button's handler. The constructor decides from the settings which
 * key field the numbers belong to and whether the store row appears. The click handler checks the
 * input, writes it into the caller's parameters and starts the runner, which reports back through
 * Progress. The parameters are held by reference and must outlive the dialog.
 */
#include "dealer/import/TfrmQUZDirectImport.h"

#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "dealer/import/TQUZDirectImport.h"
#include "dealer/import/TQUZImportParser.h"
#include "host/exchange/TCacheValues.h"
#include "platform/CiPath.h"
#include "platform/UiServices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TfrmQUZDirectImport::TfrmQUZDirectImport(TDealImportParams& params, QWidget* parent)
    : QDialog(parent), params_(params) {
    setWindowTitle(QStringLiteral("Direct Import Request"));
    auto* layout = new QVBoxLayout(this);

    pnlStorId = new QWidget(this);
    auto* storeRow = new QHBoxLayout(pnlStorId);
    storeRow->setContentsMargins(0, 0, 0, 0);
    lblStoreId = new QLabel(QStringLiteral("Store:"), pnlStorId);
    mcbStoreIds = new QComboBox(pnlStorId);
    mcbStoreIds->setMinimumWidth(220);
    storeRow->addWidget(lblStoreId);
    storeRow->addWidget(mcbStoreIds, 1);
    layout->addWidget(pnlStorId);

    lblDealNum = new QLabel(this);
    memStockNum = new QPlainTextEdit(this);
    memStockNum->setToolTip(QStringLiteral("Please Enter Stock/Deal number(s)"));
    memStockNum->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblErrInfo = new QLabel(this);
    lblErrInfo->setStyleSheet(QStringLiteral("color: red"));
    lblErrInfo->hide();
    lblProgress = new QLabel(QStringLiteral("Importing %s of %s Deal(s)"), this);
    lblProgress->hide();
    pbImportBar = new QProgressBar(this);
    pbImportBar->hide();
    btnImport = new QPushButton(QStringLiteral("&Import"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);
    layout->addWidget(lblDealNum);
    layout->addWidget(memStockNum);
    layout->addWidget(lblErrInfo);
    layout->addWidget(lblProgress);
    layout->addWidget(pbImportBar);
    layout->addLayout(buttons);
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // StockNumber stays the key field unless the setting says "DN"; without settings the setting
    // reads as empty.
    KeyField = QStringLiteral("StockNumber");
    pbImportBar->setRange(0, 0);
    pbImportBar->setValue(0);
    QString word;
    const QString by = Settings ? Settings->DirImpDefaultImportBy() : QString();
    if (by == QLatin1String("SN")) {
        word = QStringLiteral("Stock");
    } else if (by == QLatin1String("DN")) {
        KeyField = QStringLiteral("DealNumber");
        word = QStringLiteral("Deal");
    }
    lblDealNum->setText(QStringLiteral("%1 Number(s) separated by comma or  New line").arg(word));

    // Without settings the store row stays hidden and btnImportClick neither asks for a store nor
    // writes StoreID.
    multiStore_ = Settings && Settings->MultiStoreDirectImport(params_.CompanyCode);
    pnlStorId->setVisible(multiStore_);
    if (multiStore_) {
        for (const QString& item : StoreItems(AppPaths ? AppPaths->DataRoot : QString(), params_.CompanyCode)) {
            // The part before the bar is shown and the part after it becomes the item's data,
            // which btnImportClick reads as the store code.
            const qsizetype bar = item.indexOf(QLatin1Char('|'));
            mcbStoreIds->addItem(item.left(bar), item.mid(bar + 1));
        }
        // A combo box selects its first item by itself; clearing that makes the clerk choose a
        // store instead of importing for the first one unnoticed.
        mcbStoreIds->setCurrentIndex(-1);
    }
    memStockNum->setFocus();
}

// Joins the lines with commas, or gives "-1" as soon as one line holds anything but ASCII letters,
// digits and commas. "A1,B2" and "C3" give "A1,B2,C3", while "A 1" is refused for its space. The
// mark cannot be mistaken for input, because a hyphen is not allowed.
QString TfrmQUZDirectImport::JoinedNumbers(const QStringList& lines) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9,]*$"));
    for (const QString& line : lines)
        if (!allowed.match(line).hasMatch())
            return QStringLiteral("-1");
    return lines.join(QLatin1Char(','));
}

// Reads the company's section of the setup file and turns each "name=code" line into "name|code",
// trimmed on both sides: "MAIN = 01" becomes "MAIN|01". Lines without an equals sign are dropped.
QStringList TfrmQUZDirectImport::StoreItems(const QString& dataRoot, const QString& companyCode) {
    QString root = dataRoot;
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    QStringList items;
    for (const QString& line : ReadIniSectionLines(plat::ciPath(root + QStringLiteral("STOREIDSETUP.INI")), companyCode)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        items << line.left(eq).trimmed() + QLatin1Char('|') + line.mid(eq + 1).trimmed();
    }
    return items;
}

void TfrmQUZDirectImport::btnImportClick() {
    const QString storeCode = mcbStoreIds->currentIndex() >= 0 ? mcbStoreIds->currentData().toString() : QString();
    if (multiStore_ && storeCode.isEmpty()) {
        plat::ui().showMessage(QStringLiteral("Please select a store to import deals"), plat::MsgIcon::Information);
        mcbStoreIds->setFocus();
        return;
    }
    // Splitting empty text still gives one empty line. Dropping a last empty line makes that an
    // empty list, and keeps a final line break from adding a trailing comma: "A1" and a break give
    // "A1", not "A1,".
    QStringList lines = memStockNum->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    DealNumbers = JoinedNumbers(lines);
    // An empty result and the "-1" mark get different messages, and both leave the dialog open for
    // correction.
    if (DealNumbers.trimmed().isEmpty()) {
        lblErrInfo->setText(QStringLiteral("Stock/Deal Number(s) is not entered."));
        lblErrInfo->show();
        return;
    }
    if (DealNumbers == QLatin1String("-1")) {
        lblErrInfo->setText(QStringLiteral("Stock/Deal Number(s) entered not valid."));
        lblErrInfo->show();
        return;
    }
    lblErrInfo->hide();
    // The caller's parameters are written only after all checks have passed, so refused input or
    // Cancel leaves them unchanged.
    params_.KeyField = KeyField;
    params_.DealNumbers = DealNumbers;
    if (multiStore_)
        params_.StoreID = storeCode;

    // The exception is caught before the busy state is lifted below, so a run that fails with a
    // standard exception does not leave it on.
    plat::ui().setBusy(true);
    try {
        TQUZDirectImport runner(params_, CacheValues(), [this](int current, int total) { Progress(current, total); });
        if (!runner.Run())
            plat::ui().showMessage(QStringLiteral("Direct import Failed!"), plat::MsgIcon::Error);
    } catch (const std::exception& e) {
        plat::ui().showMessage(QStringLiteral("Direct import Failed!\r\n") + QString::fromUtf8(e.what()),
                               plat::MsgIcon::Error);
    }
    plat::ui().setBusy(false);
    // Closes as accepted after a failed run too; the failure has already been shown, and the
    // result only tells a run from a Cancel.
    accept();
}

// Called by the runner during Run. The label takes the given number, but the bar moves one step
// for each call, so the runner must call once per deal for the two to agree.
void TfrmQUZDirectImport::Progress(int current, int total) {
    lblProgress->setVisible(true);
    pbImportBar->setVisible(true);
    lblProgress->setText(QStringLiteral("Importing %1 of %2 Deal(s)").arg(current).arg(total));
    // Replaces the 0 to 0 range from the constructor, which Qt draws as a busy bar without a
    // measure.
    pbImportBar->setMaximum(total);
    pbImportBar->setValue(pbImportBar->value() + 1);
    lblProgress->repaint();
    pbImportBar->repaint();
}
