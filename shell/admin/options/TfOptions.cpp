/*
 * Hosts the option pages in one scrolling tab widget and carries their values between the settings
 * and the screen. The constructor builds the pages, then the buttons, and then loads the model and
 * each page from it. Both buttons end in done(): OK first passes checks that can keep the dialog
 * open, then collects the pages and stores the result, while Cancel goes straight to the closing
 * steps. The flag closing_ marks the point of no return between checking and storing. Accounting
 * and scanner pages come as frames from the options registry and are saved through it too.
 */
#include "shell/admin/options/TfOptions.h"

#include "core/CommandTargets.h"
#include "core/MainWindowServices.h"
#include "core/config/OptionsRegistry.h"
#include "core/config/TGlobal.h"
#include "platform/UiServices.h"
#include "shell/admin/options/ImportOptions.h"
#include "shell/admin/options/TPasswordDlg.h"
#include "shell/admin/options/TfraDmvFormsOptions.h"
#include "shell/admin/options/TfraExtOptions.h"
#include "shell/admin/options/TfraFormsOptions.h"
#include "shell/admin/options/TfraGeneralOptions.h"
#include "shell/admin/options/TfraImportOptions.h"
#include "shell/admin/options/TfraPrinterOptions.h"
#include "shell/admin/options/TfraStationOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TfOptions::PasswordPrompt& TfOptions::PasswordPromptHook() {
    // One function for the whole program, returned by reference: assigning to it replaces the
    // prompt for all later callers.
    static PasswordPrompt prompt = [](quint8 fixedUser, QWidget* owner) -> std::optional<QString> {
        // CreateForMode gives a plain new dialog. Without the unique_ptr each prompt would stay
        // alive as a child of its owner until the owner goes.
        std::unique_ptr<TPasswordDlg> dlg(TPasswordDlg::CreateForMode(fixedUser, owner));
        if (dlg->exec() != QDialog::Accepted) return std::nullopt;
        return dlg->UserID->text().trimmed();
    };
    return prompt;
}

bool TfOptions::KeyAllowed(QChar c) {
    static const QString refused = QStringLiteral("!\"$%'()*+,/;<=>?@[]^`{|}~");
    // A list of refused characters, not of allowed ones: letters, digits, space, control
    // characters and signs such as # & - . : pass.
    return !refused.contains(c);
}

TfOptions::TfOptions(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fOptions"));
    setWindowTitle(QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    pcOptions = new QTabWidget;
    pcOptions->setObjectName(QStringLiteral("pcOptions"));
    // The tallest pages are taller than a 768-line screen leaves room for:
    // the pages scroll, OK and Cancel stay below them in sight.
    pagesScroll_ = new QScrollArea(this);
    pagesScroll_->setObjectName(QStringLiteral("pagesScroll"));
    pagesScroll_->setWidgetResizable(true);
    pagesScroll_->setFrameShape(QFrame::NoFrame);
    // The tab widget was made without a parent; the scroll area takes ownership of it here.
    pagesScroll_->setWidget(pcOptions);
    layout->addWidget(pagesScroll_);
    buildPages();
    buildButtons();
    // After buildPages has made the connections between the pages, so a signal sent while a page
    // loads reaches its listeners.
    loadPages();
    pcOptions->setCurrentIndex(0);
    // On the application, so one filter sees the keys of each field on each page, frames of other
    // modules included. eventFilter then narrows it to this dialog's own widgets.
    qApp->installEventFilter(this);
}

// Taken off while the pages still exist, because eventFilter asks two of them about each key.
TfOptions::~TfOptions() { qApp->removeEventFilter(this); }

void TfOptions::buildPages() {
    const auto add = [this](QWidget* page, const char* name, const char* caption) {
        page->setObjectName(QLatin1String(name));
        pcOptions->addTab(page, QLatin1String(caption));
    };
    general = new TfraGeneralOptions(model_, closing_);
    import = general->import;
    add(general, "tsGeneral", "&General");
    printer = new TfraPrinterOptions(model_);
    add(printer, "tsPrinter", "&Printer");
    forms = new TfraFormsOptions(model_);
    add(forms, "tsForms", "&Forms");
    dmvForms = new TfraDmvFormsOptions(model_);
    add(dmvForms, "tshDMVForms", "DMV Forms");
    station = new TfraStationOptions(model_);
    add(station, "tsStation", "&Station");

    const OptionsEntries& entries = OptionsRegistry();
    framePage("tsADPAcctInterface", "ADP &Accounting", entries.adpAccounting, adpFrame_);
    // The doubled && shows a plain ampersand, the single one marks the shortcut letter: the tab
    // reads "R&R Accounting" with A as its key.
    framePage("tsRRAcctInterface", "R&&R &Accounting", entries.rrAccounting, rrFrame_);
    framePage("tsScan", "Scan Image", entries.scanner, scannerFrame_);
    ext = new TfraExtOptions(model_);
    add(ext, "Ext", "Ext");

    connect(general->DPTBox, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the field loses the focus. Going to Cancel, or closing,
        // must not bring up a check of a time that is about to be discarded.
        if (!closing_ && QApplication::focusWidget() != btnCancel) general->CheckTime();
    });
    connect(general, &TfraGeneralOptions::accountingChosen, this, [this] {
        // The tabs and the main window's button follow the choice at once, without waiting for OK.
        refreshAccounting();
        MainWindow().UpdateAccountingButton();
    });
    connect(station, &TfraStationOptions::fnIStationChosen, general->gbFnIOptions, &QWidget::setEnabled);
    connect(station, &TfraStationOptions::unlocked, forms, [this](bool support) {
        forms->cbxLaserRegCert->setEnabled(support);
    });
}

QWidget* TfOptions::framePage(const char* name, const char* caption, const OptionsFrame& frame, QWidget*& made) {
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    pcOptions->addTab(page, QLatin1String(caption));
    auto* l = new QVBoxLayout(page);
    // The tab is added even without a registered frame and is then hidden, so the order of the
    // tabs stays the same. `made` is the dialog's own member: it stays null when there is no
    // frame, and storeOk later uses it to know what to save.
    if (frame.isSet()) {
        made = frame.create(page);
        if (made) l->addWidget(made);
    }
    pcOptions->setTabVisible(pcOptions->indexOf(page), made != nullptr);
    return page;
}

void TfOptions::buildButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Save options settings"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Discard options changes"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // The constructor set a QVBoxLayout, which the cast relies on. The row is added after the
    // scroll area and so lies below it.
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfOptions::loadPages() {
    // Before the pages, which take their values from the model.
    model_.Load();
    general->Load();
    printer->Load();
    forms->Load();
    dmvForms->Load();
    ext->Load();
    station->Load();
    refreshAccounting();
}

void TfOptions::refreshAccounting() {
    // "ADP" shows the ADP tab and hides the other, "RR" the reverse, and any other choice hides
    // both. A tab without a frame stays hidden even when it is chosen.
    const QString choice = OptionsModel::AccountingChoice();
    general->ShowAccountingChoice(choice);
    if (QWidget* adp = findChild<QWidget*>(QStringLiteral("tsADPAcctInterface")))
        pcOptions->setTabVisible(pcOptions->indexOf(adp), adpFrame_ && choice == QLatin1String("ADP"));
    if (QWidget* rr = findChild<QWidget*>(QStringLiteral("tsRRAcctInterface")))
        pcOptions->setTabVisible(pcOptions->indexOf(rr), rrFrame_ && choice == QLatin1String("RR"));
}

void TfOptions::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window. The size the user gave the dialog is kept then.
    if (!event->spontaneous())
        FitToScreen();
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    station->ShowStoredTypes();
    import->Refresh();
}

void TfOptions::FitToScreen() {
    const QSize pages = pcOptions->sizeHint();
    const int scrollBar = pagesScroll_->verticalScrollBar()->sizeHint().width();
    // Room for the vertical scroll bar is included; without it the bar would cover page width and
    // bring up a horizontal one.
    pagesScroll_->setMinimumWidth(pages.width() + scrollBar);
    // Swaps the scroll area's own height for the full height of the pages. With a dialog hint of
    // 500, a scroll area of 420 and pages of 900 this gives 980: the pages plus 80 for buttons and
    // margins.
    int height = sizeHint().height() - pagesScroll_->sizeHint().height() + pages.height();
    if (const QScreen* shown = screen()) {
        // The window frame's title bar and borders need their room too.
        const int frame = std::max(0, frameGeometry().height() - geometry().height());
        // Before the first show the frame may not be known and measures 0, so at least 40 is kept
        // free: of 768 available lines the dialog takes at most 728.
        height = std::min(height, shown->availableGeometry().height() - std::max(frame, 40));
    }
    resize(std::max(width(), pages.width() + scrollBar + 24), height);
}

// ---- keys and closing ---------------------------------------------------------------------------

bool TfOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // isAncestorOf is false for widgets in another window, so a dialog opened from here, such
        // as the password prompt, keeps its own key rules. Fields that the General or Printer page
        // exempts take any character.
        if (w && w != this && isAncestorOf(w) && !general->TakesAnyKey(w) && !printer->TakesAnyKey(w)) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (text.size() == 1 && !KeyAllowed(text.at(0))) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfOptions::collectValues() {
    // Has to run before storeOk, which writes the model these calls fill.
    general->Collect();
    printer->Collect();
    forms->Collect();
    dmvForms->Collect();
    ext->Collect();
    station->Collect();
}

void TfOptions::storeOk(const QTime& time) {
    // The order matters on failure: an exception from one step leaves the later ones undone, while
    // what was stored before it stays.
    model_.WriteOk();
    OptionsModel::StoreDailyTime(general->DPDBox->date(), time);
    printer->StoreSlots();
    station->StoreStations();
    // Marks the welcome as done for this version by storing its text.
    if (Settings->WelcomePending()) Settings->SetDoWelcome(Settings->VersionText());
    const OptionsEntries& entries = OptionsRegistry();
    // A frame is saved when it was created and its module registered a save function, whether or
    // not its tab is visible at the moment.
    if (scannerFrame_ && entries.scanner.save) entries.scanner.save(scannerFrame_);
    if (adpFrame_ && entries.adpAccounting.save) entries.adpAccounting.save(adpFrame_);
    if (rrFrame_ && entries.rrAccounting.save) entries.rrAccounting.save(rrFrame_);
}

void TfOptions::done(int result) {
    // A second call while the dialog is already closing does nothing, so the values are not stored
    // twice.
    if (closing_) return;
    std::optional<QTime> time;
    if (result == QDialog::Accepted) {
        // Parsed once and kept for storeOk. On Cancel it stays empty and is not read.
        time = OptionsModel::ParseTime12(general->DPTBox->text());
        if (!time) {
            general->CheckTime();
            return;
        }
        if (!import->KeepTypedDirectImport())
            return;
        if (!OptionsModel::MaxLogSizeRefusal(general->edMaxLogSize->text()).isEmpty()) {
            // Brings the General page to the front first, so the refused field is in sight.
            pcOptions->setCurrentWidget(general);
            general->CheckMaxLogSize();
            return;
        }
    }
    // Set after the last check that can keep the dialog open. Set any earlier, a refused OK would
    // make each later OK or Cancel return at the top, and the dialog could not be closed.
    closing_ = true;
    station->PostOrCancel();
    // One refusal (the settings file unreadable, a station or slot not
    // stored) is told once and stops what is left, the close step included:
    // its import type is not written without the options it goes with. The
    // dialog closes as asked either way.
    try {
        if (result == QDialog::Accepted) {
            collectValues();
            storeOk(*time);
        }
        // Runs on Cancel as well, with the import type selected at that moment.
        ImportOptions::CloseStep(import->ImportRadio());
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
    QDialog::done(result);
}

// ---- registration -------------------------------------------------------------------------------

void RegisterOptionsDialog() {
    // Shared by the menu command and the welcome. Each showing builds a new dialog, which loads
    // the settings afresh.
    const auto show = [](QWidget* owner) {
        TfOptions dialog(owner);
        dialog.exec();
    };
    CommandTarget target;
    target.run = show;
    RegisterCommandTarget(QLatin1String(command_target::Options), target);
    Welcome().showOptions = show;
}

void UnregisterOptionsDialog() {
    // An empty target takes the place of the registered one, so the command no longer opens the
    // dialog.
    RegisterCommandTarget(QLatin1String(command_target::Options), {});
    Welcome().showOptions = {};
}
