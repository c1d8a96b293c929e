#include "companion/TfrmPDFManager.h"

#include "companion/FolvexUi.h"
#include "companion/PdfViewerRules.h"
#include "companion/TPdfPageView.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace folvex {

namespace {
constexpr int kPageIndexRole = Qt::UserRole + 1;
const QSize kThumbnailSize(120, 130);
} // namespace

TfrmPDFManager::TfrmPDFManager(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPDFManager"));
    setWindowTitle(QStringLiteral("QEL - PDF"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Main menu.
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    miFile = MainMenu1->addMenu(QStringLiteral("File"));
    miFile->setObjectName(QStringLiteral("miFile"));
    miSaveAs = miFile->addAction(QStringLiteral("Save As..."), this, &TfrmPDFManager::SaveAs);
    miSaveAs->setObjectName(QStringLiteral("miSaveAs"));
    miExit = miFile->addAction(QStringLiteral("Exit"), this, &QDialog::close);
    miExit->setObjectName(QStringLiteral("miExit"));
    miView = MainMenu1->addMenu(QStringLiteral("View"));
    miView->setObjectName(QStringLiteral("miView"));
    for (int percent : {25, 50, 75, 100, 200}) {
        QAction* item = miView->addAction(QStringLiteral("Zoom to %1%").arg(percent), this, [this, percent] { ZoomTo(percent); });
        item->setObjectName(QStringLiteral("miZoom%1").arg(percent));
        item->setData(percent);
        zoomItems.append(item);
    }
    miPrint = MainMenu1->addAction(QStringLiteral("Print"), this, &TfrmPDFManager::Print);
    miPrint->setObjectName(QStringLiteral("miPrint"));
    layout->setMenuBar(MainMenu1);

    // Tool bar.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    addToolButton(QStringLiteral("ToolButton1"), QStringLiteral("|<"), QStringLiteral("Navigate to first page."), &TfrmPDFManager::FirstPage);
    addToolButton(QStringLiteral("ToolButton3"), QStringLiteral("<"), QStringLiteral("Navigate to prior page."), &TfrmPDFManager::PriorPage);
    addToolButton(QStringLiteral("ToolButton2"), QStringLiteral(">"), QStringLiteral("Navigate to next page."), &TfrmPDFManager::NextPage);
    addToolButton(QStringLiteral("ToolButton4"), QStringLiteral(">|"), QStringLiteral("Navigate to last page."), &TfrmPDFManager::LastPage);
    addToolButton(QStringLiteral("ToolButton5"), QStringLiteral("Print"), QStringLiteral("Print the document."), &TfrmPDFManager::Print);
    addToolButton(QStringLiteral("ToolButton6"), QStringLiteral("+"), QStringLiteral("Zoom In"), &TfrmPDFManager::ZoomIn);
    addToolButton(QStringLiteral("ToolButton7"), QStringLiteral("-"), QStringLiteral("Zoom Out"), &TfrmPDFManager::ZoomOut);
    addToolButton(QStringLiteral("ToolButton11"), QStringLiteral("Shrink"), QStringLiteral("Shrink"), &TfrmPDFManager::Shrink);
    addToolButton(QStringLiteral("ToolButton8"), QStringLiteral("Stretch"), QStringLiteral("Stretch"), &TfrmPDFManager::Stretch);
    addToolButton(QStringLiteral("ToolButton9"), QStringLiteral("Find"), QStringLiteral("Find"), &TfrmPDFManager::Find);
    layout->addWidget(ToolBar1);

    // Pages and bookmarks on the left, the document view filling the rest.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    PageControl1 = new QTabWidget(splitter);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ImageEnMView1 = new QListWidget;
    ImageEnMView1->setObjectName(QStringLiteral("ImageEnMView1"));
    ImageEnMView1->setViewMode(QListView::IconMode);
    ImageEnMView1->setFlow(QListView::TopToBottom);
    ImageEnMView1->setWrapping(false);
    ImageEnMView1->setMovement(QListView::Static);
    ImageEnMView1->setIconSize(kThumbnailSize);
    PageControl1->addTab(ImageEnMView1, QStringLiteral("Pages"));
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    PageControl1->addTab(TreeView1, QStringLiteral("Bookmarks"));
    ImageEnView1 = new TPdfPageView(splitter);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    splitter->addWidget(PageControl1);
    splitter->addWidget(ImageEnView1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({164, 800});
    layout->addWidget(splitter, 1);

    // Status bar with three panels.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int width : {350, 180, 50}) {
        auto* panel = new QLabel(StatusBar1);
        panel->setMinimumWidth(width);
        StatusBar1->addWidget(panel, width == 50 ? 1 : 0);
        statusPanels.append(panel);
    }
    layout->addWidget(StatusBar1);

    connect(ImageEnView1, &TPdfPageView::viewChanged, this, [this] { UpdateStatus(); });
    connect(ImageEnView1, &TPdfPageView::formChanged, this, [this] { UpdateStatus(); });
    connect(ImageEnView1, &TPdfPageView::linkClicked, this, &TfrmPDFManager::LinkClicked);
    connect(ImageEnMView1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ImageEnView1->goToPage(ImageEnMView1->row(item)); });
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int page = item->data(0, kPageIndexRole).toInt();
        if (page >= 0)
            ImageEnView1->goToPage(page);
    });

    UpdateStatus();
}

TfrmPDFManager::~TfrmPDFManager() {
    // The view refers to the document; it goes first.
    delete ImageEnView1;
    ImageEnView1 = nullptr;
}

QToolButton* TfrmPDFManager::addToolButton(const QString& name, const QString& text, const QString& hint,
                                           void (TfrmPDFManager::*handler)()) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setMinimumSize(31, 30);
    connect(button, &QToolButton::clicked, this, handler);
    ToolBar1->addWidget(button);
    toolButtons.append(button);
    return button;
}

void TfrmPDFManager::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TfrmPDFManager::event(QEvent* event) {
    // Hints of the window's controls go to the first status panel.
    if (event->type() == QEvent::StatusTip) {
        UpdateStatus(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void TfrmPDFManager::FormShow() {
    shown_ = true;
    QString error;
    if (!doc_.load(PDFFilename, &error)) {
        ImageEnView1->setDocument(nullptr);
        DocumentLoaded();
        ui().showError(QStringLiteral("Error encountered loading PDF file: ") + error);
    } else {
        ImageEnView1->setDocument(&doc_);
        DocumentLoaded();
    }
    UpdateStatus();
}

void TfrmPDFManager::DocumentLoaded() {
    ImageEnMView1->clear();
    TreeView1->clear();
    for (int i = 0; i < doc_.pageCount(); ++i) {
        const QSizeF size = doc_.pageSize(i);
        const double dpi = size.isEmpty() ? 72.0
                                          : 72.0 * std::min(kThumbnailSize.width() / size.width(),
                                                            kThumbnailSize.height() / size.height());
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(doc_.renderPage(i, dpi))), QString::number(i + 1));
        item->setTextAlignment(Qt::AlignHCenter);
        ImageEnMView1->addItem(item);
    }
    FillBookmarks(nullptr, doc_.outline());
    UpdateStatus();
}

void TfrmPDFManager::FillBookmarks(QTreeWidgetItem* parent, const QList<TPdfDocument::OutlineEntry>& entries) {
    for (const TPdfDocument::OutlineEntry& entry : entries) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
        item->setText(0, entry.title);
        item->setData(0, kPageIndexRole, entry.pageIndex);
        FillBookmarks(item, entry.children);
    }
}

QStringList TfrmPDFManager::statusTexts() const {
    QStringList texts;
    for (const QLabel* panel : statusPanels)
        texts.append(panel->text());
    return texts;
}

void TfrmPDFManager::UpdateStatus(const QString& hint) {
    if (statusPanels.size() < 3 || !ImageEnView1)
        return;
    const QStringList texts = PdfStatusPanels(hint, ImageEnView1->pageCount(), ImageEnView1->currentPage(),
                                              ImageEnView1->zoom(), doc_.modified());
    for (int i = 0; i < 3; ++i)
        statusPanels[i]->setText(texts[i]);
}

void TfrmPDFManager::FirstPage() { ImageEnView1->goToPage(0); }
void TfrmPDFManager::PriorPage() { ImageEnView1->goToPage(std::max(0, ImageEnView1->currentPage() - 1)); }
void TfrmPDFManager::NextPage() {
    ImageEnView1->goToPage(std::min(ImageEnView1->pageCount() - 1, ImageEnView1->currentPage() + 1));
}
void TfrmPDFManager::LastPage() { ImageEnView1->goToPage(ImageEnView1->pageCount() - 1); }
void TfrmPDFManager::ZoomTo(int percent) { ImageEnView1->setZoom(percent); }
void TfrmPDFManager::ZoomIn() { ImageEnView1->setZoom(ZoomInStep(ImageEnView1->zoom())); }
void TfrmPDFManager::ZoomOut() { ImageEnView1->setZoom(ZoomOutStep(ImageEnView1->zoom())); }
void TfrmPDFManager::Shrink() { ImageEnView1->setFit(TPdfPageView::Fit::Height); }
void TfrmPDFManager::Stretch() { ImageEnView1->setFit(TPdfPageView::Fit::Width); }

void TfrmPDFManager::Find() {
    if (!doc_.isLoaded())
        return;
    const QString text = ui().askFindText(this, findText_);
    if (text.isEmpty())
        return;
    const QList<TPdfDocument::FindHit> hits = doc_.find(text);
    if (hits.isEmpty()) {
        findText_ = text;
        findIndex_ = -1;
        UpdateStatus(QStringLiteral("\"%1\" not found.").arg(text));
        return;
    }
    // The same text again finds its next place; a new text starts at the current page.
    if (text.compare(findText_, Qt::CaseInsensitive) == 0 && findIndex_ >= 0) {
        findIndex_ = (findIndex_ + 1) % static_cast<int>(hits.size());
    } else {
        findIndex_ = 0;
        const int page = std::max(0, ImageEnView1->currentPage());
        for (int i = 0; i < hits.size(); ++i)
            if (hits[i].pageIndex >= page) {
                findIndex_ = i;
                break;
            }
    }
    findText_ = text;
    ImageEnView1->goToPage(hits[findIndex_].pageIndex);
    ImageEnView1->showHit(hits[findIndex_]);
}

void TfrmPDFManager::Print() {
    if (!doc_.isLoaded())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(PDFFilename).fileName());
    if (!ui().choosePrinter(this, printer))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = doc_.print(printer, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        ui().showError(error);
}

void TfrmPDFManager::SaveAs() {
    if (!doc_.isLoaded())
        return;
    const QString fileName = ui().chooseSaveFile(this, QStringLiteral("Save PDF to File"), QStringLiteral("PDF files (*.pdf)"));
    if (fileName.isEmpty())
        return;
    QString error;
    if (!doc_.saveAs(fileName, &error))
        ui().showError(error);
    UpdateStatus();
}

void TfrmPDFManager::LinkClicked(const QString& target, int x, int y) {
    const QUrl url(target);
    if (!IsOpenableLink(url)) {
        // Files, programs and other kinds of address are never started from a PDF.
        UpdateStatus(QStringLiteral("This link cannot be opened: %1").arg(target));
        return;
    }
    if (ui().confirm(LinkPrompt(target, x, y)))
        ui().openUrl(url);
}

void OpenPdfViewer(const QString& fileName) {
    TfrmPDFManager form;
    form.PDFFilename = fileName;
    ui().runModal(form);
}

} // namespace folvex
