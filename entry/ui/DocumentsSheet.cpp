#include "entry/ui/DocumentsSheet.h"

#include "core/MainWindowServices.h"
#include "core/config/TQELApplication.h"
#include "entry/model/DealSession.h"
#include "entry/model/RegEntryController.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/DocImagingServices.h"
#include "platform/UiServices.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QTabWidget>

namespace {
constexpr int kMaxPages = 30;
}

DocumentsSheet::DocumentsSheet(RegEntryWindow& window, DocImagingFrame* frame)
    : QObject(&window), window_(window), frame_(frame) {
    if (!frame_)
        return;
    connect(frame_->button(DocImagingFrame::Button::Scan), &QAbstractButton::clicked, this,
            &DocumentsSheet::ScanClick);
    connect(frame_->button(DocImagingFrame::Button::Save), &QAbstractButton::clicked, this,
            &DocumentsSheet::SaveImagesClick);
    connect(frame_->button(DocImagingFrame::Button::Delete), &QAbstractButton::clicked, this,
            &DocumentsSheet::DeleteClick);
    // The Documents tab's page change: opening the page loads the shown deal.
    connect(window_.RegEntryPageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (documentsPageShown())
            LoadShownDeal();
    });
    // A deal shown while the page is open is loaded at once.
    window_.session().pageHooks().set(DealHook::StartDocumentLoad, [this](const DealHookCall&) {
        if (documentsPageShown())
            LoadShownDeal();
    });
}

DocumentsSheet* DocumentsSheet::Install(RegEntryWindow& window) {
    auto* panel = window.findChild<QFrame*>(QStringLiteral("frameDocImaging"));
    if (!panel)
        return nullptr;
    auto* form = qobject_cast<QFormLayout*>(panel->layout());
    DocImagingFrame* frame = createDocImagingFrame(panel);
    if (!frame) {
        auto* label = new QLabel(QStringLiteral("Document imaging is not installed."), panel);
        if (form)
            form->addRow(label);
        return new DocumentsSheet(window, nullptr);
    }
    frame->widget()->setMinimumSize(640, 460);
    if (form)
        form->addRow(frame->widget());
    return new DocumentsSheet(window, frame);
}

bool DocumentsSheet::documentsPageShown() const {
    const int index = window_.RegEntryPageControl->currentIndex();
    return index >= 0 && RegEntryController::pageOfIndex(index) == EntryPage::Documents;
}

void DocumentsSheet::LoadShownDeal() {
    if (!frame_)
        return;
    const QString control = window_.session().currentControl().trimmed();
    if (control.isEmpty() || control == loadedControl_)
        return;
    loadedControl_ = control;
    try {
        frame_->SetCancelled(false);
        frame_->LoadTransaction(AppPaths->DataRoot, control);
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
}

void DocumentsSheet::ScanClick() {
    try {
        frame_->bbScanClick();
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
}

void DocumentsSheet::SaveImagesClick() {
    if (frame_->PageCount() > kMaxPages) {
        plat::ui().showMessage(QStringLiteral("Maximum 30 documents can be saved!"), plat::MsgIcon::Warning);
        return;
    }
    frame_->bbSaveImagesClick();
    if (frame_->SaveOk())
        plat::ui().showMessage(QStringLiteral("Documents saved successfully"), plat::MsgIcon::Information);
    else
        plat::ui().showMessage(frame_->SaveMessage(), plat::MsgIcon::Error);
}

void DocumentsSheet::DeleteClick() { frame_->bbDeleteClick(); }
