/*
 * Connects the combo box's signals and key presses to one changed() signal, and fills its item
 * list once. Loaded() runs the list builder, called directly or by the first show, whichever comes
 * first. Opening the list measures the items of that moment, so items added later still widen it.
 */
#include "core/forms/controls/TCombo2Box.h"

#include "core/forms/controls/ComboKeys.h"
#include "core/forms/controls/DropDownListWidth.h"
#include "core/forms/controls/DropDownTabKey.h"
#include "core/forms/controls/SlotGuard.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

TCombo2Box::TCombo2Box(QWidget* parent) : QComboBox(parent) {
    // Must come first: an editable box has the line edit that textEdited is connected to below.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this](int) { SlotGuard::run([this] { emit changed(); }); });
    tabKey_ = new DropDownTabKey(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        SlotGuard::run([this, &text] {
            if (charCase_ != ecNormal) {
                const QString cased = charCase_ == ecUpperCase ? text.toUpper() : text.toLower();
                if (cased != text) {
                    // setText moves the cursor to the end, which would break typing in mid-word.
                    const int pos = lineEdit()->cursorPosition();
                    lineEdit()->setText(cased);
                    lineEdit()->setCursorPosition(pos);
                }
            }
            emit changed();
        });
    });
}

void TCombo2Box::Loaded() {
    if (loaded_)
        return;
    // Set before the builder runs, so a builder that throws or shows the box is not run twice.
    loaded_ = true;
    if (OnBuildList)
        OnBuildList(this);
}

void TCombo2Box::showEvent(QShowEvent* event) {
    SlotGuard::run([this] { Loaded(); }); // a failing list builder is reported, not thrown out of show
    QComboBox::showEvent(event);
}

void TCombo2Box::showPopup() {
    tabKey_->watchList(); // the list is made when it first opens
    QStringList shown;
    shown.reserve(count());
    for (int i = 0; i < count(); ++i)
        shown << itemText(i);
    DropDownListWidth::Apply(*this, shown, droppedWidth_);
    QComboBox::showPopup();
}

void TCombo2Box::keyPressEvent(QKeyEvent* event) {
    if (ComboKeys::Press(*this, *event, allowClearKey_, autoDropDown_))
        emit changed();
    QComboBox::keyPressEvent(event);
}
