#pragma once

#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The commit dialog ("Confirmation") of an accepted preliminary reply: the
// plate and sticker the host will issue and its fees, from the current reply
// row of RegtComm (the deal as stored, read by its key, for its owner's name
// and a title service's MVA discount). OK and Cancel are enabled only after 30 ticks of `tmrButtons`
// (TickMs() each, counted from 1 at every showing). Accepted: commit; any other
// close: abandon. As a fee estimate (setFeeEstimateOnly) OK and Cancel are
// hidden, the amounts show as dollars ("$255.00"), and the view closes by
// its Close button, Escape or the window's close, always abandon.
class TCommitAbandon : public QDialog {
public:
    explicit TCommitAbandon(QWidget* parent = nullptr);

    // The deal's control number; empty: only the information text, design
    // values, buttons enabled, no timer.
    void setControl(const QString& control) { control_ = control; }
    void setFeeEstimateOnly(bool on);

    QLabel* lblDeal;
    QLabel* lblInformation;
    QLabel* lblFeeCaption;
    QLineEdit* edPlate;
    QLineEdit* edSticker;
    QMap<QString, QLineEdit*> fees; // by object name: edTitleFee, edLien, ...
    QLabel* lblMVADisc;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    // The fee view's only button; hidden in the commit dialog.
    QPushButton* btnClose;
    QProgressBar* progress;
    // The button timer; tests may shorten its interval.
    QTimer* tmrButtons;
    int ticks() const { return ticks_; }
    // The length of a tick of the dialogs made from now on
    // (TransmitDecisionRules::CommitTickMs unless set; the program's tests
    // shorten it). Negative: the default again.
    static int TickMs();
    static void SetTickMs(int ms);
    // An amount as the fee view shows it: "255.00" as "$255.00".
    static QString dollars(const QString& amount);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tick();
    QString control_;
    bool feeEstimateOnly_ = false;
    int ticks_ = 0;
};
