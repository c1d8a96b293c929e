#pragma once

#include "core/forms/windows/THoverValForm.h"
#include "host/workflow/inquiry/InquiryRules.h"

#include <QStyledItemDelegate>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolBar;
class TMapComboBox;

// Draws the items of the control-number box: a check mark before a ready
// ("M") item, the text 18 pixels from the left.
class TInqControlDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static constexpr int TextOffset = 18;
    // The item role holding the mark letter ("M" or empty).
    static constexpr int MarkRole = Qt::UserRole + 1;
};

// "Inquiry Data Entry": one pending inquiry of Inquiry.db at a time, chosen
// from the control-number box; complete inquiries are marked ready and sent
// with Transmit; the answers are printed or previewed. Child kind 4 of the
// main window; at most one exists.
class TInqEntryForm : public THoverValForm {
    Q_OBJECT
public:
    explicit TInqEntryForm(QWidget* parent = nullptr);
    ~TInqEntryForm() override;

    // The open window, or nullptr.
    static TInqEntryForm* Instance();

    void NewBtnClick();
    void TransmitBtnClick();
    void RemoveBtnClick();
    void DeleteBtnClick();

    // The enabling rules and the verdict (after every field change).
    void UpdateControls();
    // Loads the inquiry `reference` into the fields (without saving).
    void LoadInquiry(const QString& reference);
    // Saves the fields into the shown inquiry's row.
    void SaveInquiry();
    // The references of the box with their marks, in order.
    QList<QPair<QString, QChar>> Items() const;
    // Adds (or replaces) the box's items.
    void SetItems(const QMap<QString, QChar>& items);
    int ReadyCount() const;
    QString ShownReference() const { return shown_; }
    // The NMVTIS report for the VIN on screen.
    void RunNmvtis();

    QToolBar* ToolBar = nullptr;
    QAction* NewBtn = nullptr;
    QAction* TransmitBtn = nullptr;
    QAction* RemoveBtn = nullptr;
    QAction* DeleteBtn = nullptr;
    QAction* ExitBtn = nullptr;
    QLabel* RecordStatusLabel = nullptr;
    QComboBox* cbControl = nullptr;
    QLabel* ReadyToGoLabel = nullptr;
    QRadioButton* PrintBtn = nullptr;
    QRadioButton* DisplayBtn = nullptr;
    QLineEdit* edPlate = nullptr;
    TMapComboBox* mcbPlateType = nullptr;
    QLineEdit* edVIN = nullptr;
    QCheckBox* chkRunNMVTISEnq = nullptr;
    QCheckBox* chkForceRpt = nullptr;
    QLineEdit* edTitle = nullptr;
    QLineEdit* edSoundex = nullptr;
    TMapComboBox* mcbTransferToRegistration = nullptr;
    QLineEdit* edRegistrationControlNbr = nullptr;
    QListWidget* MessagesListBox = nullptr;

    // The inquiries the inquiry list handed over on the clerk's command
    // (Open, New, Transmit) taken now, in place of the box's items: the
    // shown inquiry saved first, the first one handed over shown. Nothing
    // happens when no hand-over waits.
    void TakeHandOver();

    // An activation takes a hand-over that waits (the window's first
    // showing); a plain switch of windows keeps the box as it is.
    void Activated() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void controlChanged(int index);
    void selectFromWindow(int index);
    InqEntryFields readFields() const;
    void writeFields(const InqEntryFields& fields, const InqEntryEnabling& enabling);
    void setMark(int index, QChar mark);
    void updateReadyCount();
    void updatePosition();
    void focusFirstKey();
    void afterListChange();
    void setToolBarEnabled(bool on);
    db::Table& table() const;

    QString shown_;
    QChar shownMark_;
    bool rulesOn_ = false;
    bool selfChange_ = false;
    bool transmitting_ = false;
    bool firstActivation_ = true;
    bool verdict_ = false;
    bool verdictKnown_ = false;
};

// Registers the window as the main window's child kind 4; the uninstall
// removes it.
void InstallInquiryEntry();
void UninstallInquiryEntry();
