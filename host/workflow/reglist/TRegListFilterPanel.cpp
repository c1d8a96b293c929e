/*
 * Turns clicks and typing in the filter bar into requests to the list window for either the
 * filtered or the full rows. The option boxes and date boxes decide through wanted() whether the
 * filter box is ticked, and filterClicked then asks for the matching list. The date order is
 * checked separately, when a date box loses the focus. The window reads the boxes back through
 * Query, so they must be in their final state before it is called.
 */
#include "host/workflow/reglist/TRegListFilterPanel.h"

#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <exception>

TRegListFilterPanel::TRegListFilterPanel(QWidget& parent, Window& list) : QWidget(&parent), list_(list) {
    setObjectName(QStringLiteral("pnlRegFilter"));
    auto* filter = new QHBoxLayout(this);
    cbxFilter = new QCheckBox(QStringLiteral("Filter On/Off"), this);
    cbxTempTagsOnly = new QCheckBox(QStringLiteral("Show Temp Tag"), this);
    cbxShowConverted = new QCheckBox(QStringLiteral("Show Converted"), this);
    deFilterBeginDate = new TDateMaskEdit(this);
    deFilterEndDate = new TDateMaskEdit(this);
    filter->addWidget(cbxFilter);
    filter->addWidget(cbxTempTagsOnly);
    filter->addWidget(cbxShowConverted);
    filter->addWidget(new QLabel(QStringLiteral("Show records From"), this));
    filter->addWidget(deFilterBeginDate);
    filter->addWidget(new QLabel(QStringLiteral("To"), this));
    filter->addWidget(deFilterEndDate);
    deFilterBeginDate->setAccessibleName(QStringLiteral("Show records From"));
    deFilterEndDate->setAccessibleName(QStringLiteral("Show records To"));
    filter->addStretch();
    // clicked comes from the user and not from setChecked, so the handlers can set the boxes
    // themselves without setting each other off.
    connect(cbxFilter, &QCheckBox::clicked, this, [this] { filterClicked(); });
    connect(cbxTempTagsOnly, &QCheckBox::clicked, this, [this] { optionBoxClicked(); });
    connect(cbxShowConverted, &QCheckBox::clicked, this, [this] { optionBoxClicked(); });
    for (TDateMaskEdit* box : {deFilterBeginDate, deFilterEndDate}) {
        // textEdited likewise leaves out text set by code; only the clerk's typing switches the
        // filter.
        connect(box, &QLineEdit::textEdited, this, [this] { dateBoxChanged(); });
        ControlEvents::onExit(box, [this, box](QWidget*) { dateBoxLeft(box); });
    }
}

// A half-typed date can make GetStorageText throw; it then counts as no date here, so a query can
// be built at any moment.
QString TRegListFilterPanel::storageOf(TDateMaskEdit* box) {
    try {
        return box->GetStorageText();
    } catch (const std::exception&) {
        return {};
    }
}

TRegFilterQuery TRegListFilterPanel::Query() const {
    return RegFilterQuery(storageOf(deFilterBeginDate), storageOf(deFilterEndDate), cbxTempTagsOnly->isChecked(),
                          cbxShowConverted->isChecked());
}

bool TRegListFilterPanel::wanted() const {
    return RegFilterWanted(cbxTempTagsOnly->isChecked(), cbxShowConverted->isChecked(),
                           deFilterBeginDate->IsEmpty(), deFilterEndDate->IsEmpty());
}

bool TRegListFilterPanel::IsOn() const {
    return cbxFilter->isChecked();
}

bool TRegListFilterPanel::TempTagsOnly() const {
    return cbxTempTagsOnly->isChecked();
}

// setChecked emits no clicked signal, so the handler is called by hand.
void TRegListFilterPanel::SwitchOff() {
    cbxFilter->setChecked(false);
    filterClicked();
}

void TRegListFilterPanel::filterClicked() {
    if (cbxFilter->isChecked()) {
        list_.RefreshFiltered();
    } else {
        // The dates stay in their boxes, so ticking the filter again applies them once more.
        cbxTempTagsOnly->setChecked(false);
        cbxShowConverted->setChecked(false);
        list_.RefreshList();
    }
}

void TRegListFilterPanel::Untick() {
    cbxFilter->setChecked(false);
    cbxTempTagsOnly->setChecked(false);
    cbxShowConverted->setChecked(false);
}

// Unticking the last option box with both dates empty makes wanted() false, which brings back the
// full list.
void TRegListFilterPanel::optionBoxClicked() {
    cbxFilter->setChecked(wanted());
    filterClicked();
}

// Each edit of an active filter first returns to the full list and then filters anew if anything
// is still wanted. If the edit emptied the last criterion, the full list simply stays.
void TRegListFilterPanel::dateBoxChanged() {
    if (cbxFilter->isChecked()) {
        // Unticked before RefreshList, which would otherwise find the filter on and switch it off
        // itself, clearing the option boxes.
        cbxFilter->setChecked(false);
        // Unticking through the change keeps the option boxes: only the list goes back to full.
        list_.RefreshList();
    }
    const bool on = wanted();
    cbxFilter->setChecked(on);
    if (on) list_.RefreshFiltered();
}

void TRegListFilterPanel::dateBoxLeft(TDateMaskEdit* box) {
    const QString error = dateCheck_.Left(storageOf(deFilterBeginDate), storageOf(deFilterEndDate));
    if (error.isEmpty()) return;
    // A clerk who went from one date box into the other is about to correct
    // that one: he stays there. Gone anywhere else, he is put back into the
    // box he left.
    const bool intoOtherDate = QApplication::focusWidget() == (box == deFilterBeginDate ? deFilterEndDate
                                                                                        : deFilterBeginDate);
    // The focus is looked up before this call, because an open message box would hold it.
    plat::ui().showMessage(error, plat::MsgIcon::Error);
    if (!intoOtherDate) box->setFocus();
}
