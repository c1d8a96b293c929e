#pragma once

#include "core/forms/controls/TQELListView.h"
#include "shell/admin/maintenance/MaintViewLogic.h"

#include <QWidget>
#include <functional>

class QAction;
class QToolBar;

// "Maintenance View": the child window that lists one reference table per
// page (companies, owners, private lienholders, insurers, default templates)
// and opens the page's editor for New and Open. The table work lives in
// MaintViewLogic; this window binds it.
class TfMaintView : public QWidget {
    Q_OBJECT
public:
    explicit TfMaintView(QWidget* owner = nullptr);
    ~TfMaintView() override;

    int Page() const { return page_; }
    void ShowPage(int page);
    // Re-reads the page's rows into the list; the row highlighted before
    // (or the one the editor just held) stays highlighted while it is there.
    void Fill();

    void NewClick();
    void OpenClick();
    void DeleteClick();
    void ExportClick();
    void ImportClick();
    void SelectClick();
    void SortBy(int column);

    // Runs the editor of a page for a row (the row's values, empty for New).
    // Replaceable so that tests can stand in for the modal dialogs.
    using EditorRunner = std::function<void(int page, const QStringList& row, bool isNew)>;
    void SetEditorRunner(EditorRunner runner) { runner_ = std::move(runner); }
    // The runner every view uses that has none of its own (a headless run
    // drives the editors itself); an empty one restores the modal dialogs.
    static void SetDefaultEditorRunner(EditorRunner runner);
    // Asks for a file name (save: true); empty when cancelled.
    using FileAsker = std::function<QString(bool save)>;
    void SetFileAsker(FileAsker asker) { fileAsker_ = std::move(asker); }
    // Asks for a new template's name; empty when cancelled.
    using NameAsker = std::function<QString()>;
    void SetNameAsker(NameAsker asker) { nameAsker_ = std::move(asker); }

    TQELListView* lvMaint = nullptr;
    QAction *tbtnNew, *tbSelect, *tbExport, *tbImport, *tbOpen, *tbDelete, *tbExit;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void RunEditor(int page, const QStringList& row, bool isNew);
    void AfterCompanyEdit();
    void SetColumns();
    QStringList SelectedRow() const;
    QString CompanyFolder() const;

    int page_ = -1;
    bool editorOpen_ = false; // an editor of the view is up
    // The row the next filling highlights (MaintRowIdentity): the one the
    // page's editor held last; empty keeps the row highlighted before.
    QString follow_;
    MaintSortState sort_;
    EditorRunner runner_;
    FileAsker fileAsker_;
    NameAsker nameAsker_;
};

// Registers the view as the main window's maintenance child window, with what
// the main window does after companies were added, changed or deleted (its
// company box and company pages). An empty callback removes the registration.
void RegisterMaintenanceView(std::function<void()> companiesChanged);
