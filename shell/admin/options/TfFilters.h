#pragma once

#include "core/forms/validation/TValForm.h"
#include "shell/admin/options/StationFilterRules.h"

#include <array>

class QCheckBox;
class QPushButton;
class TMapComboBox;

// "Remote Title Clerk Filters": the four rules of the station filter that a
// remote title clerk station applies to the transactions it recovers from the
// host. Opened modally by the options dialog's Filters button. OK stores the
// rules in RTCFilter at once; an OK with no rule filled asks whether to keep
// editing (the empty filter is stored either way). Cancel and the close
// button store nothing. The rules' layout: shell/admin/options/StationFilterRules.h.
class TfFilters : public TValForm {
    Q_OBJECT
public:
    explicit TfFilters(QWidget* owner = nullptr);

    std::array<TMapComboBox*, 4> cbOwn{};
    std::array<TMapComboBox*, 4> cbVeh{};
    std::array<TMapComboBox*, 4> cbReg{};
    std::array<QCheckBox*, 4> cbNot{};
    std::array<TMapComboBox*, 4> cbMake{};
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The rules as the boxes show them.
    StationFilterRuleSet Rules() const;

    // Registers the dialog as the options dialog's "&Filters" entry; an
    // empty call removes it.
    static void Register();
    static void Unregister();

protected:
    void done(int result) override;

private:
    void ShowRules(const StationFilterRuleSet& rules);
};
