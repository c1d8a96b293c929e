#pragma once

#include "printing/dmv/TConfigSet.h"

#include <QWidget>
#include <functional>
#include <vector>

class TfraPrinter;

// The rows of a choice list in order; the rows belong to the list widget.
class TFraPrinterSet {
public:
    int Count() const { return static_cast<int>(rows_.size()); }
    TfraPrinter* Items(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    void Add(TfraPrinter* row) { rows_.push_back(row); }

private:
    std::vector<TfraPrinter*> rows_;
};

// One row per state form ("Printer0", "Printer1", ...), stacked 2 apart.
// Showing a configuration fills row k from choice k; a change in a row is
// passed on through OnConfigChange (and, for the two check boxes, first
// OnChkBoxChange), except while a configuration is being shown.
class TfraList : public QWidget {
public:
    TfraList(const TReportList& forms, const TPrinterSet* printers, QWidget* parent = nullptr);

    // Shows a configuration (not owned); nullptr shows nothing new.
    void SetConfig(TConfig* config);
    TConfig* Config() const { return config_; }
    const TFraPrinterSet& Rows() const { return rows_; }

    void CountChecked(int& checked, int& unchecked) const;
    void CountDirect(int& checked, int& unchecked) const;
    void SetAllChecked(bool value);
    void SetAllDirect(bool value);

    std::function<void()> OnChkBoxChange;
    std::function<void(int kind, const TChoiceItem& choice)> OnConfigChange;

    static constexpr int RowLeft = 5;
    static constexpr int FirstTop = 3;
    static constexpr int Gap = 2;

private:
    void rowChanged(int kind, const TChoiceItem& choice);

    TConfig* config_ = nullptr;
    TFraPrinterSet rows_;
    bool loading_ = false;
};
