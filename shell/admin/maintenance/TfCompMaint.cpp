/*
 * Shows one company in a dialog and saves it, or sets up a new one. LoadRow fills the boxes and
 * keeps the row twice: loaded_ as the values shown, to tell which fields the clerk changed, and
 * snapshot_ as the whole record, to have the post refused if another station changed it. Edits
 * pass through FieldChanged, which applies the field rules, tells state_ and sets the buttons.
 * SaveClick writes and then loads again, which renews both copies. Exit goes through reject and
 * saves first; Cancel on a new company and the window's close button go through CloseCancelled and
 * drop what was typed.
 */
#include "shell/admin/maintenance/TfCompMaint.h"

#include "core/forms/controls/CurrencyLogic.h"
#include "core/forms/controls/TCurrencyEdit.h"
#include "core/data/TCompany.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "host/exchange/TCacheValues.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Table.h"
#include "shell/admin/maintenance/MaintViewLogic.h"
#include "shell/admin/maintenance/TfrmJyvCustReg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

db::Database& dataDb() { return db::Database::atPath(AppPaths->DataDir); }

// A maxLength of 0 keeps Qt's own limit. The "upper" property is only a mark, read by the
// textEdited handler in Build, and the object name is what boxOf goes by.
QLineEdit* makeEdit(QWidget* parent, const QString& name, int maxLength, bool upper = true) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setProperty("upper", upper);
    return e;
}

// The fields written from the form, with their controls' texts.
struct Binding {
    // A pointer to member lets one constant table serve every dialog: it is joined with `this` at
    // each use.
    const char* field;
    QLineEdit* TfCompMaint::*edit;
};

// An entry here is enough for a field to be loaded, cleared, saved, upper-cased and looked at on
// closing. The price, city, type and auto-control flag are not plain line edits and are handled by
// name beside each loop, so a new field of that sort has to be added in LoadRow, NewClick and
// Values.
const Binding kBindings[] = {
    {"Name1", &TfCompMaint::edtName},           {"QELCode", &TfCompMaint::edtQELCode},
    {"Address1", &TfCompMaint::edtAddress1},    {"State", &TfCompMaint::edtState},
    {"ZIP", &TfCompMaint::edtZip},              {"Phone", &TfCompMaint::edtPhone},
    {"PhoneFax", &TfCompMaint::edtFax},         {"PhoneModem", &TfCompMaint::edtModem},
    {"DMVLicense", &TfCompMaint::edtMVAAccessCode},
    {"CompL1", &TfCompMaint::edtRentalLicense}, {"CompM1", &TfCompMaint::edtControlNumber},
    {"CompL2", &TfCompMaint::edtEmailAddr},     {"Name2", &TfCompMaint::edTSDealerCode},
};

// Goes by the object names given in Build; a box renamed there falls to Other and loses its own
// key rules. The line edit inside the city box is also Other.
MaintBox boxOf(const QObject* o) {
    const QString n = o->objectName();
    if (n == "edtName") return MaintBox::Name;
    if (n == "edtAddress1") return MaintBox::Address;
    if (n == "edtEmailAddr") return MaintBox::Email;
    if (n == "cedtMaxVehPrice") return MaintBox::Money;
    return MaintBox::Other;
}

} // namespace

TfCompMaint::TfCompMaint(int companyId, bool newMode, QWidget* owner) : QDialog(owner), companyId_(companyId) {
    setWindowTitle("Company Maintenance");
    setObjectName("TfCompMaint");
    // The controls have to exist before NewClick or LoadRow fills them. An id of 0 or less opens
    // the dialog on a new company even without newMode.
    Build();
    if (newMode || companyId <= 0)
        NewClick();
    else
        LoadRow();
}

void TfCompMaint::Build() {
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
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
    button(tlbNew, "tlbNew", "&New", "Create a new Company");
    button(tlbSave, "tlbSave", "&Save", "Save changes to Company");
    button(tlbCancel, "tlbCancel", "  &Cancel  ", "Cancel changes to Company");
    button(tlbDelete, "tlbDelete", "&Delete", "Delete Company");
    button(tlbExit, "tlbExit", "E&xit", "Closes this screen");
    bar->addStretch();
    top->addLayout(bar);

    auto* form = new QFormLayout;
    edtName = makeEdit(this, "edtName", 30);
    edtQELCode = makeEdit(this, "edtQELCode", 8);
    edtQELCode->setToolTip("Enter QEL company number");
    mcbType = new QComboBox(this);
    mcbType->setObjectName("mcbType");
    // The letter travels as item data and is what CompType stores: choosing SALVAGE saves "S". The
    // captions can change without touching stored rows.
    for (const auto& [text, letter] : std::vector<std::pair<QString, QString>>{
             {"DEALER", "D"}, {"NON-MARYLAND", "N"}, {"SALVAGE", "S"}, {"TITLE SERVICE", "L"}})
        mcbType->addItem(text, letter);
    edtAddress1 = makeEdit(this, "edtAddress1", 30);
    cbCity = new QComboBox(this);
    cbCity->setObjectName("cbCity");
    cbCity->setEditable(true);
    cbCity->lineEdit()->setMaxLength(20);
    cbCity->lineEdit()->setProperty("upper", true);
    edtState = makeEdit(this, "edtState", 2);
    // The clerk cannot type a state; it comes from the loaded row or from the ZIP lookup.
    edtState->setReadOnly(true);
    edtZip = makeEdit(this, "edtZip", 9);
    edtPhone = makeEdit(this, "edtPhone", 13);
    edtFax = makeEdit(this, "edtFax", 13);
    edtModem = makeEdit(this, "edtModem", 13, false);
    cedtMaxVehPrice = new TCurrencyEdit(this);
    cedtMaxVehPrice->setObjectName("cedtMaxVehPrice");
    cedtMaxVehPrice->setDisplayFormat("$,0.00;($,0.00)");
    // 99999999 cents is $999,999.99.
    cedtMaxVehPrice->setMaxCents(99999999); // the eight digits MaxPrice holds
    edtMVAAccessCode = makeEdit(this, "edtMVAAccessCode", 10);
    edtRentalLicense = makeEdit(this, "edtRentalLicense", 11);
    cbAutoGenControl = new QCheckBox("Auto-Generate Control Number: ", this);
    cbAutoGenControl->setObjectName("cbAutoGenControl");
    edtControlNumber = makeEdit(this, "edtControlNumber", 8);
    edtControlNumber->setToolTip("Enter beginning control number");
    edtEmailAddr = makeEdit(this, "edtEmailAddr", 0, false);
    edTSDealerCode = makeEdit(this, "edTSDealerCode", 0);
    form->addRow("Name:", edtName);
    form->addRow("QEL #:", edtQELCode);
    form->addRow("Type:", mcbType);
    form->addRow("Address:", edtAddress1);
    form->addRow("City:", cbCity);
    form->addRow("State:", edtState);
    form->addRow("ZIP:", edtZip);
    form->addRow("Phone:", edtPhone);
    form->addRow("Fax:", edtFax);
    form->addRow("Modem:", edtModem);
    form->addRow("Max Price:", cedtMaxVehPrice);
    form->addRow("MVA Access Code:", edtMVAAccessCode);
    form->addRow("Rental License #:", edtRentalLicense);
    form->addRow(cbAutoGenControl, edtControlNumber);
    form->addRow("Email:", edtEmailAddr);
    form->addRow("Dealer code for Titling:", edTSDealerCode);
    top->addLayout(form);
    lblLinkJYV = new QLabel("<a href=\"#\">Link JYV</a>", this);
    lblLinkJYV->setObjectName("lblLinkJYV");
    lblLinkJYV->setCursor(Qt::PointingHandCursor);
    top->addWidget(lblLinkJYV);

    for (const Binding& b : kBindings) {
        QLineEdit* e = this->*b.edit;
        e->installEventFilter(this);
        // textEdited fires for typing and not for setText, so the correction does not call this
        // handler again. setText moves the cursor to the end, hence the position is put back: a
        // "b" typed between A and C gives "AbC" with the cursor at 2, and "ABC" keeps it at 2.
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& text) {
            if (e->property("upper").toBool() && text != text.toUpper()) {
                const int pos = e->cursorPosition();
                e->setText(text.toUpper());
                e->setCursorPosition(pos);
            }
            FieldChanged();
        });
    }
    cedtMaxVehPrice->installEventFilter(this);
    connect(cedtMaxVehPrice, &QLineEdit::textEdited, this, [this] { FieldChanged(); });
    cbCity->lineEdit()->installEventFilter(this);
    connect(cbCity->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) cbCity->lineEdit()->setText(t.toUpper());
        FieldChanged();
    });
    connect(cbCity, &QComboBox::activated, this, [this] { FieldChanged(); });
    connect(mcbType, &QComboBox::activated, this, [this] { FieldChanged(); });
    connect(cbAutoGenControl, &QCheckBox::clicked, this, [this] { FieldChanged(); });
    // A second handler on the ZIP box, run after the general one because it was connected later.
    // It looks up at exactly five characters, so typing on to nine does not ask again, while
    // deleting back to five does.
    connect(edtZip, &QLineEdit::textEdited, this, [this] {
        if (edtZip->text().size() == 5) LookUpZip();
    });
    connect(tlbNew, &QPushButton::clicked, this, [this] { NewClick(); });
    connect(tlbSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(tlbCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(tlbDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(tlbExit, &QPushButton::clicked, this, [this] { reject(); });
    connect(lblLinkJYV, &QLabel::linkActivated, this, [this] {
        // The code is passed as it stands in the box, saved or not.
        TfrmJyvCustReg dialog(CacheValues(), edtQELCode->text().trimmed(), this);
        dialog.exec();
    });
}

bool TfCompMaint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Returning true swallows the key before the box sees it. Keys that produce no text, such
        // as the arrows, are not tested at all.
        if (text.size() == 1 && MaintKeyDiscarded(MaintEditorKind::Company, boxOf(watched), text[0])) return true;
    }
    // City and state follow from the ZIP, so leaving the ZIP box empty empties them too. The event
    // still goes on, as the box must learn that it lost the focus.
    if (event->type() == QEvent::FocusOut && watched == edtZip && edtZip->text().trimmed().isEmpty()) {
        cbCity->clear();
        edtState->clear();
    }
    return QDialog::eventFilter(watched, event);
}

void TfCompMaint::keyPressEvent(QKeyEvent* e) {
    // Enter moves to the next box as Tab does (Shift+Enter back); the boxes
    // pass it on unhandled.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ControlModifier)) {
        focusNextPrevChild(!(e->modifiers() & Qt::ShiftModifier));
        e->accept();
        return;
    }
    // Ctrl+Enter and the other keys get the usual dialog handling; Esc there ends in reject below
    // and so tries to save.
    QDialog::keyPressEvent(e);
}

int TfCompMaint::CompanyCount() { return dataDb().scalar("SELECT COUNT(*) FROM Company").toInt(); }

void TfCompMaint::LoadRow() {
    state_.SetLoading(true);
    rules_.Reset();
    // Both copies of the row are emptied before the search. If the company is gone the form comes
    // up blank, with no values of the former record left to compare against.
    loaded_.clear();
    db::Table t(dataDb(), "Company");
    t.open();
    snapshot_.Clear();
    if (t.locate("CompanyId", companyId_)) {
        snapshot_.Take(t);
        for (const Binding& b : kBindings)
            loaded_[b.field] = t[b.field].asString();
        // As the price rules read it (whole cents; anything else is no
        // limit, 0): the row keeps its text until the clerk changes the amount.
        loaded_["MaxPrice"] = QString::number(CurrencyLogic::centsFromText(t["MaxPrice"].asString()));
        loaded_["City"] = t["City"].asString();
        loaded_["CompType"] = t["CompType"].asString();
        loaded_["UseAutoControl"] = t["UseAutoControl"].asBoolean();
    }
    t.close();
    for (const Binding& b : kBindings)
        (this->*b.edit)->setText(loaded_.value(b.field).toString());
    cedtMaxVehPrice->SetCentsText(loaded_.value("MaxPrice").toString());
    QStringList cities;
    QString county, state;
    // Only the list of cities is used; the state shown stays the one stored in the row. An unknown
    // ZIP gives an empty list and, unlike in LookUpZip, no message, since the clerk did not just
    // type it.
    if (RegDataModule) RegDataModule->ZipLookup(edtZip->text(), cities, county, state);
    cbCity->clear();
    cbCity->addItems(cities);
    // Set after the list is filled, because adding items to an empty editable box puts the first
    // one in its text.
    cbCity->setEditText(loaded_.value("City").toString());
    // findData gives -1 for a letter not in the list, which max turns into the first entry,
    // DEALER.
    mcbType->setCurrentIndex(std::max(0, mcbType->findData(loaded_.value("CompType").toString())));
    cbAutoGenControl->setChecked(loaded_.value("UseAutoControl").toBool());
    state_.SetLoading(false);
    state_.Loaded();
    // Runs the rules over the freshly filled boxes, but it also reports a change to state_. Loaded
    // is therefore called once more, so that filling the form does not count as an edit, and the
    // buttons are set last from the settled state.
    FieldChanged();
    state_.Loaded();
    UpdateState();
}

// Collects just the boxes the company rules look at. It is a copy: FieldChanged lets the rules
// alter it and then writes the affected texts back.
CompanyForm TfCompMaint::Form() const {
    CompanyForm f;
    f.name = edtName->text();
    f.qelCode = edtQELCode->text();
    f.type = mcbType->currentData().toString();
    f.mvaCode = edtMVAAccessCode->text();
    f.rentalLicense = edtRentalLicense->text();
    f.controlNumber = edtControlNumber->text();
    f.titlingCode = edTSDealerCode->text();
    f.autoControl = cbAutoGenControl->isChecked();
    return f;
}

bool TfCompMaint::AllValid() const { return CompanyEditorRules::AllValid(Form()); }

bool TfCompMaint::CodeUsed() const {
    // A company keeps the code it was loaded with (one shared with another
    // row in older data included) until the clerk changes it.
    if (!state_.NewMode() && edtQELCode->text() == loaded_.value("QELCode").toString())
        return false;
    const auto taken = [](const QString& code, int ownId) {
        return dataDb().scalar("SELECT COUNT(*) FROM Company WHERE QELCode = ? AND CompanyId <> ?", {code, ownId})
                   .toInt() > 0;
    };
    // After New, companyId_ still holds the company shown before. Passing 0 instead keeps that
    // company in the search: with company 3 on screen, New and company 3's code typed again, its
    // row has to count as a clash.
    return CompanyEditorRules::CodeUsed(Form(), state_.NewMode() ? 0 : companyId_, taken);
}

void TfCompMaint::FieldChanged() {
    // The order matters: the rules may change the rental license and the titling code, and the
    // buttons depend on the boxes being valid, so the texts go back before UpdateState reads them.
    // Writing them with setText raises no textEdited and so does not lead back here.
    CompanyForm f = Form();
    rules_.Apply(f);
    edtRentalLicense->setText(f.rentalLicense);
    edtRentalLicense->setEnabled(rules_.RentalEnabled());
    edtControlNumber->setEnabled(CompanyEditorRules::ControlNumberEnabled(f));
    edTSDealerCode->setText(f.titlingCode);
    edTSDealerCode->setEnabled(CompanyEditorRules::TitlingEnabled(f));
    state_.Changed();
    UpdateState();
}

void TfCompMaint::UpdateState() {
    // The companies are counted in the database on each call, which means after each edit. Delete
    // stays off for a new company, as there is no stored row to remove.
    const MaintEditorState::Buttons b = state_.ButtonsFor(AllValid(), CompanyCount() > 0);
    tlbNew->setEnabled(b.newRecord);
    tlbSave->setEnabled(b.save);
    tlbCancel->setEnabled(b.cancel);
    tlbDelete->setEnabled(b.remove && !state_.NewMode());
}

void TfCompMaint::NewClick() {
    state_.SetLoading(true);
    rules_.Reset();
    for (const Binding& b : kBindings)
        (this->*b.edit)->clear();
    cbCity->clear();
    cbCity->setEditText({});
    mcbType->setCurrentIndex(mcbType->findData("D"));
    // A new company starts with this price, type D and no automatic control number;
    // SaveNeededOnClose relies on these presets not counting as typed text.
    cedtMaxVehPrice->SetCents(NewMaxPriceCents);
    cbAutoGenControl->setChecked(false);
    state_.SetLoading(false);
    // The rules run while the presets are in place, and StartNew comes after so that the change
    // reported here is not what the new record starts from. loaded_ and companyId_ keep the former
    // company's values, which a save in new mode does not use as a basis.
    FieldChanged();
    state_.StartNew(true);
    UpdateState();
    edtName->setFocus();
}

// The keys are Company field names and match those of loaded_, which lets SaveClick compare the
// two entry by entry and CreateCompany write them as they are.
QVariantMap TfCompMaint::Values() const {
    QVariantMap v;
    for (const Binding& b : kBindings)
        v[b.field] = (this->*b.edit)->text();
    v["MaxPrice"] = cedtMaxVehPrice->GetCentsText(); // what is typed but not yet left counts
    v["City"] = cbCity->currentText();
    v["CompType"] = mcbType->currentData().toString();
    v["UseAutoControl"] = cbAutoGenControl->isChecked();
    return v;
}

// Validity is tested first, even when nothing was modified, and the code clash only for modified
// data. The result tells reject whether the dialog may close: true after a save or when there was
// nothing to save, false when a message was shown and the clerk has to act.
bool TfCompMaint::SaveClick() {
    bool saved = false;
    if (!AllValid()) {
        plat::ui().showMessage("Required fields not entered - Record not saved", plat::MsgIcon::Error);
        edtName->setFocus();
    } else if (state_.Modified() && CodeUsed()) {
        plat::ui().showMessage("Company code already used", plat::MsgIcon::Error);
        edtQELCode->setFocus();
    } else if (state_.Modified()) {
        // Noted before the save, because the first company set up has to become the active one
        // afterwards.
        const bool hadActive = ActiveCompany && ActiveCompany->CompanyId > 0;
        try {
            plat::ui().setBusy(true);
            if (state_.NewMode()) {
                companyId_ = MaintView::CreateCompany(Values());
            } else {
                db::Table t(dataDb(), "Company");
                t.open();
                // A row that can no longer be found takes the same path as a refused post and is
                // reported as deleted at another station.
                if (!t.locate("CompanyId", companyId_)) throw db::RecordChanged(true);
                // Has to come before the fields are set, since it puts the row in edit.
                snapshot_.EditChecked(t);
                const QVariantMap v = Values();
                // Compared as text, and only differing fields are set: if just the phone was
                // changed, Phone alone is assigned. This is also what leaves a stored price text
                // alone when its amount in cents is the same.
                for (auto it = v.begin(); it != v.end(); ++it)
                    if (it.value().toString() != loaded_.value(it.key()).toString()) t[it.key()].setValue(it.value());
                t.post();
                t.close();
            }
            plat::ui().setBusy(false);
            saved = true;
            state_.Saved();
            // The active company is read again if it is the one just saved or if there was none.
            // Saving company 2 while company 1 is active leaves the active one alone.
            if (ActiveCompany && (!hadActive || ActiveCompany->CompanyId == companyId_))
                ActiveCompany->Load(!hadActive ? companyId_ : ActiveCompany->CompanyId);
            LoadRow();
        } catch (const db::RecordChanged& refusal) {
            plat::ui().setBusy(false);
            plat::ui().showMessage(MaintRowSnapshot::RefusalText(refusal), plat::MsgIcon::Error);
            // The typed changes are dropped and the row is shown as stored now, which also renews
            // the snapshot; otherwise the next save would be refused again.
            LoadRow();
        } catch (const std::exception& e) {
            // For other errors the boxes keep what was typed, so the clerk can correct it and save
            // again.
            plat::ui().setBusy(false);
            plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        }
    } else {
        saved = true;
    }
    UpdateState();
    return saved;
}

void TfCompMaint::CancelClick() {
    // With no company stored the dialog does not let itself be cancelled by this button.
    if (CompanyCount() == 0) {
        plat::ui().showMessage("At least one company must be defined", plat::MsgIcon::Information);
        return;
    }
    edtName->setFocus();
    // A new company has no row to return to, so cancelling closes the dialog; an existing one is
    // read again and stays open.
    if (state_.NewMode()) {
        CloseCancelled();
        return;
    }
    LoadRow();
}

void TfCompMaint::DeleteClick() {
    if (!ActiveCompany) return;
    db::Table t(dataDb(), "Company");
    t.open();
    // DeleteCompany works on the table's current record, so it is called only when the row was
    // found.
    if (t.locate("CompanyId", companyId_)) ActiveCompany->DeleteCompany(t);
    t.close();
    // The count is taken again after the attempt. With no company left the dialog stays open as an
    // empty new one.
    if (CompanyCount() == 0)
        NewClick();
    else
        accept();
}

void TfCompMaint::LookUpZip() {
    QStringList cities;
    QString county, state;
    const bool found = RegDataModule && RegDataModule->ZipLookup(edtZip->text(), cities, county, state);
    // Worked out before the box is cleared below, because the city now shown is one of the inputs.
    const ZipFill z = FillFromZip(found, cities, county, state, cbCity->currentText());
    if (!found) plat::ui().showMessage("Zip code not found.", plat::MsgIcon::None);
    edtState->setText(z.state);
    cbCity->clear();
    cbCity->addItems(z.cities);
    cbCity->setEditText(z.city);
    // The boxes were filled by code, which raises no textEdited, so the change has to be reported
    // here.
    FieldChanged();
}

bool TfCompMaint::SaveNeededOnClose() const {
    if (!state_.SaveOnClose())
        return false;
    // A new company nothing was typed into is left without a save, as the
    // first start's set-up may be.
    if (!state_.NewMode())
        return true;
    // Type, price and the control number check box are not looked at: a new company where only
    // those were touched still closes without a save.
    for (const Binding& b : kBindings)
        if (!(this->*b.edit)->text().trimmed().isEmpty())
            return true;
    return !cbCity->currentText().trimmed().isEmpty();
}

void TfCompMaint::reject() {
    // The dialog stays open when a needed save fails. When it closes, the result is Accepted, even
    // though it was reached through reject.
    if (!SaveNeededOnClose() || SaveClick())
        accept();
}

void TfCompMaint::CloseCancelled() {
    if (SaveNeededOnClose()) {
        if (AllValid())
            plat::ui().showMessage("New company information was not saved", plat::MsgIcon::Information);
        else
            plat::ui().showMessage("Required fields not entered - Record not saved", plat::MsgIcon::Error);
    }
    // Nothing was written; the state is told so that the abandoned edits no longer count as
    // pending when the dialog ends.
    state_.Saved();
    done(QDialog::Rejected);
}

void TfCompMaint::closeEvent(QCloseEvent* e) {
    // QDialog's own closeEvent would call reject and so try to save; the event is not passed on to
    // it.
    CloseCancelled();
    e->accept();
}
