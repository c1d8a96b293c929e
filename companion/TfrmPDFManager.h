#pragma once

#include "companion/TPdfDocument.h"

#include <QDialog>
#include <QList>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace folvex {

class TPdfPageView;

// The PDF viewer window: thumbnails and bookmarks on the left, every page in
// one scroll, form fields editable, links followed after confirmation,
// printing and saving with the form edits, and a three-panel status bar.
class TfrmPDFManager : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPDFManager(QWidget* parent = nullptr);
    ~TfrmPDFManager() override;

    // The file to show; set before showing.
    QString PDFFilename;

    // Loads PDFFilename (also run when the window is first shown).
    void FormShow();
    // Refreshes the status bar; a hint takes the first panel.
    void UpdateStatus(const QString& hint = QString());

    // Handlers of the tool buttons and menu items.
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void ZoomTo(int percent);
    void ZoomIn();
    void ZoomOut();
    void Shrink();
    void Stretch();
    void Find();
    void Print();
    void SaveAs();
    void LinkClicked(const QString& target, int x, int y);

    TPdfDocument& document() { return doc_; }
    TPdfPageView* view() const { return ImageEnView1; }
    QStringList statusTexts() const;

    // The window's parts, named as on the form.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* miFile = nullptr;
    QMenu* miView = nullptr;
    QAction* miSaveAs = nullptr;
    QAction* miExit = nullptr;
    QList<QAction*> zoomItems;
    QAction* miPrint = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QList<QToolButton*> toolButtons;
    QTabWidget* PageControl1 = nullptr;
    QListWidget* ImageEnMView1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    TPdfPageView* ImageEnView1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QList<QLabel*> statusPanels;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void DocumentLoaded();
    void FillBookmarks(QTreeWidgetItem* parent, const QList<TPdfDocument::OutlineEntry>& entries);
    QToolButton* addToolButton(const QString& name, const QString& text, const QString& hint,
                               void (TfrmPDFManager::*handler)());

    TPdfDocument doc_;
    bool shown_ = false;
    QString findText_;
    int findIndex_ = -1;
};

// Shows `fileName` in a viewer window and returns when the window closes.
void OpenPdfViewer(const QString& fileName);

} // namespace folvex
