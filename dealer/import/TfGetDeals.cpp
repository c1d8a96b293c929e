/*
 * Runs a deal import with a window around it, either at once through Execute or from the event
 * loop after the window is shown. Each run builds a new driver bound to the target list, takes
 * over the hooks set on the previous driver, and connects the driver's callbacks to the file list
 * and the progress window. The service at the end puts this behind the registration list's
 * interface and turns exceptions into error boxes.
 */
#include "dealer/import/TfGetDeals.h"

#include "dealer/import/TQUZDirectImport.h"
#include "dealer/import/TdlgImportXML.h"
#include "dealer/import/TfrmImpProgress.h"
#include "dealer/import/TfrmQUZDirectImport.h"
#include "platform/ImportPluginLoader.h"
#include "platform/UiServices.h"

#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfGetDeals::TfGetDeals(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import Registration Data"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    pbGetDeals = new QProgressBar(this);
    pbGetDeals->setRange(0, 100);
    lbGetDeals = new QListWidget(this);
    panGetDeals = new QLabel(this);
    panGetDeals->setFrameShape(QFrame::Panel);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    layout->addWidget(pbGetDeals);
    layout->addWidget(lbGetDeals);
    layout->addWidget(panGetDeals);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    // The window's own list is the default target, so a window shown without a caller's list can
    // still run.
    ImportedControls = &ownList_;
    driver_ = std::make_unique<DealImportDriver>(ownList_);
}

TfGetDeals::~TfGetDeals() = default;

// Replaces driver_ on each run, so a reference taken from Driver() earlier is no longer valid
// afterwards. Returns the driver's count of added deals.
int TfGetDeals::ImportDeals() {
    QStringList& controls = ImportedControls ? *ImportedControls : ownList_;
    // The driver writes into the caller's list.
    auto driver = std::make_unique<DealImportDriver>(controls);
    // Hooks set through Driver() before the run would be lost with the old driver, so they are
    // copied. Where no dialog hook was set, the real dialog is used, with this window as parent.
    driver->Decoder = driver_->Decoder;
    driver->BetweenCopyAndDelete = driver_->BetweenCopyAndDelete;
    driver->RunDirectImport = driver_->RunDirectImport ? driver_->RunDirectImport : [this](TDealImportParams& params) {
        TfrmQUZDirectImport dialog(params, this);
        dialog.exec();
    };
    driver->RunImportDialog = driver_->RunImportDialog
                                  ? driver_->RunImportDialog
                                  : TXMLImport::DialogRunner([this](TXMLImport& importer, QStringList& rows,
                                                                    const QStringList& columns) {
                                        RunImportXmlDialog(importer, rows, columns, this);
                                    });
    driver->FileListed = [this](const QString& name) { lbGetDeals->addItem(name); };
    driver->CopyBegin = [this](int total) {
        // This window is the parent, so the progress window is freed with it even if the run ends
        // before CopyEnd.
        progress_ = new TfrmImpProgress(this);
        progress_->Begin(total);
    };
    driver->CopyStep = [this](int number, int total, const QString& control) {
        if (progress_)
            progress_->Step(number, total, control);
    };
    driver->CopyEnd = [this] {
        delete progress_;
        progress_ = nullptr;
    };
    driver_ = std::move(driver);
    const int added = driver_->ImportDeals();
    if (ShownModally && ImportedControls)
        panGetDeals->setText(QString::number(added) + QStringLiteral(" records imported"));
    return added;
}

// Sets the result by hand because the window was not shown and nobody pressed OK; an exception
// from the run skips it.
void TfGetDeals::Execute() {
    ImportDeals();
    setResult(QDialog::Accepted);
}

void TfGetDeals::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShownModally = true;
    // A window hidden and shown again gets another show event, which must not import a second
    // time.
    if (started_)
        return;
    started_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The queued call runs from Qt's event loop, which exceptions must not pass through,
            // so they end here as a message.
            try {
                ImportDeals();
            } catch (const std::exception& e) {
                plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
            }
        },
        Qt::QueuedConnection);
}

void TDealImportService::Execute(QWidget* owner, QStringList& importedControls) {
    TfGetDeals form(owner);
    form.ImportedControls = &importedControls;
    // Handlers are tried in order, so the two platform error types, read through message(), stand
    // before the general one.
    try {
        form.Execute();
    } catch (const plat::EDllLoadError& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    } catch (const plat::EOSError& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
}

namespace {
// One instance, made on first use; its fixed address lets UninstallDealImport recognise its own
// registration.
TDealImportService& service() {
    static TDealImportService instance;
    return instance;
}
} // namespace

void InstallDealImport() {
    setDealImportServices(&service());
}

void UninstallDealImport() {
    // Clears the registration only while it is still this service, so another one set in the
    // meantime stays.
    if (dealImportServices() == &service())
        setDealImportServices(nullptr);
}
