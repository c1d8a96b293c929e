#pragma once

#include "host/workflow/reglist/RegListRules.h"

#include <QWidget>

class QCheckBox;
class TDateMaskEdit;

// The registration list's filter bar: "Filter On/Off", "Show Temp Tag",
// "Show Converted" and the delivery dates "Show records From" and "To".
// Ticking the filter shows the filter's answer (Window::RefreshFiltered),
// unticking it the full list again with both option boxes unticked; an
// option box or a date typed ticks the filter as the boxes then want it; a
// From date later than the To date is told when the clerk leaves a date box.
class TRegListFilterPanel : public QWidget {
    Q_OBJECT
public:
    // What the bar asks of the list window it filters.
    class Window {
    public:
        // The filter's answer shown, as the bar's boxes stand.
        virtual void RefreshFiltered() = 0;
        // The full list shown (the filter switched off first when ticked).
        virtual void RefreshList() = 0;

    protected:
        ~Window() = default;
    };

    // The bar in `parent`, showing the rows of `list`.
    TRegListFilterPanel(QWidget& parent, Window& list);

    QCheckBox* cbxFilter = nullptr;
    QCheckBox* cbxTempTagsOnly = nullptr;
    QCheckBox* cbxShowConverted = nullptr;
    TDateMaskEdit* deFilterBeginDate = nullptr;
    TDateMaskEdit* deFilterEndDate = nullptr;

    // The filter's query as the boxes stand.
    TRegFilterQuery Query() const;
    // Whether "Filter On/Off" and "Show Temp Tag" are ticked.
    bool IsOn() const;
    bool TempTagsOnly() const;
    // "Filter On/Off" unticked as by the clerk's click: the option boxes
    // unticked and the full list shown.
    void SwitchOff();
    // The filter unticked without its click, the option boxes with it (the
    // full list is read by the caller).
    void Untick();

private:
    // "Filter On/Off" clicked: the filtered or the full list.
    void filterClicked();
    void optionBoxClicked();
    void dateBoxChanged();
    void dateBoxLeft(TDateMaskEdit* box);
    bool wanted() const;
    // A date box's storage text ("yyyymmdd"); empty when it holds none.
    static QString storageOf(TDateMaskEdit* box);

    Window& list_;
    TRegFilterDateCheck dateCheck_;
};
