/*
 * Asks for one control number and keeps the entry well formed in two stages. The event filter
 * drops unwanted keys before the box sees them, and textChanged fits whatever still arrives, such
 * as pasted text. textChanged also sets OK and the default button from the resulting text, and the
 * filter makes Enter follow the same rule.
 */
#include "host/workflow/dialogs/TInqNewForm.h"

#include "host/workflow/dialogs/ControlNumberRules.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TInqNewForm::TInqNewForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Inquiry Control Number"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter new Control #:"), this));
    ControlBox = new QLineEdit(this);
    ControlBox->setMaxLength(8);
    ControlBox->setToolTip(QStringLiteral("Enter control number for new inquiry"));
    layout->addWidget(ControlBox);
    auto* row = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // An auto-default button would become the default on getting the focus and override the choice
    // made in textChanged.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    layout->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ControlBox, &QLineEdit::textChanged, this, [this] { textChanged(); });
    ControlBox->installEventFilter(this);
    // An empty new box sends no signal, so the first button state is set by hand.
    textChanged();
}

QString TInqNewForm::ControlNumber() const {
    return ControlBox->text();
}

void TInqNewForm::textChanged() {
    const QString text = ControlBox->text();
    const QString fitted = FitControlNumber(text);
    if (fitted != text) {
        // setText sends textChanged again, and that nested call sets the buttons. It ends once
        // FitControlNumber returns its input unchanged.
        ControlBox->setText(fitted);
        return;
    }
    const bool filled = !text.isEmpty();
    btnOK->setEnabled(filled);
    btnOK->setDefault(filled);
    btnCancel->setDefault(!filled);
}

bool TInqNewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ControlBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            if (ControlBox->text().isEmpty())
                reject();
            else
                accept();
            return true;
        }
        // Escape cancels and Tab moves on: the rule is about what is typed.
        const bool moves = key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const QString text = key->text();
        // Keys without text, such as the arrows, pass; a single refused character is swallowed by
        // returning true.
        if (!moves && text.size() == 1 && !InqNewKeyAllowed(text.at(0))) return true;
    }
    return QDialog::eventFilter(watched, event);
}
