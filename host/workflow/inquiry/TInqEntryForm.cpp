/*
 * Runs the window in which a clerk keys inquiries, marks the complete ones and transmits them. A
 * combo box holds the references with a ready mark each, the boxes below show one table row, and
 * shown_ names that row. Each change of a box goes through UpdateControls, which applies the
 * enabling rules and refreshes the mark; moving to another inquiry saves the shown one before
 * loading the next. Two flags keep the window's own writes from looking like the clerk's: rulesOn_
 * for the boxes and selfChange_ for the combo box. Lists of inquiries come in through
 * RegDataModule, and transmitting_ holds off closing, activation and new lists during a send.
 */
#include "host/workflow/inquiry/TInqEntryForm.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELIniFile.h"
#include "core/config/TSecurity.h"
#include "core/config/TStringLibrary.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TRegRecord.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "host/NmvtisServices.h"
#include "host/exchange/HostSettings.h"
#include "host/exchange/Vorcom32.h"
#include "host/workflow/inquiry/TInqHost.h"
#include "host/workflow/inquiry/TInqListForm.h"
#include "host/workflow/dialogs/TInqNewForm.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The window Instance() hands out; null while none is open. The constructor sets it, and the
// QPointer empties itself when the window is destroyed.
QPointer<TInqEntryForm> openEntryForm;

// The setting naming the organisation an NMVTIS report is requested for.
constexpr const char* RequesterNameKey = "NMVTISRequesterName";
// The text resource of the ready count ("%d ready to transmit").
constexpr int ReadyCountTextId = 20100;

} // namespace

// The style draws the item without its text, so that background and selection look native; the
// check mark and the text are then painted on top.
void TInqControlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is kept aside and removed from the option, or the style would draw it a second time
    // at its own position.
    const QString text = opt.text;
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    // The view uses the same painter for the other items, so the pen set here has to be undone by
    // the restore at the end.
    painter->save();
    if (index.data(MarkRole).toString() == QLatin1String("M")) {
        // A check mark in the offset before the text.
        const QRect r = opt.rect;
        // The three points scale with the row: in a row 20 high starting at 0,0 the mark runs from
        // 4,10 down to 7,15 and up to 14,5.
        const int h = r.height();
        QPen pen(opt.state & QStyle::State_Selected ? opt.palette.highlightedText().color() : QColor(0, 128, 0));
        pen.setWidth(2);
        painter->setPen(pen);
        painter->drawPolyline(QPolygon({QPoint(r.left() + 4, r.top() + h / 2),
                                        QPoint(r.left() + 7, r.top() + h * 3 / 4),
                                        QPoint(r.left() + 14, r.top() + h / 4)}));
    }
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                         : QPalette::Text));
    // The text starts at TextOffset with or without a mark, so the references line up in one
    // column.
    painter->drawText(opt.rect.adjusted(TextOffset, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->restore();
}

// buildWindow has to come first, as the lines after it use the widgets it creates.
TInqEntryForm::TInqEntryForm(QWidget* parent) : THoverValForm(parent) {
    openEntryForm = this;
    setObjectName(QStringLiteral("InqEntryForm"));
    setWindowTitle(QStringLiteral("Inquiry Data Entry"));
    setProperty("helpContext", 4020);
    buildWindow();
    // table() dereferences RegDataModule, so the pointer is tested before the call.
    if (RegDataModule && !table().active())
        table().open();
    // A stored 1 means print and any other value display; without Settings the window prints.
    // closeEvent writes the choice back as 1 or 2.
    const bool print = !Settings || Settings->InquiryPrint() == 1;
    PrintBtn->setChecked(print);
    DisplayBtn->setChecked(!print);
    updateReadyCount();
}

TInqEntryForm::~TInqEntryForm() {
    // A window created later has already put itself into the pointer; only the window still named
    // there may clear it.
    if (openEntryForm == this)
        openEntryForm = nullptr;
}

TInqEntryForm* TInqEntryForm::Instance() { return openEntryForm; }

// Callers must know that RegDataModule is not null; nothing is tested here.
db::Table& TInqEntryForm::table() const { return RegDataModule->InqTbl; }

// Order matters while building: readFields touches all the boxes, so nothing may set off
// UpdateControls before the last one exists. That is why the combo boxes are filled and cleared
// before their signals are connected.
void TInqEntryForm::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    ToolBar = new TQELToolBar(this);
    // Tool buttons that report the mouse for the hover help, each named so
    // that the help tells them apart.
    const auto addButton = [this](QAction* a) {
        auto* button = new TQELToolBtn(ToolBar);
        button->setObjectName(a->objectName());
        button->setDefaultAction(a);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ToolBar->addWidget(button);
    };
    // Creates an action, its tool button and its shortcut in one go. The action is also added to
    // the window itself, because a shortcut of this context works only while the focus is in the
    // widget owning the action or in one of its children.
    const auto action = [this, addButton](const char* name, const QString& caption, const QString& shortcut,
                                          auto handler) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(QKeySequence(shortcut));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, handler);
        addButton(a);
        addAction(a);
        return a;
    };
    NewBtn = action("NewBtn", QStringLiteral("&New"), QStringLiteral("Alt+N"), &TInqEntryForm::NewBtnClick);
    TransmitBtn =
        action("TransmitBtn", QStringLiteral("&Transmit"), QStringLiteral("Alt+T"), &TInqEntryForm::TransmitBtnClick);
    RemoveBtn = action("RemoveBtn", QStringLiteral("Re&move"), QStringLiteral("Alt+M"), &TInqEntryForm::RemoveBtnClick);
    DeleteBtn = action("DeleteBtn", QStringLiteral("&Delete"), QStringLiteral("Alt+D"), &TInqEntryForm::DeleteBtnClick);
    ExitBtn = action("ExitBtn", QStringLiteral("E&xit"), QStringLiteral("Alt+X"), [this] { close(); });
    layout->addWidget(ToolBar);

    auto* band = new QHBoxLayout;
    RecordStatusLabel = new QLabel(this);
    RecordStatusLabel->setMinimumWidth(60);
    cbControl = new QComboBox(this);
    cbControl->setObjectName(QStringLiteral("cbControl"));
    cbControl->setMaxVisibleItems(20);
    cbControl->setMinimumWidth(150);
    cbControl->setItemDelegate(new TInqControlDelegate(cbControl));
    cbControl->installEventFilter(this);
    ReadyToGoLabel = new QLabel(this);
    PrintBtn = new QRadioButton(QStringLiteral("&Print"), this);
    // "Displa&y" as on the list: "&Delete" takes Alt+D.
    DisplayBtn = new QRadioButton(QStringLiteral("Displa&y"), this);
    band->addWidget(RecordStatusLabel);
    band->addWidget(cbControl);
    band->addWidget(ReadyToGoLabel);
    band->addStretch();
    band->addWidget(PrintBtn);
    band->addWidget(DisplayBtn);
    layout->addLayout(band);

    auto* form = new QFormLayout;
    // Creates an edit box with its length limit, the key filter, upper-casing and the link to the
    // rules.
    const auto edit = [this](int maxLength) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(maxLength);
        e->installEventFilter(this);
        // textEdited comes only from the user's typing, so the setText below does not call this
        // handler again. setText moves the cursor to the end, hence the restore: "x" typed into
        // the middle of "ABCD" leaves the cursor at 3, not at 5.
        connect(e, &QLineEdit::textEdited, this, [e](const QString& text) {
            if (text != text.toUpper()) {
                const int at = e->cursorPosition();
                e->setText(text.toUpper());
                e->setCursorPosition(at);
            }
        });
        // Typed or filled by the window (the control number a transfer
        // option puts in on entering its box): the rules and the readiness
        // run on every change. The rules' own writes find them switched off.
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
        return e;
    };
    edPlate = edit(10);
    mcbPlateType = new TMapComboBox(this);
    QStringList categories;
    // If the categories cannot be read, the list stays empty and the window still opens.
    if (RegDataModule) {
        try {
            RegDataModule->FillPlateCategories(categories);
        } catch (const std::exception&) {
        }
    }
    mcbPlateType->addItems(categories);
    mcbPlateType->ClearSelection();
    connect(mcbPlateType, &TMapComboBox::changed, this, [this] { UpdateControls(); });
    edVIN = edit(17);
    chkRunNMVTISEnq = new QCheckBox(QStringLiteral("Run NMVTIS Inquiry"), this);
    chkForceRpt = new QCheckBox(QStringLiteral("Force New Report"), this);
    // clicked is raised by the user only, not by setChecked, so writeFields can set these boxes
    // without starting the rules.
    for (QCheckBox* box : {chkRunNMVTISEnq, chkForceRpt})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    edTitle = edit(12);
    edSoundex = edit(45);
    mcbTransferToRegistration = new TMapComboBox(this);
    mcbTransferToRegistration->addItems(InqTransferOptions());
    mcbTransferToRegistration->ClearSelection();
    connect(mcbTransferToRegistration, &TMapComboBox::changed, this, [this] { UpdateControls(); });
    edRegistrationControlNbr = edit(8);
    form->addRow(QStringLiteral("Tag:"), edPlate);
    form->addRow(QStringLiteral("Vehicle Class:"), mcbPlateType);
    form->addRow(QStringLiteral("VIN:"), edVIN);
    auto* nmvtis = new QHBoxLayout;
    nmvtis->addWidget(chkRunNMVTISEnq);
    nmvtis->addWidget(chkForceRpt);
    nmvtis->addStretch();
    form->addRow(QString(), nmvtis);
    form->addRow(QStringLiteral("Title:"), edTitle);
    form->addRow(QStringLiteral("CustomerID:"), edSoundex);
    form->addRow(QStringLiteral("Transfer to Registration:"), mcbTransferToRegistration);
    form->addRow(QStringLiteral("Registration Control Nbr:"), edRegistrationControlNbr);
    layout->addLayout(form);
    layout->addStretch();
    MessagesListBox = new QListWidget(this);
    MessagesListBox->setMaximumHeight(120);
    MessagesListBox->hide();
    layout->addWidget(MessagesListBox);

    // Connected last, so that nothing done while building the window is taken for a change of
    // inquiry.
    connect(cbControl, &QComboBox::currentIndexChanged, this, [this](int index) { controlChanged(index); });
}

// ---- fields -------------------------------------------------------------------------------------

InqEntryFields TInqEntryForm::readFields() const {
    // Takes the values as they stand, from disabled boxes as well; which of them count is decided
    // by the rules and by the enabling passed along with them.
    InqEntryFields f;
    f.tag = edPlate->text();
    // The box shows descriptions while the table stores codes, so the selected description is
    // translated back; no selection gives an empty code.
    f.plateClass = mcbPlateType->currentIndex() >= 0
                       ? mcbPlateType->CodeOfDescription(mcbPlateType->SelectedDescription())
                       : QString();
    f.vin = edVIN->text();
    f.runNmvtis = chkRunNMVTISEnq->isChecked();
    f.forceReport = chkForceRpt->isChecked();
    f.title = edTitle->text();
    f.customerId = edSoundex->text();
    f.transferIndex = mcbTransferToRegistration->currentIndex();
    f.controlNbr = edRegistrationControlNbr->text();
    return f;
}

// Puts values and enabled states into the boxes. Callers switch rulesOn_ off first, because
// setText raises textChanged, which leads back into UpdateControls.
void TInqEntryForm::writeFields(const InqEntryFields& f, const InqEntryEnabling& e) {
    const auto setEdit = [this](QLineEdit* edit, const QString& text, bool enabled) {
        // Equal text is not written again: this runs on each keystroke, and setText would throw
        // the cursor to the end of the box being typed in.
        if (edit->text() != text)
            edit->setText(text);
        if (edit->isEnabled() != enabled) {
            edit->setEnabled(enabled);
            RecheckControl(edit);
        }
    };
    const QSignalBlocker b1(mcbPlateType), b2(mcbTransferToRegistration);
    setEdit(edPlate, f.tag, e.tag);
    setEdit(edVIN, f.vin, e.vin);
    setEdit(edTitle, f.title, e.title);
    setEdit(edSoundex, f.customerId, e.customerId);
    setEdit(edRegistrationControlNbr, f.controlNbr, e.controlNbr);
    if (f.plateClass.isEmpty())
        mcbPlateType->ClearSelection();
    else
        mcbPlateType->SelectCode(f.plateClass);
    mcbPlateType->setEnabled(e.plateClass);
    chkRunNMVTISEnq->setChecked(f.runNmvtis);
    chkRunNMVTISEnq->setEnabled(e.runNmvtis);
    chkForceRpt->setChecked(f.forceReport);
    chkForceRpt->setEnabled(e.forceReport);
    if (f.transferIndex < 0)
        mcbTransferToRegistration->ClearSelection();
    else
        mcbTransferToRegistration->setCurrentIndex(f.transferIndex);
    mcbTransferToRegistration->setEnabled(e.transfer);
}

// Reads the boxes, lets the rules change the values and writes the result back, then judges
// whether the inquiry is ready. Typing a tag, for instance, empties and disables the VIN, title
// and customer boxes in the same pass.
void TInqEntryForm::UpdateControls() {
    if (!rulesOn_)
        return;
    // Off while the boxes are written, or each setText would start this method again from inside
    // itself.
    rulesOn_ = false;
    InqEntryFields f = readFields();
    const InqEntryEnabling e =
        ApplyInqEntryRules(f, ActiveCompany && ActiveCompany->CompType == ctSalvage);
    writeFields(f, e);
    rulesOn_ = true;
    // Judged on the values after the rules, so a box that was just emptied and disabled no longer
    // counts as filled.
    const bool verdict = InqEntryReady(f, e);
    // The verdict marks the shown inquiry (not while the box itself is used).
    if ((!verdictKnown_ || verdict != verdict_) && !cbControl->hasFocus()) {
        // Reached only when the verdict differs from the last one set or none is known since the
        // load. While the box has the focus the verdict is not remembered either, so the next
        // change made elsewhere still sets the mark.
        setMark(cbControl->currentIndex(), verdict ? QLatin1Char('M') : QChar());
        verdict_ = verdict;
        verdictKnown_ = true;
    }
}

// Stores the ready mark of one item, a null mark as an empty string. An index out of range is
// ignored, which covers the -1 of an empty box.
void TInqEntryForm::setMark(int index, QChar mark) {
    if (index < 0 || index >= cbControl->count())
        return;
    cbControl->setItemData(index, mark.isNull() ? QString() : QString(mark), TInqControlDelegate::MarkRole);
    // shownMark_ is what SaveInquiry stores as BatchSeq, so it has to follow the mark of the shown
    // item.
    if (cbControl->itemText(index) == shown_)
        shownMark_ = mark;
    cbControl->update();
    updateReadyCount();
}

// Counts from the item marks rather than from the table, so changes not yet saved are included.
int TInqEntryForm::ReadyCount() const {
    int n = 0;
    for (int i = 0; i < cbControl->count(); ++i)
        if (cbControl->itemData(i, TInqControlDelegate::MarkRole).toString() == QLatin1String("M"))
            ++n;
    return n;
}

// The number is put in by text replacement, not by a printf call, so a resource text without "%d"
// is shown unchanged. Three marked items give "3 ready to transmit" with the built-in text.
void TInqEntryForm::updateReadyCount() {
    QString format = StringLib ? ResText(ReadyCountTextId) : QString();
    if (format.isEmpty())
        format = QStringLiteral("%d ready to transmit");
    format.replace(QLatin1String("%d"), QString::number(ReadyCount()));
    ReadyToGoLabel->setText(format);
}

void TInqEntryForm::updatePosition() {
    RecordStatusLabel->setText(InqPositionText(cbControl->currentIndex(), cbControl->count()));
}

// The reverse of SetItems: an empty mark comes back as a null character.
QList<QPair<QString, QChar>> TInqEntryForm::Items() const {
    QList<QPair<QString, QChar>> items;
    for (int i = 0; i < cbControl->count(); ++i) {
        const QString mark = cbControl->itemData(i, TInqControlDelegate::MarkRole).toString();
        items.append({cbControl->itemText(i), mark.isEmpty() ? QChar() : mark.at(0)});
    }
    return items;
}

// Replaces the content of the box but loads nothing; the caller selects an inquiry afterwards.
// shown_ and the field boxes stay as they were, which lets TakeHandOver still save the former
// inquiry after this call.
void TInqEntryForm::SetItems(const QMap<QString, QChar>& items) {
    // Clearing and refilling moves the current index, which controlChanged would otherwise answer
    // with a save and a load for each move.
    selfChange_ = true;
    cbControl->clear();
    // A QMap is sorted by reference, as the box is.
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        cbControl->addItem(it.key());
        cbControl->setItemData(cbControl->count() - 1, it.value().isNull() ? QString() : QString(it.value()),
                               TInqControlDelegate::MarkRole);
    }
    selfChange_ = false;
    updateReadyCount();
}

// ---- load and save ------------------------------------------------------------------------------

void TInqEntryForm::LoadInquiry(const QString& reference) {
    // The boxes are filled one after the other, and rules run halfway would empty values just
    // loaded. Each way out has to switch them on again.
    rulesOn_ = false;
    verdictKnown_ = false;
    db::Table& t = table();
    if (!t.active())
        t.open();
    t.refresh();
    if (!t.locate(QStringLiteral("Reference"), reference)) {
        // With no row found the boxes keep their old content; an empty shown_ makes SaveInquiry do
        // nothing, so that content is not stored under any reference.
        shown_.clear();
        rulesOn_ = true;
        return;
    }
    // From here on SaveInquiry writes to this row. The mark is the first character of BatchSeq, or
    // null when the field is empty.
    shown_ = t[QStringLiteral("Reference")].asString().left(8);
    const QString batch = t[QStringLiteral("BatchSeq")].asString();
    shownMark_ = batch.isEmpty() ? QChar() : batch.at(0);
    InqEntryFields f;
    f.runNmvtis = t[QStringLiteral("QEL4")].asString() == QLatin1String("T");
    f.forceReport = t[QStringLiteral("QEL5")].asString() == QLatin1String("T");
    f.tag = t[QStringLiteral("LicenseReq")].asString();
    f.plateClass = t[QStringLiteral("DealerReq")].asString();
    f.vin = t[QStringLiteral("VINReq")].asString();
    f.title = t[QStringLiteral("TitleReq")].asString();
    f.customerId = t[QStringLiteral("NameReq")].asString();
    f.transferIndex = InqTransferIndexOf(t[QStringLiteral("TransferOption")].asString());
    f.controlNbr = t[QStringLiteral("Requestor")].asString();
    // Everything is enabled for the moment, the four flags that default to off included; the
    // UpdateControls call at the end narrows this down to what the rules allow.
    InqEntryEnabling all;
    all.plateClass = all.runNmvtis = all.forceReport = all.controlNbr = true;
    writeFields(f, all);
    MessagesListBox->clear();
    // Reads Msg1, Msg2 and so on up to the first field that does not exist or is blank. With Msg1
    // and Msg3 filled but Msg2 blank, only Msg1 is listed.
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("Msg%1").arg(i);
        if (!t.findField(name))
            break;
        const QString text = t[name].asString();
        if (text.trimmed().isEmpty())
            break;
        MessagesListBox->addItem(text);
    }
    MessagesListBox->setVisible(MessagesListBox->count() > 0);
    updatePosition();
    // Has to precede UpdateControls, which returns at once while the rules are off.
    rulesOn_ = true;
    UpdateControls();
}

// Writes the boxes into the row named by shown_, which need not be the current item of the combo
// box. Does nothing without a shown inquiry, and reports a failure in a message instead of passing
// it on, so callers carry on either way.
void TInqEntryForm::SaveInquiry() {
    if (shown_.isEmpty() || !RegDataModule)
        return;
    try {
        db::Table& t = table();
        if (!t.active())
            t.open();
        // The row is looked up afresh; if it has gone in the meantime, the values are dropped
        // without a message.
        t.refresh();
        if (!t.locate(QStringLiteral("Reference"), shown_))
            return;
        const InqEntryFields f = readFields();
        // Only the states of the tag and vehicle class boxes are taken over, as these decide
        // whether LicenseReq and DealerReq get a value; the other flags keep their defaults.
        InqEntryEnabling e;
        e.tag = edPlate->isEnabled();
        e.plateClass = mcbPlateType->isEnabled();
        const InqSaveValues v = InqSaveValuesOf(f, e, shownMark_);
        t.edit();
        // Assigns only where the value differs, so unchanged fields are left untouched.
        const auto put = [&t](const char* field, const QString& value) {
            if (t[QLatin1String(field)].asString() != value)
                t[QLatin1String(field)].setAsString(value);
        };
        put("BatchSeq", v.batchSeq);
        put("StateCode", v.stateCode);
        put("QEL4", v.qel4);
        put("QEL5", v.qel5);
        put("ReasonCode", v.reasonCode);
        put("LicenseReq", v.licenseReq);
        put("DealerReq", v.dealerReq);
        put("TranType", v.tranType);
        put("Request", v.request);
        put("VINReq", f.vin);
        put("TitleReq", f.title);
        put("NameReq", f.customerId);
        put("TransferOption", InqTransferCode(f.transferIndex));
        put("Requestor", f.controlNbr);
        t.post();
    } catch (const std::exception& e) {
        // The row must not stay in edit state with half of its fields assigned, so the edit is
        // cancelled before the message is shown.
        if (table().state() == db::DataSetState::Edit)
            table().cancel();
        plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
    }
}

// Answers the clerk's choice in the box. The save must come before the load: the box has already
// moved on, but shown_ and the fields still belong to the previous inquiry.
void TInqEntryForm::controlChanged(int index) {
    if (selfChange_)
        return;
    SaveInquiry();
    if (index >= 0)
        LoadInquiry(cbControl->itemText(index));
    updatePosition();
}

// Selects and loads without saving; callers have saved already or no longer want the old values.
// The load is called directly because setCurrentIndex raises no signal when the index stays the
// same, as with index 0 right after SetItems.
void TInqEntryForm::selectFromWindow(int index) {
    selfChange_ = true;
    cbControl->setCurrentIndex(index);
    selfChange_ = false;
    if (index >= 0)
        LoadInquiry(cbControl->itemText(index));
    updatePosition();
}

// Goes to the first enabled search box in the order tag, VIN, title, customer; with none enabled
// the focus stays where it is.
void TInqEntryForm::focusFirstKey() {
    for (QLineEdit* e : {edPlate, edVIN, edTitle, edSoundex})
        if (e->isEnabled()) {
            e->setFocus();
            return;
        }
}

// Called after an item has been taken out: shows the first remaining inquiry, or closes the window
// when none is left.
void TInqEntryForm::afterListChange() {
    if (cbControl->count() == 0) {
        shown_.clear();
        close();
        return;
    }
    selectFromWindow(0);
    updateReadyCount();
}

void TInqEntryForm::setToolBarEnabled(bool on) { ToolBar->setEnabled(on); }

// ---- tool bar -----------------------------------------------------------------------------------

void TInqEntryForm::NewBtnClick() {
    // The new inquiry will take over the boxes, so the shown one is stored first.
    if (cbControl->count() > 0)
        SaveInquiry();
    QString number;
    {
        TInqNewForm dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            number = dialog.ControlNumber().trimmed();
    }
    // Cancelling the dialog and entering only blanks end the same way; a window without any
    // inquiry has nothing to show and closes.
    if (number.isEmpty()) {
        if (cbControl->count() == 0)
            close();
        return;
    }
    db::Table& t = table();
    if (!t.active())
        t.open();
    t.refresh();
    TInqListForm* list = TInqListForm::Instance();
    // An existing row is picked up only while the list window is open and shows rows; otherwise
    // the number goes to NewInquiry without a lookup here.
    const bool listShowsAny = list && list->RowCount() > 0;
    if (listShowsAny && t.locate(QStringLiteral("Reference"), number)) {
        // A reference already in the box is only selected below. Otherwise the items pass through
        // a map, which keeps them sorted: adding 200 to 100 and 300 places it between them.
        if (cbControl->findText(number) < 0) {
            const QString batch = t[QStringLiteral("BatchSeq")].asString();
            QMap<QString, QChar> items;
            for (const auto& [ref, mark] : Items())
                items.insert(ref, mark);
            items.insert(number, batch.isEmpty() ? QChar() : batch.at(0));
            SetItems(items);
        }
    } else {
        try {
            TRegRecord::NewInquiry(t, number, number);
        } catch (const std::exception& e) {
            // Not stored (another station's lock held past the wait, say):
            // the new row goes with the refusal, so that nothing stores it
            // later behind the clerk's back (a refresh posts a pending
            // insert), and New ends here.
            if (t.state() == db::DataSetState::Insert)
                t.cancel();
            plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
            if (cbControl->count() == 0)
                close();
            return;
        }
        // Reads the table again and looks for the row, so that only an inquiry really stored gets
        // into the box.
        t.refresh();
        if (!t.locate(QStringLiteral("Reference"), number)) {
            plat::ui().showMessage(QStringLiteral("Couldn't initialize new record"), plat::MsgIcon::Error);
            if (cbControl->count() == 0)
                close();
            return;
        }
        QMap<QString, QChar> items;
        for (const auto& [ref, mark] : Items())
            items.insert(ref, mark);
        // A new inquiry starts without a mark; UpdateControls sets one once the required boxes are
        // filled.
        items.insert(number, QChar());
        SetItems(items);
    }
    // The position is searched for because sorting may have placed the number anywhere.
    selectFromWindow(cbControl->findText(number));
    focusFirstKey();
}

// Takes the inquiry out of the box only; its row stays in the table.
void TInqEntryForm::RemoveBtnClick() {
    const int index = cbControl->currentIndex();
    if (index < 0)
        return;
    selfChange_ = true;
    cbControl->removeItem(index);
    selfChange_ = false;
    // Without this a later save would still write the boxes to the removed inquiry; changes made
    // since its last save are given up.
    shown_.clear();
    afterListChange();
}

// Deletes the row as well as the item, after a question whose default answer is Cancel.
void TInqEntryForm::DeleteBtnClick() {
    const int index = cbControl->currentIndex();
    if (index < 0)
        return;
    if (plat::ui().ask(QStringLiteral("Delete current inquiry?"), plat::MsgIcon::Confirmation,
                       plat::BtnOk | plat::BtnCancel, plat::BtnCancel) != plat::BtnOk)
        return;
    db::Table& t = table();
    t.refresh();
    // A row that has already gone is no error; the item is still taken out of the box.
    if (t.locate(QStringLiteral("Reference"), cbControl->itemText(index)))
        t.deleteRecord();
    selfChange_ = true;
    cbControl->removeItem(index);
    selfChange_ = false;
    shown_.clear();
    afterListChange();
}

// Sends the marked inquiries and prints or displays the answers. The steps are: test the shown
// VIN, lock the window, save, check the transfers, send, and rebuild the box from the rows still
// in the table.
void TInqEntryForm::TransmitBtnClick() {
    // The shown inquiry's VIN is tested before anything is sent.
    if (const QString refused = InqVinRefusal(edVIN->isEnabled(), edVIN->text()); !refused.isEmpty()) {
        plat::ui().showMessage(refused, plat::MsgIcon::Warning);
        edVIN->setFocus();
        return;
    }
    if (ReadyCount() == 0) {
        plat::ui().showMessage(QStringLiteral("No inquiries are ready to send"), plat::MsgIcon::Information);
        updateReadyCount();
        return;
    }
    TransmitBtn->setEnabled(false);
    setToolBarEnabled(false);
    MainWindow().SetNavigationEnabled(false);
    // Becomes null if the window is destroyed during the calls below; the clean-up after the try
    // block then leaves without touching a member.
    QPointer<TInqEntryForm> self(this);
    try {
        // The transfer check and the send work on the table, so the values still in the boxes have
        // to be stored first.
        SaveInquiry();
        // The deals the answers go to, read by their keys through a cursor
        // of the check's own.
        db::Table deals(QString::fromLatin1(db::Database::CompanyAlias), QStringLiteral("Regt"));
        const QStringList references = InqTransferCheck(Items(), table(), deals);
        if (references.isEmpty()) {
            plat::ui().showMessage(QStringLiteral("No inquiries are ready to send"), plat::MsgIcon::Information);
            // Nothing was sent: the window stays usable.
            TransmitBtn->setEnabled(true);
            setToolBarEnabled(true);
            MainWindow().SetNavigationEnabled(true);
            return;
        }
        MessagesListBox->clear();
        MessagesListBox->hide();
        // Set only once there is something to send, so the early return above has no flag to
        // reset.
        transmitting_ = true;
        // The report covers the shown inquiry alone, since RunNmvtis reads the VIN from its box;
        // the other references being sent get none.
        if (chkRunNMVTISEnq->isChecked())
            RunNmvtis();
        QStringList answered = references;
        const bool sent = TInqHost::Send(answered, table());
        if (sent && !answered.isEmpty())
            PrintInquiryAnswers(answered, PrintBtn->isChecked() ? 1 : 0);
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
    }
    if (!self)
        return;
    // Must be cleared before the close() further down, because closeEvent refuses to close while
    // it is set.
    transmitting_ = false;
    // Answered inquiries have left the table; the rest stay with their marks.
    QMap<QString, QChar> remaining;
    db::Table& t = table();
    if (!t.active())
        t.open();
    t.refresh();
    for (const auto& [ref, mark] : Items())
        if (t.locate(QStringLiteral("Reference"), ref))
            remaining.insert(ref, mark);
    SetItems(remaining);
    // The inquiry in the boxes may be among those sent, so its values must not be saved again when
    // the next one is selected.
    shown_.clear();
    MainWindow().SetNavigationEnabled(true);
    if (remaining.isEmpty()) {
        close();
        return;
    }
    selectFromWindow(0);
    updateReadyCount();
    setToolBarEnabled(true);
}

// Collects the request for the VIN in the box and hands it to RunNmvtisReport.
void TInqEntryForm::RunNmvtis() {
    NmvtisAsk ask;
    try {
        // A failure here leaves the field empty and the report is still requested.
        ask.cmf = VorcomGetCMF().trimmed();
    } catch (const std::exception&) {
    }
    // The code from the settings comes first; the host credential steps in only when that is
    // empty.
    ask.appCredential = Settings ? Settings->HostApplicationCode() : QString();
    if (ask.appCredential.isEmpty())
        ask.appCredential = HostAppCredential();
    ask.userId = Settings ? Settings->UserID() : QString();
    ask.stationCode = TSecurity().GetStationCode();
    const QString company = ActiveCompany ? ActiveCompany->Name1 : QString();
    // The company name is passed as the default and also replaces an empty result, so the
    // requester is blank only if no company name is known.
    ask.requesterName = ConfigIniFile()->ReadString(QStringLiteral("APPLICATION"), QLatin1String(RequesterNameKey),
                                                    company);
    if (ask.requesterName.isEmpty())
        ask.requesterName = company;
    ask.clientAddress = TGlobal::LocalIPAddress();
    ask.vin = edVIN->text().trimmed();
    ask.forceReport = chkForceRpt->isChecked();
    RunNmvtisReport(ask);
}

// ---- window -------------------------------------------------------------------------------------

void TInqEntryForm::Activated() {
    // Activation during a send is ignored, as it could reload the box and the fields the send is
    // working with.
    if (transmitting_)
        return;
    THoverValForm::Activated();
    if (QWidget* frame = MdiFrame(); frame && !frame->isMaximized())
        frame->showMaximized();
    if (!RegDataModule)
        return;
    if (!table().active())
        table().open();
    TakeHandOver();
}

// Takes over the list left in RegDataModule. InqEditListReady marks it as not yet taken and is
// cleared at the end, so a further activation does not reload the same list over the clerk's work.
void TInqEntryForm::TakeHandOver() {
    if (!RegDataModule || !RegDataModule->InqEditListReady || transmitting_)
        return;
    if (!table().active())
        table().open();
    SetItems(RegDataModule->InqEditList);
    if (cbControl->count() > 0) {
        // On later hand-overs the boxes still hold an inquiry from the previous list, which is
        // saved before the first new one replaces it. On the first there is nothing to save.
        if (!firstActivation_)
            SaveInquiry();
        selectFromWindow(0);
    } else {
        updatePosition();
    }
    updateReadyCount();
    firstActivation_ = false;
    RegDataModule->InqEditListReady = false;
}

void TInqEntryForm::closeEvent(QCloseEvent* event) {
    // The transmit routine still uses the window and its table, so closing waits until it has
    // finished.
    if (transmitting_) {
        event->ignore();
        return;
    }
    // The save has to come before the box is cleared and the table closed; SaveInquiry would
    // otherwise open the table again.
    if (!cbControl->currentText().isEmpty())
        SaveInquiry();
    if (TInqListForm* list = TInqListForm::Instance())
        list->EnableToolBar();
    selfChange_ = true;
    cbControl->clear();
    selfChange_ = false;
    shown_.clear();
    if (RegDataModule) {
        // Leaves an empty list flagged as ready, so a window activated before a new list is handed
        // over starts with an empty box.
        RegDataModule->InqEditList.clear();
        RegDataModule->InqEditListReady = true;
        table().close();
    }
    if (Settings)
        Settings->SetInquiryPrint(PrintBtn->isChecked() ? 1 : 2);
    THoverValForm::closeEvent(event);
}

bool TInqEntryForm::eventFilter(QObject* watched, QEvent* event) {
    // The window's key rules are for its own boxes.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Keys that produce exactly one character are tested, and returning true swallows the key
    // before the box sees it: "-" (code 45) is dropped, while "&" (38) goes through.
    if (event->type() == QEvent::KeyPress && edit && isAncestorOf(edit)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && InqKeyDropped(text.at(0)))
            return true;
    }
    // An empty control number is filled with the shown reference on entering its box. setText
    // raises textChanged, so the rules and the ready mark follow at once.
    if (watched == edRegistrationControlNbr && event->type() == QEvent::FocusIn &&
        edRegistrationControlNbr->isEnabled() && edRegistrationControlNbr->text().isEmpty())
        edRegistrationControlNbr->setText(shown_);
    // The box is bold while it has the focus, which is also the time when UpdateControls leaves
    // the marks alone.
    if (watched == cbControl && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        QFont font = cbControl->font();
        font.setBold(event->type() == QEvent::FocusIn);
        cbControl->setFont(font);
    }
    return THoverValForm::eventFilter(watched, event);
}

// ---- registration -------------------------------------------------------------------------------

void InstallInquiryEntry() {
    // Registers how the window is created, so the main window can open it by its kind without
    // knowing the class.
    ChildWindowClass c;
    c.create = [](QWidget* owner) -> QWidget* { return new TInqEntryForm(owner); };
    RegisterChildWindow(ChildKind::InquiryEntry, c);
}

// Registering an empty entry takes the creator away again.
void UninstallInquiryEntry() { RegisterChildWindow(ChildKind::InquiryEntry, {}); }
