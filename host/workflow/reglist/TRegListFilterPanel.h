#pragma once

#include "host/workflow/reglist/RegListRules.h"

#include <QWidget>

class QCheckBox;
class TDateMaskEdit;
class TfrmReglist;

// The registration list's filter bar: "Filter On/Off", "Show Temp Tag",
// "Show Converted" and the delivery dates "Show records From" and "To".
// Ticking the filter shows the filter's answer (TfrmReglist::RefreshFiltered),
// unticking it the full list again with both option boxes unticked; an
// option box or a date typed ticks the filter as the boxes then want it; a
// From date later than the To date is told when the clerk leaves a date box.
class TRegListFilterPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRegListFilterPanel(TfrmReglist& list);

    QCheckBox* cbxFilter = nullptr;
    QCheckBox* cbxTempTagsOnly = nullptr;
    QCheckBox* cbxShowConverted = nullptr;
    TDateMaskEdit* deFilterBeginDate = nullptr;
    TDateMaskEdit* deFilterEndDate = nullptr;

    // The filter's query as the boxes stand.
    TRegFilterQuery Query() const;
    // "Filter On/Off" clicked (or unticked by the program, then called as
    // its click): the filtered or the full list.
    void filterClicked();
    // The filter unticked without its click, the option boxes with it (the
    // full list is read by the caller).
    void Untick();

private:
    void optionBoxClicked();
    void dateBoxChanged();
    void dateBoxLeft(TDateMaskEdit* box);
    bool wanted() const;
    // A date box's storage text ("yyyymmdd"); empty when it holds none.
    static QString storageOf(TDateMaskEdit* box);

    TfrmReglist& list_;
    TRegFilterDateCheck dateCheck_;
};
