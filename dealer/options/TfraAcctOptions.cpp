/*
 * Binds the boxes and lists of an accounting settings page to one settings row held by an
 * AcctOptionsModel. A derived constructor adds its controls through addEdit and addCodeList, which
 * record a binding and connect its signal, and then calls finishLayout to open the row and fill
 * them. From there a box that is left, or a list item that is chosen, goes through the model and
 * is posted at once. Update, Send, Recover and leaving the page first flush pending edits with
 * postPending, so later steps work on the stored row. The flags loading_ and entered_ keep filling
 * apart from editing and pair each entry with one exit.
 */
#include "dealer/options/TfraAcctOptions.h"

#include "core/MainWindowServices.h"
#include "dealer/accounting/TdlgAIAcctgTrans.h"
#include "dealer/accounting/TfrmAIPostTmpltDef.h"
#include "dealer/accounting/TfrmAdpAIPostTmplt.h"
#include "dealer/accounting/TfrmRrAIPostTmplt.h"
#include "platform/UiServices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

namespace {

// Upper-cases what is typed, keeping the cursor.
void upperOnType(QLineEdit* e)
{
    // textEdited fires only for the user's typing, not for setText, so the setText below does not
    // call this slot again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString up = t.toUpper();
        if (up == t) return;
        // setText puts the cursor at the end; without restoring the position, a letter typed in
        // the middle of a word would throw the cursor to its end.
        const int pos = e->cursorPosition();
        e->setText(up);
        e->setCursorPosition(pos);
    });
}

} // namespace

// Returns a reference to one function shared by all pages, so assigning through it sets the runner
// for every page. It starts empty, which makes runTransfer open the dialog.
std::function<void(quint8)>& TfraAcctOptions::TransferRunner()
{
    static std::function<void(quint8)> runner;
    return runner;
}

// Builds only the shared frame. The information group stays empty and the row closed until the
// derived class has added its controls and called finishLayout.
TfraAcctOptions::TfraAcctOptions(TdmdAI& module, TdmdAI::Tbl system, const QString& infoCaption, QWidget* parent)
    : QWidget(parent), module_(module), model_(module, system)
{
    auto* layout = new QVBoxLayout(this);
    gbInfo = new QGroupBox(infoCaption, this);
    gbInfo->setObjectName(QStringLiteral("gbInfo"));
    infoGrid_ = new QGridLayout(gbInfo);
    // Captions sit in grid columns 0 and 2 and boxes in 1 and 3, so only the box columns take up
    // spare width.
    infoGrid_->setColumnStretch(1, 1);
    infoGrid_->setColumnStretch(3, 1);
    layout->addWidget(gbInfo);

    gbTemplates = new QGroupBox(QStringLiteral("Define Posting Templates"), this);
    gbTemplates->setObjectName(QStringLiteral("gbDefinePostingTemplates"));
    auto* tl = new QHBoxLayout(gbTemplates);
    rbPostingTemplateDefinitions = new QRadioButton(QStringLiteral("Posting Template Definitions"), gbTemplates);
    rbPostingTemplateDefinitions->setObjectName(QStringLiteral("rbPostingTemplateDefinitions"));
    rbPostingTemplate = new QRadioButton(QStringLiteral("Posting Template"), gbTemplates);
    rbPostingTemplate->setObjectName(QStringLiteral("rbPostingTemplate"));
    btnDefinePostingTemplate = new QPushButton(QStringLiteral("&Update"), gbTemplates);
    // Neither radio button is chosen at first, so Update waits until one has been clicked.
    btnDefinePostingTemplate->setEnabled(false);
    tl->addWidget(rbPostingTemplateDefinitions);
    tl->addWidget(rbPostingTemplate);
    tl->addWidget(btnDefinePostingTemplate);
    tl->addStretch();
    for (QRadioButton* rb : {rbPostingTemplateDefinitions, rbPostingTemplate})
        connect(rb, &QRadioButton::clicked, this, [this] { btnDefinePostingTemplate->setEnabled(true); });
    connect(btnDefinePostingTemplate, &QPushButton::clicked, this, &TfraAcctOptions::updateClicked);
    layout->addWidget(gbTemplates);

    auto* buttons = new QHBoxLayout;
    btnSend = new QPushButton(QStringLiteral("&Send"), this);
    btnRecover = new QPushButton(QStringLiteral("&Recover"), this);
    buttons->addStretch();
    buttons->addWidget(btnSend);
    buttons->addWidget(btnRecover);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(btnSend, &QPushButton::clicked, this, &TfraAcctOptions::sendClicked);
    connect(btnRecover, &QPushButton::clicked, this, &TfraAcctOptions::recoverClicked);
}

// Posts what is left while model and bindings still exist, then cuts the signals and closes the
// row. The child boxes are deleted later by the QWidget destructor, when this class's members are
// already gone.
TfraAcctOptions::~TfraAcctOptions()
{
    // An exception leaving a destructor would end the program, so a failing post is dropped here.
    try {
        postPending();
    } catch (...) {
    }
    // The boxes lose focus while the widget goes: nothing may reach the
    // half-destroyed page any more.
    for (const EditBinding& b : edits_) QObject::disconnect(b.edit, nullptr, this, nullptr);
    for (const ListBinding& b : lists_) QObject::disconnect(b.combo, nullptr, this, nullptr);
    model_.Close();
}

// Must be the last call of a derived constructor: LoadControls fills only the controls already
// bound. If opening throws, the error is logged and the page still comes up.
void TfraAcctOptions::finishLayout()
{
    try {
        model_.Open();
    } catch (const std::exception& e) {
        MainWindow().LogError(QStringLiteral("Accounting options: ") + QString::fromUtf8(e.what()));
    }
    LoadControls();
}

// Adds a caption and box to the information group. Each logical column takes two grid columns: col
// 1 puts the caption in 2 and the box in 3. A maxLength of 0 leaves Qt's default limit in place.
QLineEdit* TfraAcctOptions::addEdit(const char* name, const QString& caption, const QString& field, int row,
                                    int col, int maxLength, bool upper, bool password, bool enabled)
{
    auto* label = new QLabel(caption, gbInfo);
    auto* e = new QLineEdit(gbInfo);
    e->setObjectName(QLatin1String(name));
    label->setBuddy(e);
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setMinimumWidth(140);
    if (upper) upperOnType(e);
    if (password) e->setEchoMode(QLineEdit::Password);
    e->setEnabled(enabled);
    infoGrid_->addWidget(label, row, col * 2);
    infoGrid_->addWidget(e, row, col * 2 + 1);
    // An empty field name makes a display-only box: it gets no binding, so it is neither loaded
    // from the row nor posted.
    if (!field.isEmpty()) {
        const EditBinding b{e, field};
        edits_ << b;
        // The binding is captured by value, so the slot does not depend on where edits_ keeps its
        // elements as the list grows.
        connect(e, &QLineEdit::editingFinished, this, [this, b] { editLeft(b); });
    }
    return e;
}

// Adds a list whose stored code is turned into a position by `letters` when loading, and whose
// chosen text is turned into a code under `wholeItem` when storing.
QComboBox* TfraAcctOptions::addCodeList(const char* name, const QString& caption, const QString& field,
                                        const QStringList& items, const QString& letters, bool wholeItem, int row,
                                        int col)
{
    auto* label = new QLabel(caption, gbInfo);
    auto* c = new QComboBox(gbInfo);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setMinimumWidth(140);
    c->setCurrentIndex(-1);
    label->setBuddy(c);
    infoGrid_->addWidget(label, row, col * 2);
    infoGrid_->addWidget(c, row, col * 2 + 1);
    const ListBinding b{c, field, letters, wholeItem};
    lists_ << b;
    // activated reports only a choice by the user, so the setCurrentIndex calls here and in
    // LoadControls post nothing.
    connect(c, &QComboBox::activated, this, [this, b](int index) { listChosen(b, index); });
    return c;
}

void TfraAcctOptions::LoadControls()
{
    loading_ = true;
    for (const EditBinding& b : edits_) b.edit->setText(model_.Value(b.field));
    for (const ListBinding& b : lists_) {
        const QString code = model_.Value(b.field);
        b.combo->setCurrentIndex(AcctOptionsModel::CodeIndex(code, b.letters));
    }
    loading_ = false;
}

// Takes a box's text through the derived class's onEditLeft, then stores and posts it. A refused
// value is reported and the box goes back to what the model holds.
void TfraAcctOptions::editLeft(const EditBinding& b)
{
    if (loading_) return;
    // Adjusted before the comparison, so that the text compared, shown and stored is the same.
    const QString text = onEditLeft(b.field, b.edit->text());
    if (text != b.edit->text()) b.edit->setText(text);
    // Leaving a box without a change ends here, so merely tabbing through the page writes nothing.
    if (text == model_.Value(b.field)) return;
    QString error;
    // The row may be closed, for instance after a failed opening in finishLayout, so an edit tries
    // once more to open it.
    if (!model_.IsOpen() && !model_.Open()) {
        b.edit->setText(QString());
        return;
    }
    if (!model_.SetValue(b.field, text, &error) || !model_.Post(&error)) {
        plat::ui().showMessage(error, plat::MsgIcon::Error);
        b.edit->setText(model_.Value(b.field));
    }
}

void TfraAcctOptions::listChosen(const ListBinding& b, int index)
{
    if (loading_ || index < 0) return;
    if (!model_.IsOpen() && !model_.Open()) return;
    QString error;
    const QString code = AcctOptionsModel::ItemCode(b.combo->itemText(index), b.whole);
    if (!model_.SetValue(b.field, code, &error) || !model_.Post(&error)) {
        plat::ui().showMessage(error, plat::MsgIcon::Error);
        // Reloading puts the list back on the stored code after a refused choice.
        LoadControls();
    }
}

// Runs before anything that depends on the stored row: the template editors, Send, Recover,
// leaving the page and destruction. Errors are shown but not returned, so the caller goes on
// regardless.
void TfraAcctOptions::postPending()
{
    // A box still holding focus has not reported its change yet.
    for (const EditBinding& b : edits_)
        if (b.edit->hasFocus()) editLeft(b);
    QString error;
    if (model_.HasPendingEdit() && !model_.Post(&error)) plat::ui().showMessage(error, plat::MsgIcon::Error);
}

// Opens the definitions editor directly, but the posting template editor only after the support
// password.
void TfraAcctOptions::updateClicked()
{
    postPending();
    if (rbPostingTemplateDefinitions->isChecked()) {
        TfrmAIPostTmpltDef editor(module_, this);
        editor.exec();
        return;
    }
    if (!rbPostingTemplate->isChecked()) return;
    if (!MainWindow().AskSupportPassword(this)) return;
    // Comes after the password check, so a refused password leaves the derived class's clean-up
    // undone.
    beforeTemplateEditor();
    std::unique_ptr<TfrmAIPostTmplt> editor;
    if (model_.System() == TdmdAI::Tbl::Adp) editor = std::make_unique<TfrmAdpAIPostTmplt>(module_, this);
    else editor = std::make_unique<TfrmRrAIPostTmplt>(module_, this);
    editor->exec();
}

// An installed runner replaces the dialog altogether and receives only the action, not sendAll.
// Without a runner or a dmdAI module nothing happens.
void TfraAcctOptions::runTransfer(quint8 action, bool sendAll)
{
    if (TransferRunner()) {
        TransferRunner()(action);
        return;
    }
    if (!dmdAI) return;
    TdlgAIAcctgTrans dialog(*dmdAI, this);
    dialog.Action = action;
    dialog.SendAll = sendAll;
    dialog.Unattended = false;
    dialog.exec();
}

void TfraAcctOptions::sendClicked()
{
    // Saved before the question, so edits stay posted even when the answer is No, which is also
    // the default button.
    postPending();
    if (plat::ui().ask(AcctOptionsModel::SendQuestion(), plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo,
                       plat::BtnNo) != plat::BtnYes)
        return;
    runTransfer(TdlgAIAcctgTrans::SendAction, true);
}

void TfraAcctOptions::recoverClicked()
{
    postPending();
    if (plat::ui().ask(AcctOptionsModel::RecoverQuestion(), plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo,
                       plat::BtnNo) != plat::BtnYes)
        return;
    runTransfer(TdlgAIAcctgTrans::RecoverAction, false);
    // A recovery may have changed the row, so it is read again before the controls are filled.
    model_.Refresh();
    LoadControls();
}

// May be called by the owner and again by hideEvent. entered_ is cleared first, so a second call
// during the same visit returns at once.
void TfraAcctOptions::FrameExit()
{
    if (!entered_) return;
    entered_ = false;
    postPending();
    try {
        model_.Exit();
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
    // Reached even when Exit throws, so the main window's button is updated on each exit.
    MainWindow().UpdateAccountingButton();
}

void TfraAcctOptions::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window. They
    // are no new entry, and reloading on them would overwrite text still being typed.
    if (event->spontaneous() || entered_) return;
    entered_ = true;
    model_.Refresh();
    LoadControls();
}

void TfraAcctOptions::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the window also hides the page, but as a spontaneous event, and does not count as
    // leaving it.
    if (!event->spontaneous()) FrameExit();
}
