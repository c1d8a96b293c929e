#pragma once

#include "dealer/options/AcctOptionsModel.h"

#include <QList>
#include <QWidget>
#include <functional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the ADP and R&R accounting pages share: the settings row's boxes bound
// by field name (each change posted when its box is left), the code lists,
// the "Define Posting Templates" group, Send and Recover through the transfer
// window, and the rules of leaving the page. The rules are AcctOptionsModel's;
// this class only binds them to controls.
class TfraAcctOptions : public QWidget {
    Q_OBJECT
public:
    ~TfraAcctOptions() override;

    AcctOptionsModel& Model() { return model_; }
    // Loads the controls from the row (after entry, a recovery).
    void LoadControls();
    // Leaving the page (tab change, dialog closed).
    void FrameExit();

    QGroupBox* gbInfo = nullptr;
    QGroupBox* gbTemplates = nullptr;
    QRadioButton* rbPostingTemplateDefinitions = nullptr;
    QRadioButton* rbPostingTemplate = nullptr;
    QPushButton* btnDefinePostingTemplate = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnRecover = nullptr;

    // The link the transfer window uses (tests); unset: the host library.
    static std::function<void(quint8 action)>& TransferRunner();

protected:
    TfraAcctOptions(TdmdAI& module, TdmdAI::Tbl system, const QString& infoCaption, QWidget* parent);

    // A data box of `field` at (row, column pair) of the information group.
    QLineEdit* addEdit(const char* name, const QString& caption, const QString& field, int row, int col,
                       int maxLength = 0, bool upper = false, bool password = false, bool enabled = true);
    // A drop-down list storing the code of its item in `field`.
    QComboBox* addCodeList(const char* name, const QString& caption, const QString& field, const QStringList& items,
                           const QString& letters, bool wholeItem, int row, int col);
    // Before the posting template editor opens (R&R: the CDJ clean-up).
    virtual void beforeTemplateEditor() {}
    // A box was left: the model has the new text (ADP: login name suffix).
    virtual QString onEditLeft(const QString& field, const QString& text) { (void)field; return text; }
    void finishLayout();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    QGridLayout* infoGrid_ = nullptr;

private:
    struct EditBinding {
        QLineEdit* edit;
        QString field;
    };
    struct ListBinding {
        QComboBox* combo;
        QString field;
        QString letters;
        bool whole;
    };
    void editLeft(const EditBinding& b);
    void listChosen(const ListBinding& b, int index);
    void updateClicked();
    void sendClicked();
    void recoverClicked();
    void runTransfer(quint8 action, bool sendAll);
    void postPending();

    TdmdAI& module_;
    AcctOptionsModel model_;
    QList<EditBinding> edits_;
    QList<ListBinding> lists_;
    bool loading_ = false;
    bool entered_ = false;
};
