#pragma once

#include "entry/model/actions/FeeEstimate.h"

#include <QObject>
#include <memory>

class QAction;
class QToolButton;
class RegEntryWindow;
class TTempTagFrm;

// The entry window's "Estimate Fees": the action with its button
// btnEstimatedFees on the sheet toolbar (beside the control-number panel),
// bound to the widget-free FeeEstimate. It runs the "Fee Estimation" dialog
// over the shown deal, sends the estimate through the host, and disables
// the Transmit button, both toolbars and the main window's navigation pane
// while it runs. The button follows the form's enabling (a 60-day or
// in-transit deal, not complete, all of its pages valid).
class FeeEstimateAction : public QObject {
    Q_OBJECT
public:
    // Made by the window (its child).
    explicit FeeEstimateAction(RegEntryWindow& window);
    ~FeeEstimateAction() override;

    FeeEstimate& model() { return *model_; }
    QAction* actEstimatedFees = nullptr;
    QToolButton* btnEstimatedFees = nullptr;

    // What the clerk confirmed in the dialog.
    static FeeEstimateValues ValuesOf(TTempTagFrm& dialog);

    void btnEstimatedFeesClick();
    // The button's enabling for the shown deal.
    void refresh();

private:
    RegEntryWindow& window_;
    std::unique_ptr<FeeEstimate> model_;
};
