/*
 * Ties the imaging frame on the Documents page to the deal the entry window shows. Install builds
 * the page and places the frame, and the constructor then connects the buttons, the background
 * loader and the hooks through which the session and controller drive it. After a load, a save or
 * a delete, DocValControls0Validate compares what the frame holds with the shown deal and updates
 * the tab icon and the Submit Docs field. Without a frame there is no loader, and no hooks are
 * set.
 */
#include "entry/ui/DocumentsSheet.h"

#include "core/MainWindowServices.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "platform/db/Field.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/actions/RegEntryController.h"
#include "entry/model/rules/DocumentLoadRules.h"
#include "entry/ui/DocumentLoader.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/DocImagingServices.h"
#include "platform/UiServices.h"

#include <QAbstractButton>
#include <QLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

namespace {
// A save with 30 pages goes through and one with 31 is refused. The warning in SaveImagesClick
// spells the number out, so both must change together.
constexpr int kMaxPages = 30;
}

DocumentsSheet::DocumentsSheet(RegEntryWindow& window, DocImagingFrame* frame)
    : QObject(&window), window_(window), frame_(frame) {
    // loader_ stays null here. The click methods below use frame_ unchecked, which holds because
    // their buttons are connected only past this point.
    if (!frame_)
        return;
    connect(frame_->button(DocImagingFrame::Button::Scan), &QAbstractButton::clicked, this,
            &DocumentsSheet::ScanClick);
    connect(frame_->button(DocImagingFrame::Button::Save), &QAbstractButton::clicked, this,
            &DocumentsSheet::SaveImagesClick);
    connect(frame_->button(DocImagingFrame::Button::Delete), &QAbstractButton::clicked, this,
            &DocumentsSheet::DeleteClick);
    loader_ = new DocumentLoader(window_.controller(), frame_, this);
    loader_->afterLoad = [this] { DocValControls0Validate(); };
    // LocateDeal has to come first, as the fields are then read from the shown-deal table. A deal
    // that is not found returns with all three strings empty, and the load rules decide on that.
    loader_->dealOf = [this](const QString& control) {
        DocumentLoader::Deal deal;
        if (!window_.session().LocateDeal(control))
            return deal;
        const db::Table& regt = ShownDeal::Table(window_.dataModule());
        deal.control = regt["Control"].asString();
        deal.status = regt["TransactionStatus"].asString();
        deal.plateTagCode = regt["PlateTagCode"].asString();
        return deal;
    };
    // Opening the Documents page while a load runs shows the progress program.
    connect(window_.RegEntryPageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (documentsPageShown())
            loader_->StartProgressWindow();
    });
    // Every shown deal is loaded in the background.
    window_.session().pageHooks().set(DealHook::StartDocumentLoad, [this](const DealHookCall&) { LoadShownDeal(); });
    window_.session().pageHooks().set(DealHook::StartProgressWindow,
                                      [this](const DealHookCall&) { loader_->StartProgressWindow(); });
    RegEntryController& controller = window_.controller();
    // The first hook only signals the workers to stop, while the second blocks until their threads
    // have ended.
    controller.endProgressWindow = [this] { loader_->CloseQueryAllowed(); };
    controller.stopWorkers = [this] { loader_->JoinAll(); };
}

// Returns null when the page has no imaging panel. When no frame can be created, the panel gets a
// notice and the sheet is made with a null frame, so callers must check frame().
DocumentsSheet* DocumentsSheet::Install(RegEntryWindow& window) {
    // The frame loads every shown deal and marks the tab whether its pages
    // are stored: the page is made with the window, shown or not.
    window.buildPage(EntryPage::Documents);
    auto* panel = window.findChild<QFrame*>(QStringLiteral("frameDocImaging"));
    if (!panel)
        return nullptr;
    QLayout* layout = panel->layout();
    DocImagingFrame* frame = createDocImagingFrame(panel);
    if (!frame) {
        auto* label = new QLabel(QStringLiteral("Document imaging is not installed."), panel);
        if (layout)
            layout->addWidget(label);
        return new DocumentsSheet(window, nullptr);
    }
    frame->widget()->setMinimumSize(640, 460);
    if (layout)
        layout->addWidget(frame->widget());
    return new DocumentsSheet(window, frame);
}

bool DocumentsSheet::documentsPageShown() const {
    const int index = window_.RegEntryPageControl->currentIndex();
    // currentIndex() is -1 when there are no tabs, which must not reach pageOfIndex.
    return index >= 0 && RegEntryController::pageOfIndex(index) == EntryPage::Documents;
}

void DocumentsSheet::LoadShownDeal() {
    if (!frame_)
        return;
    loader_->StartDocumentLoad(window_.session().currentControl());
    // The tab and Submit Docs follow the deal shown at once: a load started
    // for it marks them again when it ends, a deal that loads nothing (New,
    // an incomplete deal) holds no stored pages.
    DocValControls0Validate();
}

void DocumentsSheet::DocValControls0Validate() {
    QTabWidget* tabs = window_.RegEntryPageControl;
    tabs->update();
    // A missing frame counts as not stored, so the tab turns red and Submit Docs is disabled.
    const bool stored = frame_ && DocumentLoadRules::DocumentsStored(frame_->Control(), frame_->BundleID(),
                                                                      window_.session().currentControl());
    // The tab is found by its page, not by a fixed position. If no tab matches, index stays -1 and
    // only the field state below is updated.
    int index = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (RegEntryController::pageOfIndex(i) == EntryPage::Documents)
            index = i;
    if (index >= 0) {
        // Image 11 (stored, green) or 10 (not stored, red), as the other tabs.
        QPixmap pixmap(12, 12);
        // A new QPixmap has undefined content, so it is cleared first. The circle of 10 starting
        // at 1 leaves a one-pixel margin in the 12-pixel square for the smoothed edge.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(stored ? QColor(0, 150, 0) : QColor(200, 0, 0));
        p.drawEllipse(1, 1, 10, 10);
        // Painting must end before the pixmap is copied into the icon.
        p.end();
        tabs->setTabIcon(index, QIcon(pixmap));
        tabs->tabBar()->setTabData(index, stored ? 11 : 10);
    }
    // The model's stateChanged signal carries this on to DocumentTransmitActions, which refreshes
    // the toolbar action.
    window_.session().model().setEnabled(FieldId::DocumentTransmitBtn, stored);
}

void DocumentsSheet::ScanClick() {
    // Exceptions are turned into a message here because they must not pass out of a slot into Qt's
    // event loop.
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
    // The tab is marked again whether the save worked or not, and before the message, so the user
    // sees the new state behind it.
    frame_->bbSaveImagesClick();
    DocValControls0Validate();
    if (frame_->SaveOk())
        plat::ui().showMessage(QStringLiteral("Documents saved successfully"), plat::MsgIcon::Information);
    else
        plat::ui().showMessage(frame_->SaveMessage(), plat::MsgIcon::Error);
}

void DocumentsSheet::DeleteClick() {
    frame_->bbDeleteClick();
    // Deleting can change what the frame holds, so the stored state is worked out anew.
    DocValControls0Validate();
}
