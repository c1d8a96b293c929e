/*
 * Builds the edit form for one owner, lienholder or insurer row, and a search grid that flips the
 * Private flag of lienholders. One form class serves the three pages: a table of field specs
 * drives Build, and the resulting boxes are filled by LoadRow and written back by SaveClick. The
 * row being edited is held as a row key plus identity values, and a snapshot taken on load lets
 * save and delete refuse a row that was changed elsewhere. User edits pass through FieldChanged,
 * which updates the shared editor state and from it the tool bar buttons. Lienholders have extra
 * code rules, run when the code box loses focus and again on save. The selection grid reads its
 * matches into memory and shows them a page at a time.
 */
#include "shell/admin/maintenance/TfMaintEditors.h"

#include "core/data/TCompany.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "shell/admin/maintenance/MaintViewLogic.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The editors and the selection grid all reach their tables through this one database, found by
// the data folder.
db::Database& editorsDb() { return db::Database::atPath(AppPaths->DataDir); }

// One text box of a page. `field` is both the column name and the key into edits_, so it must
// match the table's spelling: the owner table has "ZIP", the lienholder table "Zip". `box` picks
// the key filter that eventFilter applies.
struct FieldSpec {
    const char* field;
    const char* label;
    int maxLength;
    bool required;
    MaintBox box;
};

// The order here is the order on the form, and the first entry gets the focus when a new
// lienholder or insurer is started. Build inserts City at row 3, so moving entries also moves what
// City stands next to.
std::vector<FieldSpec> fieldsOf(MaintPage page) {
    switch (page) {
    case MaintPage::Owner:
        return {{"Name", "Name:", 45, true, MaintBox::Name},
                {"Address", "Address:", 31, true, MaintBox::Address},
                {"ZIP", "ZIP:", 9, true, MaintBox::Other},
                {"State", "State:", 2, false, MaintBox::Other},
                {"CustomerId", "CustomerID:", 13, false, MaintBox::Other},
                {"ExemptionNumber", "Insurance Code:", 6, false, MaintBox::Other},
                {"Continuation", "Continuation:", 45, false, MaintBox::Continuation}};
    case MaintPage::Lienholder:
        return {{"LienCode", "Lien Code:", 6, true, MaintBox::Other},
                {"Name", "Name:", 45, true, MaintBox::Name},
                {"Address", "Address:", 30, true, MaintBox::Address},
                {"State", "State:", 2, false, MaintBox::Other},
                {"Zip", "ZIP:", 9, true, MaintBox::Other}};
    default:
        return {{"Code", "Code:", 20, true, MaintBox::Other}, {"Name", "Company Name:", 30, true, MaintBox::Name}};
    }
}

// Typed letters become capitals where the cursor is.
void maintUpperAsTyped(QLineEdit* edit, const QString& typed) {
    if (typed == typed.toUpper())
        return;
    // setText puts the cursor at the end, so the position is kept and put back; otherwise a letter
    // typed in the middle of a word would throw the cursor to the end. setText does not emit
    // textEdited, so this does not call itself again.
    const int pos = edit->cursorPosition();
    edit->setText(typed.toUpper());
    edit->setCursorPosition(pos);
}

MaintEditorKind kindOf(MaintPage page) {
    return page == MaintPage::Owner        ? MaintEditorKind::Owner
           : page == MaintPage::Lienholder ? MaintEditorKind::Lienholder
                                           : MaintEditorKind::Insurer;
}

QString nameOf(MaintPage page) {
    return page == MaintPage::Owner ? "Owner" : page == MaintPage::Lienholder ? "Lienholder" : "Insurance company";
}

} // namespace

// `row` is the list's row as text; an empty one opens a new record. Build must come first because
// LoadRow and NewClick fill the boxes it creates. A row that can no longer be found has its key
// and identity cleared by LoadRow before NewRecord() is asked.
TfRecordMaint::TfRecordMaint(MaintPage page, const QStringList& row, QWidget* owner)
    : THoverValForm(owner), page_(page) {
    setWindowTitle(page == MaintPage::Owner        ? "Owner Maintenance"
                   : page == MaintPage::Lienholder ? "Lienholder Maintenance"
                                                   : "Insurance Maintenance");
    Build();
    if (!row.isEmpty()) {
        rowKey_ = MaintRowKey(int(page), row);
        // The identity as the list shows it, for a row written anew since.
        const QStringList fields = IdentityFields();
        // The list columns that hold the identity fields, in the order of IdentityFields(). An
        // insurer has two such fields, so the loop stops after columns 0 and 1; a lienholder uses
        // all three.
        const QList<int> columns = page == MaintPage::Owner ? QList<int>{6} : QList<int>{0, 1, 2};
        for (int i = 0; i < fields.size(); ++i)
            identity_[fields[i]] = row.value(columns.value(i));
    }
    LoadRow();
    if (NewRecord()) NewClick();
}

QString TfRecordMaint::Table() const {
    return page_ == MaintPage::Owner ? "Owner" : page_ == MaintPage::Lienholder ? "Lien" : "Insco";
}

// The order matters: the constructor pairs these with list columns, and LocateRow joins them into
// a search key in the same order as its values.
QStringList TfRecordMaint::IdentityFields() const {
    if (page_ == MaintPage::Owner) return {"Id"};
    if (page_ == MaintPage::Lienholder) return {"LienCode", "Name", "Address"};
    return {"Code", "Name"};
}

// Puts the open table `t` on the edited row, first by row key and then by the identity values.
// False means the row was not found either way, or that there is no identity to search by.
bool TfRecordMaint::LocateRow(db::Table& t) {
    if (rowKey_ > 0 && t.gotoBookmark(db::Bookmark{rowKey_})) return true;
    // Gone under its key: the same row when a reference update wrote it
    // anew; a row another station deleted is gone.
    if (identity_.isEmpty()) return false;
    QVariantList values;
    for (const QString& f : IdentityFields())
        values << identity_.value(f);
    // A lienholder is searched as "LienCode;Name;Address" with a list of three values; an owner
    // has the one field "Id", and its value is passed bare rather than as a list.
    if (!t.locate(IdentityFields().join(';'), values.size() == 1 ? values.first() : QVariant(values))) return false;
    // The row now has another key, so it is remembered for the next lookup.
    rowKey_ = t.bookmark().value;
    return true;
}

// Creates the widgets of the page and connects them. Widgets a page does not have are not created,
// which is why the other methods test cbCity, cbCounty and ckbLienShown before use.
void TfRecordMaint::Build() {
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const QString what = nameOf(page_);
    // Takes the member pointer by reference, so the call itself sets tlbNew, tlbSave and the
    // others.
    const auto button = [&](QPushButton*& b, const QString& name, const QString& text, const QString& hint) {
        b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        // A tool bar's button: pressed by a click or its Alt key, never
        // reached by Tab or Enter, never the dialog's default.
        b->setFocusPolicy(Qt::ClickFocus);
        b->setAutoDefault(false);
        bar->addWidget(b);
    };
    button(tlbNew, "tlbNew", "&New", "Create a new " + what);
    button(tlbSave, "tlbSave", "&Save", "Save changes to " + what);
    button(tlbCancel, "tlbCancel", "  &Cancel  ", "Cancel changes to " + what);
    button(tlbDelete, "tlbDelete", "&Delete", "Delete " + what);
    button(tlbExit, "tlbExit", "E&xit", "Closes this screen");
    bar->addStretch();
    top->addLayout(bar);
    auto* group = new QGroupBox(page_ == MaintPage::Owner        ? " Owner Information "
                                : page_ == MaintPage::Lienholder ? " Lienholder Information "
                                                                 : " Insurance Information ",
                                this);
    auto* form = new QFormLayout(group);
    top->addWidget(group);
    for (const FieldSpec& f : fieldsOf(page_)) {
        auto* e = new QLineEdit(group);
        e->setObjectName(QString("edt") + f.field);
        e->setMaxLength(f.maxLength);
        // eventFilter reads this property back to choose the key rules. The City and County boxes
        // do not get it here, so for them it reads as 0.
        e->setProperty("box", int(f.box));
        e->installEventFilter(this);
        // State is not typed by the clerk: it comes from the stored row, the ZIP lookup, or the
        // default SaveClick gives a new owner.
        if (QString(f.field) == "State") e->setReadOnly(true);
        QLabel* label = new QLabel(f.label, group);
        if (QString(f.field) == "ExemptionNumber") lblInsRental = label;
        form->addRow(label, e);
        edits_[f.field] = e;
        fieldOrder_ << f.field;
        // textEdited fires for the clerk's typing but not for setText, so filling the boxes from
        // code does not count as a change.
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) {
            maintUpperAsTyped(e, t);
            FieldChanged();
        });
    }
    if (page_ != MaintPage::Insurance) {
        cbCity = new QComboBox(group);
        cbCity->setObjectName("cbCity");
        cbCity->setEditable(true);
        cbCity->lineEdit()->setMaxLength(page_ == MaintPage::Owner ? 21 : 20);
        cbCity->lineEdit()->installEventFilter(this);
        // Row 3 puts City after ZIP for an owner (Name, Address, ZIP, City) and after Address for
        // a lienholder (LienCode, Name, Address, City). It relies on the order in fieldsOf.
        form->insertRow(3, "City:", cbCity);
        connect(cbCity->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
            maintUpperAsTyped(cbCity->lineEdit(), t);
            FieldChanged();
        });
        // activated fires when the clerk picks an entry, not when LoadRow or LookUpZip refills the
        // list.
        connect(cbCity, &QComboBox::activated, this, [this] { FieldChanged(); });
        QLineEdit* zip = Edit(page_ == MaintPage::Owner ? "ZIP" : "Zip");
        connect(zip, &QLineEdit::textEdited, this, [this, zip] {
            // An owner's ZIP is looked up at every edit that leaves five or more characters, so
            // typing nine digits looks it up five times. A lienholder's is looked up when the
            // length is exactly 5, so digits six to nine do not run it again.
            if (page_ == MaintPage::Owner ? zip->text().size() >= 5 : zip->text().size() == 5) LookUpZip();
        });
    }
    if (page_ == MaintPage::Owner) {
        cbCounty = new QComboBox(group);
        cbCounty->setObjectName("cbCounty");
        cbCounty->setEditable(true);
        // One county per line; trimming also removes a carriage return, and blank lines are
        // skipped. If the file cannot be opened the list stays empty and the page still works.
        QFile counties(AppPaths->TblsDir + "County.dat");
        if (counties.open(QIODevice::ReadOnly))
            for (const QByteArray& line : counties.readAll().split('\n'))
                if (!line.trimmed().isEmpty()) cbCounty->addItem(QString::fromUtf8(line.trimmed()));
        // Adding the first entry to an empty combo box selects it, so the selection is removed to
        // start with no county.
        cbCounty->setCurrentIndex(-1);
        cbCounty->lineEdit()->installEventFilter(this);
        connect(cbCounty->lineEdit(), &QLineEdit::textEdited, this,
                [this](const QString& t) { maintUpperAsTyped(cbCounty->lineEdit(), t); });
        form->addRow("County:", cbCounty);
        // Unlike activated, this signal also fires when code changes the county. LoadRow therefore
        // sets it while the state is marked as loading.
        connect(cbCounty, &QComboBox::currentTextChanged, this, [this] { FieldChanged(); });
        // The insurance or rental code is for salvage and rental companies only.
        const TCompanyType type = ActiveCompany ? ActiveCompany->CompType : ctDealer;
        Edit("ExemptionNumber")->setEnabled(type == ctSalvage || type == ctR);
        lblInsRental->setText(type == ctR ? "Rental Code:" : "Insurance Code:");
        Edit("CustomerId")->setToolTip("Enter the Maryland assigned CustomerID.");
    }
    if (page_ == MaintPage::Lienholder) {
        ckbLienShown = new QCheckBox("Lien Shown", group);
        ckbLienShown->setObjectName("ckbLienShown");
        form->addRow(ckbLienShown);
        connect(ckbLienShown, &QCheckBox::clicked, this, [this] { FieldChanged(); });
    }
    ckbFavorite = new QCheckBox("Favorite", group);
    ckbFavorite->setObjectName(page_ == MaintPage::Insurance ? "cbkFavorite" : "ckbFavorite");
    // The owner page keeps the box but hides it, so LoadRow can set it without a test; Values()
    // leaves Favorite out for owners.
    if (page_ != MaintPage::Owner) form->addRow(ckbFavorite);
    else ckbFavorite->hide();
    connect(ckbFavorite, &QCheckBox::clicked, this, [this] { FieldChanged(); });

    connect(tlbNew, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(tlbSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(tlbCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(tlbDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(tlbExit, &QPushButton::clicked, this, [this] {
        // The dialog stays open when a needed save fails, so the clerk can correct the boxes.
        if (!SaveNeededOnClose() || SaveClick()) accept();
    });
}

// Sees events before the boxes do: it swallows keys the page's rules discard, and runs the lien
// code checks when that box gains or loses the focus.
bool TfRecordMaint::eventFilter(QObject* watched, QEvent* event) {
    // The key rules are for the form's own boxes.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isAncestorOf(widget)) return THoverValForm::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const MaintBox box = MaintBox(watched->property("box").toInt());
        // Returning true stops the key from reaching the box. Keys that give no text, such as the
        // arrows, are passed on.
        if (text.size() == 1 && MaintKeyDiscarded(kindOf(page_), box, text[0])) return true;
    }
    if (page_ == MaintPage::Lienholder && watched == Edit("LienCode")) {
        // setChecked does not emit clicked, so this preset is not counted as a change by the
        // clerk.
        if (event->type() == QEvent::FocusIn && Edit("LienCode")->text().isEmpty()) ckbLienShown->setChecked(true);
        // Leaving the box for another window (a message box, a window switch)
        // is no exit from the field.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            LienCodeLeft();
    }
    return THoverValForm::eventFilter(watched, event);
}

// Shows the stored row, or empty boxes when there is none, and resets the state to unmodified. It
// is also the way back after a save, a cancel, a refused write or a chosen existing lien code.
// Boxes are set between the two SetLoading calls.
void TfRecordMaint::LoadRow() {
    state_.SetLoading(true);
    loaded_.clear();
    snapshot_.Clear();
    if (rowKey_ > 0 || !identity_.isEmpty()) {
        db::Table t(editorsDb(), Table());
        t.open();
        if (LocateRow(t)) {
            // The row as read here is what SaveClick and DeleteClick later compare the table with,
            // so it must be taken from the same read that fills loaded_.
            snapshot_.Take(t);
            // As stored now (another station may have changed it).
            identity_.clear();
            for (const QString& f : IdentityFields())
                identity_[f] = t[f].value();
            for (const QString& f : fieldOrder_)
                loaded_[f] = t[f].asString();
            if (cbCity) loaded_["City"] = t["City"].asString();
            if (cbCounty) loaded_["County"] = t["County"].asString();
            if (ckbLienShown) loaded_["Private"] = t["Private"].asBoolean();
            if (page_ != MaintPage::Owner) loaded_["Favorite"] = t["Favorite"].asString();
        } else {
            // The row is gone: key and identity are dropped so that later calls do not search for
            // it again.
            rowKey_ = 0;
            identity_.clear();
        }
        t.close();
    }
    for (const QString& f : fieldOrder_)
        edits_[f]->setText(loaded_.value(f).toString());
    if (cbCity) {
        QStringList cities;
        QString county, state;
        // Reads the ZIP box, so it has to run after the boxes were filled above. Here a ZIP that
        // is not found gives no message, unlike in LookUpZip.
        if (RegDataModule)
            RegDataModule->ZipLookup(Edit(page_ == MaintPage::Owner ? "ZIP" : "Zip")->text(), cities, county, state);
        cbCity->clear();
        cbCity->addItems(cities);
        // Set after addItems, which would otherwise leave the first city of the ZIP showing; the
        // stored city is shown even if the ZIP's list does not have it.
        cbCity->setEditText(loaded_.value("City").toString());
        // An owner's city can be changed only when the ZIP offers a choice of two or more.
        if (page_ == MaintPage::Owner) cbCity->setEnabled(cities.size() > 1);
    }
    if (cbCounty) cbCounty->setCurrentIndex(cbCounty->findText(loaded_.value("County").toString()));
    if (ckbLienShown) ckbLienShown->setChecked(loaded_.value("Private").toBool());
    ckbFavorite->setChecked(loaded_.value("Favorite").toString() == "Y");
    // The lien code rules need the stored code to tell later whether the clerk changed it.
    if (page_ == MaintPage::Lienholder) lien_.Loaded(loaded_.value("LienCode").toString());
    state_.SetLoading(false);
    state_.Loaded();
    UpdateState();
}

// Text of blanks alone counts as empty. A lienholder must have a city; an owner needs one only
// while the box is enabled and lists at least two, so a ZIP with a single city does not block the
// save.
bool TfRecordMaint::AllValid() const {
    for (const FieldSpec& f : fieldsOf(page_))
        if (f.required && edits_[f.field]->text().trimmed().isEmpty()) return false;
    if (cbCity && cbCity->isEnabled() && cbCity->currentText().trimmed().isEmpty() &&
        (page_ == MaintPage::Lienholder || cbCity->count() > 1))
        return false;
    return true;
}

void TfRecordMaint::FieldChanged() {
    state_.Changed();
    UpdateState();
}

// Must run after anything that changes the state, the required boxes or the row key, as the
// buttons are not refreshed elsewhere.
void TfRecordMaint::UpdateState() {
    const MaintEditorState::Buttons b = state_.ButtonsFor(AllValid(), !NewRecord());
    tlbNew->setEnabled(b.newRecord);
    tlbSave->setEnabled(b.save);
    tlbCancel->setEnabled(b.cancel);
    tlbDelete->setEnabled(b.remove);
}

// Turns the form into an empty new record without asking about or saving what was shown. Key,
// identity and snapshot go first, so the next save appends a row instead of changing the old one.
void TfRecordMaint::NewClick() {
    state_.SetLoading(true);
    rowKey_ = 0;
    identity_.clear();
    loaded_.clear();
    snapshot_.Clear();
    // State and ExemptionNumber keep what they showed. SaveNeededOnClose skips the same two, since
    // text in them does not mean the clerk typed anything; keep both lists alike.
    for (const QString& f : fieldOrder_)
        if (f != "State" && f != "ExemptionNumber") edits_[f]->clear();
    if (cbCity) {
        cbCity->clear();
        cbCity->setEditText({});
    }
    if (ckbLienShown) ckbLienShown->setChecked(true);
    state_.SetLoading(false);
    state_.StartNew(page_ != MaintPage::Lienholder);
    if (page_ == MaintPage::Lienholder) lien_.StartNew();
    UpdateState();
    (page_ == MaintPage::Owner ? Edit("CustomerId") : fieldOrder_.isEmpty() ? nullptr : edits_[fieldOrder_.first()])
        ->setFocus();
}

// The boxes as column name and value, with the same keys LoadRow uses in loaded_. SaveClick
// depends on that match to find the changed columns.
QVariantMap TfRecordMaint::Values() const {
    QVariantMap v;
    for (const QString& f : fieldOrder_)
        v[f] = edits_[f]->text();
    if (cbCity) v["City"] = cbCity->currentText();
    if (cbCounty) v["County"] = cbCounty->currentText();
    if (ckbLienShown) v["Private"] = ckbLienShown->isChecked();
    if (page_ != MaintPage::Owner) v["Favorite"] = ckbFavorite->isChecked() ? "Y" : "";
    return v;
}

// False when another row holds the code; the message has then been shown and the box has the
// focus. Owners have no code, so they pass at once.
bool TfRecordMaint::CodeFree() {
    if (page_ == MaintPage::Owner) return true;
    QLineEdit* box = Edit(page_ == MaintPage::Lienholder ? "LienCode" : "Code");
    const QString code = box->text().trimmed();
    QString holder;
    if (page_ == MaintPage::Lienholder) {
        // The callback does two jobs: it answers whether the code is taken and leaves the holder's
        // name in `holder` for the message below.
        const LienCodeRules::SaveCheck check = lien_.CheckSave(box->text(), [this, &holder](const QString& c) {
            holder = MaintView::LienholderOfCode(c, rowKey_);
            return !holder.isEmpty();
        });
        if (check != LienCodeRules::SaveCheck::Duplicate) return true;
        plat::ui().showMessage("Lien code already used by " + holder + " - Record not saved", plat::MsgIcon::Error);
    } else {
        // A code is one insurer's; a row that shared its code before keeps it
        // while the code is not changed.
        if (!NewRecord() && code == loaded_.value("Code").toString().trimmed()) return true;
        holder = MaintView::InsurerOfCode(code, rowKey_);
        if (holder.isEmpty()) return true;
        plat::ui().showMessage("Insurance code " + code + " already used by " + holder + " - Record not saved",
                               plat::MsgIcon::Error);
    }
    box->setFocus();
    return false;
}

// Checks in turn the lien code's length, whether the code is taken, and the required boxes, then
// writes. True means the dialog may close, which includes having nothing to write; after false it
// stays open.
bool TfRecordMaint::SaveClick() {
    if (page_ == MaintPage::Lienholder &&
        lien_.CheckSave(Edit("LienCode")->text(), [](const QString&) { return false; }) ==
            LienCodeRules::SaveCheck::TooShort) {
        plat::ui().showMessage("Lien code should not be less than 5");
        return false;
    }
    // The code is looked up only once the required boxes are filled; otherwise the clerk gets the
    // message about missing fields first.
    if (AllValid() && !CodeFree()) return false;
    if (!AllValid()) {
        plat::ui().showMessage("Required fields not entered - Record not saved", plat::MsgIcon::Error);
        Edit("Name")->setFocus();
        return false;
    }
    // An unmodified record needs no write and counts as saved. A new lienholder goes on even when
    // unmodified.
    if (!state_.Modified() && !(page_ == MaintPage::Lienholder && lien_.NewLienholder())) return true;
    try {
        db::Table t(editorsDb(), Table());
        t.open();
        QVariantMap v = Values();
        if (NewRecord()) {
            t.append();
            // A new owner whose State is still empty, for example because no ZIP lookup filled it,
            // is stored with "MD".
            if (page_ == MaintPage::Owner && v.value("State").toString().isEmpty()) v["State"] = "MD";
            for (auto it = v.begin(); it != v.end(); ++it)
                t[it.key()].setValue(it.value());
        } else {
            // Takes the same path as a refused edit: the handler below tells the clerk, and the
            // flag `true` makes it forget the row.
            if (!LocateRow(t))
                throw db::RecordChanged(true);
            // Refused when another station changed the row since it was shown.
            snapshot_.EditChecked(t);
            // Only columns whose text differs from what was loaded are written. If the clerk
            // changed Address alone, Address is the one set here and Name is left untouched.
            for (auto it = v.begin(); it != v.end(); ++it)
                if (it.value().toString() != loaded_.value(it.key()).toString()) t[it.key()].setValue(it.value());
        }
        if (page_ != MaintPage::Owner) t["UserChanged"].setAsString("Y");
        t.post();
        // Read after the post, since an appended row has its key only then; LoadRow below needs it
        // to find the row.
        rowKey_ = t.bookmark().value;
        t.close();
        state_.Saved();
        if (page_ == MaintPage::Lienholder) lien_.Saved(v.value("LienCode").toString());
        // Reading the row back refreshes loaded_ and the snapshot, so a second save is compared
        // with what was just written rather than with the older values.
        LoadRow();
        return true;
    } catch (const db::RecordChanged& refusal) {
        plat::ui().showMessage(MaintRowSnapshot::RefusalText(refusal), plat::MsgIcon::Error);
        // The refused edits are given up: the state is cleared and LoadRow replaces them with the
        // stored row, or with empty boxes if the row was deleted. The clerk has to type the change
        // again.
        state_.Saved();
        if (refusal.deleted()) {
            rowKey_ = 0;
            identity_.clear();
        }
        // The row as it is now (still the row the clerk chose, found by its key).
        LoadRow();
        return false;
    } catch (const std::exception& e) {
        // Any other failure leaves the typed values and the modified state alone, so the save can
        // be tried again.
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        return false;
    }
}

// Drops the typed values: a new record is emptied again, an existing one is read back from the
// table.
void TfRecordMaint::CancelClick() {
    if (NewRecord()) NewClick();
    else LoadRow();
}

// Asks first, with No as the default, then finds, compares and deletes the row inside one
// transaction. The dialog closes after a delete or when the row is already gone, and stays open
// when the row was changed or an error occurred.
void TfRecordMaint::DeleteClick() {
    const QString question = page_ == MaintPage::Owner ? "Delete Owner?" : page_ == MaintPage::Lienholder
                                                                              ? "Delete Lien?"
                                                                              : "Delete Company?";
    if (plat::ui().ask(question, plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo, plat::BtnNo) != plat::BtnYes)
        return;
    try {
        db::Database& d = editorsDb();
        db::Transaction tx(d);
        db::Table t(d, Table());
        t.open();
        if (!LocateRow(t)) {
            plat::ui().showMessage(MaintView::DeleteRefusalText(MaintView::DeleteOutcome::Gone), plat::MsgIcon::Error);
            accept();
            return;
        }
        // Only the row as the clerk sees it: one another station changed
        // meanwhile is shown again instead.
        if (!snapshot_.Matches(t)) {
            // Table and transaction are ended before the message, so neither stays open while the
            // clerk reads it, and LoadRow then opens the table for itself.
            t.close();
            tx.rollback();
            plat::ui().showMessage(MaintView::DeleteRefusalText(MaintView::DeleteOutcome::Changed),
                                   plat::MsgIcon::Error);
            LoadRow();
            return;
        }
        t.deleteRecord();
        t.close();
        tx.commit();
        // Marks the form as unmodified, so the deleted record's typed values no longer count as a
        // change to save.
        state_.Loaded();
        accept();
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
    }
}

// Fills State and the city list, and for an owner the county, from the ZIP typed. The present city
// text is handed to FillFromZip, so it must be read before the list is cleared.
void TfRecordMaint::LookUpZip() {
    QLineEdit* zip = Edit(page_ == MaintPage::Owner ? "ZIP" : "Zip");
    QStringList cities;
    QString county, state;
    const bool found = RegDataModule && RegDataModule->ZipLookup(zip->text(), cities, county, state);
    const ZipFill z = FillFromZip(found, cities, county, state, cbCity->currentText());
    if (!found) plat::ui().showMessage("Zip code not found.");
    Edit("State")->setText(z.state);
    cbCity->clear();
    cbCity->addItems(z.cities);
    cbCity->setEditText(z.city);
    if (page_ == MaintPage::Owner) {
        cbCity->setEnabled(z.cities.size() > 1);
        // With no match for the ZIP, or a county that is not in the list, index -1 leaves no
        // county selected.
        cbCounty->setCurrentIndex(found ? cbCounty->findText(z.county) : -1);
    }
    // setText and setEditText do not report an edit, so the change is recorded here.
    FieldChanged();
}

// Runs when the focus leaves the code box inside the dialog. Depending on the code rules it sends
// the clerk back, does nothing, or replaces the form with the lienholder that already has the
// code.
void TfRecordMaint::LienCodeLeft() {
    QLineEdit* code = Edit("LienCode");
    const auto exists = [](const QString& c) {
        return editorsDb().scalar("SELECT COUNT(*) FROM Lien WHERE LienCode = ?", {c}).toInt() > 0;
    };
    // An untouched new lienholder can be left (for Exit, Cancel or another
    // field) without a code.
    if (lien_.NewLienholder() && !state_.Modified() && code->text().trimmed().isEmpty())
        return;
    switch (lien_.LeaveCode(code->text(), exists, state_.Modified())) {
    case LienCodeRules::Leave::TooShort:
        plat::ui().showMessage("Lien code should not be less than 5");
        code->setFocus();
        return;
    case LienCodeRules::Leave::Unchanged:
    case LienCodeRules::Leave::NewCode: return;
    case LienCodeRules::Leave::AskCancel:
        if (plat::ui().ask(lien_.CancelQuestion(), plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo,
                           plat::BtnNo) != plat::BtnYes) {
            // The clerk chose to keep working on this record, so the remembered code goes back in
            // the box and the other typed values stay.
            code->setText(lien_.Remembered());
            return;
        }
        // Yes gives up the edits, and the existing lienholder is loaded just as when there was
        // nothing to lose.
        [[fallthrough]];
    case LienCodeRules::Leave::LoadExisting: {
        const QString typed = code->text();
        // If several rows share the code, the one with the lowest rowid is loaded.
        rowKey_ = editorsDb().scalar("SELECT rowid FROM Lien WHERE LienCode = ? ORDER BY rowid", {typed}).toLongLong();
        // Without this, LocateRow could fall back to the identity of the lienholder shown before
        // and load that one. LoadRow sets the identity anew from the row it finds.
        identity_.clear();
        LoadRow();
        // Comes after LoadRow, which itself reports the loaded code to lien_.
        lien_.LoadedExisting(typed);
        return;
    }
    }
}

// Tells Exit, Escape and the close button whether there is something to save. A new record counts
// once a text box other than State and ExemptionNumber, or the City box, holds more than blanks.
bool TfRecordMaint::SaveNeededOnClose() const {
    if (!state_.SaveOnClose())
        return false;
    // A new record nothing was typed into is left without a save: an empty
    // page opens New at once, and the clerk must be able to leave it.
    if (!NewRecord())
        return true;
    for (const QString& f : fieldOrder_)
        if (f != "State" && f != "ExemptionNumber" && !edits_.value(f)->text().trimmed().isEmpty())
            return true;
    return cbCity && !cbCity->currentText().trimmed().isEmpty();
}

// Two ways in. The close button on the owner page discards the changes, after telling the clerk.
// Otherwise, for Escape and for the close button on the other pages, a changed record is saved
// first, and a failed save keeps the dialog open.
void TfRecordMaint::reject() {
    if (closeButton_ && page_ == MaintPage::Owner) {
        // Cancel: the owner as stored stays, whatever was typed.
        if (SaveNeededOnClose()) {
            if (AllValid())
                plat::ui().showMessage("New owner information was not saved", plat::MsgIcon::Information);
            else
                plat::ui().showMessage("Required fields not entered - Record not saved", plat::MsgIcon::Error);
        }
        THoverValForm::reject();
        return;
    }
    if (SaveNeededOnClose() && !SaveClick())
        return;
    accept();
}

void TfRecordMaint::closeEvent(QCloseEvent* event) {
    // Set only while the base class handles the close event, so that a reject() run from there can
    // be told from Escape. The rollback restores it on every way out, which matters when the
    // dialog stays open after a failed save.
    const QScopedValueRollback<bool> closing(closeButton_, true);
    THoverValForm::closeEvent(event);
}

// `isNew` wins over `row`. The key is returned whichever way the dialog was closed, so the caller
// must not take it as proof of a save.
qint64 RunRecordEditor(MaintPage page, const QStringList& row, bool isNew, QWidget* owner) {
    TfRecordMaint editor(page, isNew ? QStringList() : row, owner);
    editor.exec();
    return editor.RowKey();
}

// ---- lienholder selection ---------------------------------------------------------------------

namespace {
// The three arrays are indexed by grid column and must stay in step with one another and with the
// SELECT in Requery. ToggleRow also relies on positions 0, 1, 2 and 6.
const char* const kSelectFields[] = {"LienCode", "Name", "Address", "City", "State", "Zip", "Private"};
const char* const kSelectCaptions[] = {"Lien Code", "Name", "Address", "City", "State", "ZIP", "Shown"};
const int kSelectWidths[] = {60, 200, 150, 150, 40, 50, 50};
} // namespace

TfMaintLienSelect::TfMaintLienSelect(QWidget* owner) : QDialog(owner) {
    setWindowTitle("Lienholder Maintenance Selection");
    auto* top = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    lblSearch = new QLabel("Search Criteria:", this);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName("edSearch");
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(edSearch);
    top->addLayout(searchRow);
    top->addWidget(new QLabel("Click column name to change search and sort", this));
    sgSelect = new QTableWidget(Rows, 7, this);
    sgSelect->setObjectName("sgSelect");
    sgSelect->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSelect->setToolTip("Double click to select for private use");
    sgSelect->verticalHeader()->hide();
    for (int c = 0; c < 7; ++c) {
        sgSelect->setHorizontalHeaderItem(c, new QTableWidgetItem(kSelectCaptions[c]));
        sgSelect->setColumnWidth(c, kSelectWidths[c] - 1);
    }
    top->addWidget(sgSelect);
    auto* buttons = new QHBoxLayout;
    sbtnUp = new QPushButton("Scroll Up", this);
    sbtnDown = new QPushButton("Scroll down", this);
    btnExit = new QPushButton("Exit", this);
    buttons->addWidget(sbtnUp);
    buttons->addWidget(sbtnDown);
    buttons->addStretch();
    buttons->addWidget(btnExit);
    top->addLayout(buttons);
    resize(720, 520);
    connect(edSearch, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edSearch->setText(t.toUpper());
        Requery();
    });
    connect(sgSelect->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // Column 6, Private, is shown but cannot be searched or sorted by.
        if (c < 6) SetSearchColumn(c);
    });
    connect(sgSelect, &QTableWidget::cellDoubleClicked, this, [this](int r) { ToggleRow(r); });
    connect(sbtnDown, &QPushButton::clicked, this, [this] { ScrollDown(); });
    connect(sbtnUp, &QPushButton::clicked, this, [this] { ScrollUp(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    // Runs the first query, by Name. It needs the label, the search box and the grid, so it comes
    // after they are made.
    SetSearchColumn(1);
    edSearch->setFocus();
}

// Text already in the search box is kept and applied to the new column at once.
void TfMaintLienSelect::SetSearchColumn(int column) {
    column_ = column;
    lblSearch->setText(QString(kSelectCaptions[column]) + " Search Criteria:");
    Requery();
}

// Reads all matching rows into rows_ and shows the first page. An empty search box lists every
// lienholder.
void TfMaintLienSelect::Requery() {
    rows_.clear();
    db::Query q(editorsDb());
    const QString field = kSelectFields[column_];
    // A bound prefix pattern: "%" and "_" keep acting as wildcards, and an
    // apostrophe is just a character.
    q.setSql("SELECT LienCode, Name, Address, City, State, Zip, Private FROM Lien" +
             QString(edSearch->text().isEmpty() ? "" : " WHERE " + field + " LIKE ?") + " ORDER BY " + field);
    if (!edSearch->text().isEmpty()) q.setParam(0, edSearch->text() + "%");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        QStringList r;
        for (int i = 0; i < 6; ++i)
            r << q.field(i).asString();
        // ToggleRow compares the grid text with "True", so the wording must be the same in both
        // places.
        r << (q.field(6).asBoolean() ? "True" : "False");
        rows_ << r;
    }
    ShowFrom(0);
}

// Shows one page from `start`, which is raised to 0 if negative. Grid rows past the end get empty
// items, so nothing of the page before remains. The grid owns the items and deletes the ones
// replaced.
void TfMaintLienSelect::ShowFrom(int start) {
    start = std::max(0, start);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < 7; ++c) {
            const int i = start + r;
            sgSelect->setItem(r, c, new QTableWidgetItem(i < rows_.size() ? rows_[i].value(c) : QString()));
        }
    // pos_ is the index after the last row shown. Were Rows 20, with 45 matches, start 20 would
    // give 40 and start 40 would give 45.
    pos_ = std::min(int(rows_.size()), start + Rows);
}

void TfMaintLienSelect::ScrollDown() {
    // The last match is already on the screen, so the page stays.
    if (pos_ >= rows_.size()) return;
    ShowFrom(pos_);
}

// From a full page, one Rows goes back to its own start and a second to the page before. Near the
// top the result is negative, and ShowFrom raises it to 0.
void TfMaintLienSelect::ScrollUp() { ShowFrom(pos_ - 2 * Rows); }

// Flips Private for the lienholder in the double-clicked grid row, straight in the table and
// without asking. A row with an empty code, such as the blank ones after the last match, is
// ignored.
void TfMaintLienSelect::ToggleRow(int gridRow) {
    const QString code = sgSelect->item(gridRow, 0) ? sgSelect->item(gridRow, 0)->text() : QString();
    if (code.isEmpty()) return;
    const bool nowPrivate = sgSelect->item(gridRow, 6)->text() != "True";
    // The row is found by code, name and address as the grid shows them, so rows alike in all
    // three are changed together.
    editorsDb().execSql("UPDATE Lien SET Private = ? WHERE LienCode = ? AND Name = ? AND Address = ?",
                     {nowPrivate ? 1 : 0, code, sgSelect->item(gridRow, 1)->text(), sgSelect->item(gridRow, 2)->text()});
    // Worked out before Requery, which goes back to the first page and overwrites pos_.
    const int start = std::max(0, pos_ - Rows);
    Requery();
    ShowFrom(start);
}

void RunLienSelection(QWidget* owner) {
    TfMaintLienSelect dialog(owner);
    dialog.exec();
}
