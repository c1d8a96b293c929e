#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TInvDM;

// The checks of the New Inventory dialog, without the dialog: run in order
// on OK, the first failure gives its message and the control to focus.
struct TInvNewCheck {
    enum Focus { None, BegSerial, EndSerial, BatchCount };
    bool Ok = false;
    QString Message;
    Focus FocusOn = None;
    int Count = 0; // the parsed batch count when Ok
};

// beginTemplate/endTemplate: the series' templates; overlaps(low, high): the
// range overlaps a batch of the series.
TInvNewCheck CheckNewInventory(const QString& beginTemplate, const QString& endTemplate,
                               const QString& begSerial, const QString& endSerial, const QString& countText,
                               const std::function<bool(const QString&, const QString&)>& overlaps);

// The New Inventory dialog: a clerk in Root Mode enters a batch of a series
// by its first and last serial and its count. It stays open for the next
// batch; the inventory window opens it and reloads its lists afterwards.
class TInvNewForm : public QDialog {
    Q_OBJECT
public:
    explicit TInvNewForm(TInvDM& dm, QWidget* parent = nullptr);

    QComboBox* Series;
    QLineEdit* BegSerial;
    QLineEdit* EndSerial;
    QLineEdit* BatchCount;
    QLabel* BegSerialFormat;
    QLabel* EndSerialFormat;
    QPushButton* OkBtn;
    QPushButton* ExitBtn;

    // Runs the checks and adds the batch; false when a check failed.
    bool OkBtnClick();
    // Called after every OK (the inventory window reloads its lists).
    std::function<void()> AfterOk;

protected:
    // Enter in the series box and the two serial boxes moves to the next
    // box, as Tab does, so that the ending serial typed next lands in its
    // own box; in the count box it presses OK once the batch is complete.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SeriesChange();
    void UpdateControls();
    void SerialExit(QLineEdit* edit, int textId);

    TInvDM& dm_;
    int seriesId_ = 0;
    QString beginTemplate_, endTemplate_;
};
