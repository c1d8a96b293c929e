#pragma once

#include "host/workflow/reglist/RegListRules.h"

#include <array>

class TQELListView;
class TRegListModel;

// The registration list's columns: the optional ones shown as the company
// and the options say (Cust Fees for a title service, Sticker when the
// stickers are displayed), and every shown column as wide as its caption and
// its widest text in the list's font (the owner name at most a quarter of
// the list), or as wide as this station's clerk made it when that is wider
// (RegListColumnWidths keeps those widths).
class TRegListColumns {
public:
    // The columns of `grid`, showing `model`.
    TRegListColumns(TQELListView& grid, TRegListModel& model) : grid_(grid), model_(model) {}

    // The columns fitted to the rows shown now.
    void Fit();
    // A column the clerk resized: a width beyond the fitted one is kept for
    // this station; a narrower one goes back to the fitted width next time.
    // Widths the list sets itself are not the clerk's.
    void ClerkResized(int column, int width);
    // Cust Fees for company type 3 only (`companyType`, the active
    // company's), Sticker as the options say (the columns are fitted by the
    // caller).
    void ShowOptional(int companyType);

private:
    TQELListView& grid_;
    TRegListModel& model_;
    std::array<int, RegListVisibleColumns> fitted_{};
    bool fitting_ = false; // the list sets the widths itself
};
