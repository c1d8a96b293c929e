#pragma once

#include <QWidget>

class OptionsModel;
class QCheckBox;
class QSpinBox;

// The options dialog's "Forms" page: which forms a completed deal prints and
// how many copies, the laser registration certificate (shown only while it
// is off, changed only by the support user) and the bundle report's forms.
class TfraFormsOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfraFormsOptions(OptionsModel& model, QWidget* parent = nullptr);

    QCheckBox *cbxPrintPullTicket = nullptr, *chkbxreceipt = nullptr, *cbxVR3 = nullptr, *cbxVR5 = nullptr,
              *cbxVR9 = nullptr, *cbxVR18 = nullptr, *cbxVR28 = nullptr, *cbxLaserRegCert = nullptr,
              *cbBundleReceipt = nullptr, *cb30daymetaltag = nullptr;
    QSpinBox *spinPullTicketCopies = nullptr, *spinReceipt = nullptr, *spinVR18Copies = nullptr,
             *spinVR28Copies = nullptr;

    void Load();
    void Collect();

private:
    OptionsModel& model_;
};
