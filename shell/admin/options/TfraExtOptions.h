#pragma once

#include <QWidget>

class OptionsModel;
class QCheckBox;

// The options dialog's "Ext" page: whether a deal whose documents did not
// reach the DMV is kept after the overnight run.
class TfraExtOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfraExtOptions(OptionsModel& model, QWidget* parent = nullptr);

    QCheckBox* chkbxEnableRetain = nullptr;

    void Load();
    void Collect();

private:
    OptionsModel& model_;
};
