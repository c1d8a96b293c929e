#pragma once

#include <QWidget>

class OptionsModel;
class QCheckBox;
class QPushButton;

// The options dialog's "DMV Forms" page: whether the state forms print when a
// deal is completed, whether the form selection shows on printing, and the
// state-form configuration of the module that registered it.
class TfraDmvFormsOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfraDmvFormsOptions(OptionsModel& model, QWidget* parent = nullptr);

    QCheckBox *chkPrtDMVDealCompletion = nullptr, *chkDMVFrmselDlg = nullptr;
    QPushButton* btnDMVFormConfig = nullptr;

    void Load();
    void Collect();

private:
    OptionsModel& model_;
};
