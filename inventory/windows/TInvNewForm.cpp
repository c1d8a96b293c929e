/*
 * Lets a clerk add a batch of numbered stock to a series once the first serial, the last serial
 * and the count agree with each other. Picking a series loads its two templates into the form, and
 * these decide which boxes are open and what a serial must look like. OK passes the box texts
 * through CheckNewInventory, a plain function that touches no widgets, and hands the batch to the
 * data module only when that succeeds. The handlers share the series id and templates, so
 * SeriesChange must set them before UpdateControls reads them.
 */
#include "inventory/windows/TInvNewForm.h"

#include "inventory/stock/InvShell.h"
#include "inventory/stock/SerialTemplates.h"
#include "inventory/stock/TInvDM.h"
#include "platform/UiServices.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

// The order matters: both serials are validated before the beginning one is stepped forward, and
// the overlap search comes last, once the range is known to fit the count. An empty overlaps
// callback leaves that search out.
TInvNewCheck CheckNewInventory(const QString& beginTemplate, const QString& endTemplate,
                               const QString& begSerial, const QString& endSerial, const QString& countText,
                               const std::function<bool(const QString&, const QString&)>& overlaps) {
    TInvNewCheck r;
    // r is captured by reference and returned as a copy. Ok and Count are not touched here, so a
    // failed result keeps false and 0.
    const auto fail = [&r](const QString& message, TInvNewCheck::Focus focus) {
        r.Message = message;
        r.FocusOn = focus;
        return r;
    };
    if (!inv::ValidateSerial(begSerial, beginTemplate, endTemplate))
        return fail(QStringLiteral("The beginning serial does not match the required format."),
                    TInvNewCheck::BegSerial);
    if (!inv::ValidateSerial(endSerial, beginTemplate, endTemplate))
        return fail(QStringLiteral("The ending serial does not match the required format."),
                    TInvNewCheck::EndSerial);
    int count = 0;
    if (!inv::ParseBatchCount(countText, count))
        return fail(QStringLiteral("The batch count must only contain numeric characters."),
                    TInvNewCheck::BatchCount);
    // A count of 0 would ask for -1 steps below.
    if (count < 1)
        return fail(QStringLiteral("The batch count must be at least 1."), TInvNewCheck::BatchCount);
    QString expected;
    try {
        // The beginning serial is itself the first item, so a count of 10 asks for 9 steps and a
        // count of 1 for none. The template is cut to 20 characters, the length the serial boxes
        // accept.
        expected = inv::IncrementSerial(begSerial, inv::ResolveTemplate(begSerial, beginTemplate).left(20),
                                        count - 1);
    } catch (const inv::ESerialStep& e) {
        return fail(QString::fromStdString(e.what()), TInvNewCheck::EndSerial);
    }
    // The comparison is exact, case included; the form upper-cases typed serials before they get
    // here. The message quotes the count as typed, not the parsed number.
    if (expected != endSerial)
        return fail(QStringLiteral("The ending serial number should be %1 using a batch count of %2.")
                        .arg(expected, countText),
                    TInvNewCheck::EndSerial);
    if (overlaps && overlaps(begSerial, endSerial))
        return fail(QStringLiteral(
                        "Using the beginning serial and ending serial specified, duplicate inventory would "
                        "be generated.  Inventory not added."),
                    TInvNewCheck::BegSerial);
    r.Ok = true;
    r.Count = count;
    return r;
}

// Fills the series box before its signal is connected, so that the first addItem, which makes row
// 0 current, does not run SeriesChange on a half-built form. The widgets are children of the form,
// and Qt deletes them with it.
TInvNewForm::TInvNewForm(TInvDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName("InvNewForm");
    setWindowTitle("New Inventory");
    Series = new QComboBox(this);
    BegSerial = new QLineEdit(this);
    EndSerial = new QLineEdit(this);
    BatchCount = new QLineEdit(this);
    BegSerialFormat = new QLabel(this);
    EndSerialFormat = new QLabel(this);
    OkBtn = new QPushButton("&OK", this);
    ExitBtn = new QPushButton("E&xit", this);
    for (QLineEdit* e : {BegSerial, EndSerial})
        e->setMaxLength(20);
    // Four characters keep the count to 9999 at most.
    BatchCount->setMaxLength(4);
    for (QLabel* l : {BegSerialFormat, EndSerialFormat})
        l->setStyleSheet("color: navy");
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Series:"), 0, 0);
    grid->addWidget(Series, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Beginning Serial:"), 1, 0);
    grid->addWidget(BegSerial, 1, 1);
    grid->addWidget(BegSerialFormat, 1, 2);
    grid->addWidget(new QLabel("Ending Serial:"), 2, 0);
    grid->addWidget(EndSerial, 2, 1);
    grid->addWidget(EndSerialFormat, 2, 2);
    grid->addWidget(new QLabel("Batch Count:"), 3, 0);
    grid->addWidget(BatchCount, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(ExitBtn);
    grid->addLayout(buttons, 4, 0, 1, 3);
    setLayout(grid);

    // The series with a begin template, sorted by description.
    Series->addItem(QString(), 0);
    {
        db::Stmt st = db::Database::dbBase().connection().prepare(
            "select IvDescription, IvSelectIdCode from IvSelect where IvbeginTemplate is not null "
            "order by upper(IvDescription)");
        // The id travels as the row's data. The blank row added above carries 0, which
        // SeriesChange treats as no choice.
        while (st.step())
            Series->addItem(st.text(0).toUpper(), int(st.int64(1)));
    }
    for (QLineEdit* e : {BegSerial, EndSerial})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText puts the cursor at the end, so the position is put back: after typing b
            // behind the A of A12, the next character would otherwise land after the 2. setText
            // does not emit textEdited, so the handler does not call itself.
            if (t != t.toUpper()) {
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            }
        });
    connect(Series, &QComboBox::currentIndexChanged, this, [this] { SeriesChange(); });
    // textChanged, unlike textEdited, also fires for setText and clear, so the OK button follows
    // changes made in code.
    for (QLineEdit* e : {BegSerial, EndSerial, BatchCount})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // editingFinished also fires when the box loses focus, which is how an Enter turned into a
    // focus move by eventFilter still reaches SerialExit.
    connect(BegSerial, &QLineEdit::editingFinished, this, [this] { SerialExit(BegSerial, 40008); });
    connect(EndSerial, &QLineEdit::editingFinished, this, [this] { SerialExit(EndSerial, 40009); });
    // BatchCount gets no filter: its Enter has to go on to the dialog, which presses the default
    // button.
    Series->installEventFilter(this);
    BegSerial->installEventFilter(this);
    EndSerial->installEventFilter(this);
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
    UpdateControls();
}

// Plain Enter moves the focus forward, Shift+Enter moves it back, and Ctrl+Enter is passed on.
// Returning true swallows the key; otherwise the dialog would see it as well and could press its
// default button in the middle of an entry.
bool TInvNewForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == Series || watched == BegSerial || watched == EndSerial)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The series' open list takes its own Enter (the pick); this is the
        // closed box's.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The templates are cleared first, so that the blank row, or an id not found in IvSelect, leaves
// none of the previous series' behind. Serials already typed stay in their boxes and are checked
// against the new templates on OK.
void TInvNewForm::SeriesChange() {
    seriesId_ = Series->currentData().toInt();
    beginTemplate_.clear();
    endTemplate_.clear();
    if (seriesId_ > 0) {
        db::Stmt st = db::Database::dbBase().connection().prepare(
            "select IvbeginTemplate, IvEndTemplate from IvSelect where IvSelectIdCode = ?");
        st.bindAll({seriesId_});
        if (st.step()) {
            beginTemplate_ = st.text(0);
            endTemplate_ = st.text(1);
        }
        // Keeps the data module's series table on the same row as the box, when that table is
        // open.
        if (dm_.IvSelectTbl.active()) dm_.IvSelectTbl.locate("IvSelectIdCode", seriesId_);
    }
    BegSerialFormat->setText(beginTemplate_);
    EndSerialFormat->setText(endTemplate_);
    UpdateControls();
}

// Derives the control states from seriesId_, beginTemplate_ and the box texts. Without a series
// the three entry boxes and OK are disabled; a series with a begin template needs all three boxes
// filled; one whose template reads as empty needs just the count.
void TInvNewForm::UpdateControls() {
    const bool chosen = seriesId_ > 0;
    const bool templated = chosen && !beginTemplate_.isEmpty();
    BegSerial->setEnabled(templated);
    EndSerial->setEnabled(templated);
    BatchCount->setEnabled(chosen);
    const bool filled = templated ? !BegSerial->text().isEmpty() && !EndSerial->text().isEmpty() &&
                                        !BatchCount->text().isEmpty()
                                  : !BatchCount->text().isEmpty();
    OkBtn->setEnabled(chosen && filled);
    OkBtn->setDefault(OkBtn->isEnabled());
}

// Only an early warning: it neither clears the box nor holds the focus there, and
// CheckNewInventory repeats the check on OK. Without a postResMessage hook nothing is posted.
void TInvNewForm::SerialExit(QLineEdit* edit, int textId) {
    if (!inv::ValidateSerial(edit->text(), beginTemplate_, endTemplate_) && InvHooks().postResMessage)
        InvHooks().postResMessage(1, textId);
}

// Returns true only when AddSeriesBatch came back without an exception. After a failed add the
// boxes keep their text, so the clerk can try again; after a good one they are emptied, while the
// series stays chosen.
bool TInvNewForm::OkBtnClick() {
    const TInvNewCheck check = CheckNewInventory(
        beginTemplate_, endTemplate_, BegSerial->text(), EndSerial->text(), BatchCount->text(),
        [this](const QString& low, const QString& high) { return dm_.OverlapsSeries(seriesId_, low, high); });
    bool added = false;
    if (!check.Ok) {
        plat::ui().showMessage(check.Message, plat::MsgIcon::Information);
        QLineEdit* focus = check.FocusOn == TInvNewCheck::BegSerial   ? BegSerial
                           : check.FocusOn == TInvNewCheck::EndSerial ? EndSerial
                                                                      : BatchCount;
        focus->setFocus();
    } else {
        plat::ui().setBusy(true);
        try {
            dm_.AddSeriesBatch(seriesId_, BegSerial->text(), EndSerial->text(), check.Count);
            added = true;
        } catch (const std::exception& e) {
            plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        }
        plat::ui().setBusy(false);
        if (added) {
            BegSerial->clear();
            EndSerial->clear();
            BatchCount->clear();
            UpdateControls();
            Series->setFocus();
        }
    }
    // Also runs after a failed check or a failed add, so the callback must not take the call as
    // proof of a new batch.
    if (AfterOk) AfterOk();
    return added;
}
