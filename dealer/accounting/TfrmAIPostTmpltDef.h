#pragma once

#include "core/forms/validation/TValForm.h"
#include "dealer/accounting/PostTmpltDefModel.h"

#include <QPointer>
#include <array>
#include <memory>

class ElementGridProxy;
class GridCursor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TValFormProp;
class TdmdAI;
namespace db {
class DataSetModel;
}

// "Define Posting Template Definition": the list of posting template
// elements and the boxes of the current one. The rules are PostTmpltDefModel's;
// the form shows its boxes and states and passes on the clerk's moves.
// Shown modally by the accounting option pages.
class TfrmAIPostTmpltDef : public TValForm {
    Q_OBJECT
public:
    explicit TfrmAIPostTmpltDef(TdmdAI& module, QWidget* parent = nullptr);
    ~TfrmAIPostTmpltDef() override;

    PostTmpltDefModel& model() { return model_; }
    QWidget* box(PostTmpltDefModel::Box b) const { return boxes_[b]; }
    QLabel* label(PostTmpltDefModel::Box b) const { return labels_[b]; }

    TValFormProp* ValFormProp1 = nullptr;
    QTableView* dbgPostTmpltDefLines = nullptr;
    QLineEdit* dbeDefCurVer = nullptr;
    QLineEdit* dbeDefHostVer = nullptr;
    QComboBox* cbDefTmpltUse = nullptr;
    QLineEdit* dbeDefDisplayDesc = nullptr;
    QComboBox* dbcDefRecSrc = nullptr;
    QLineEdit* dbeDefFieldNo = nullptr;
    QComboBox* dbcDefStartPos = nullptr;
    QComboBox* dbcDefEndPos = nullptr;
    QComboBox* dbcDefDataFormat = nullptr;
    QLineEdit* dbeDefOutputValue = nullptr;
    QLineEdit* dbeDefCharacteristics = nullptr;
    QPushButton* btnPostTmpltDefAdd = nullptr;
    QPushButton* btnPostTmpltDefDelete = nullptr;
    QPushButton* btnPostTmpltDefOk = nullptr;

    // Shows the model's texts, lists and states in the boxes.
    void ShowModel();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // The element list over the model's table.
    void buildGrid();
    // The version boxes and the element's boxes.
    void buildBoxes();
    // The list, the versions, the captioned boxes and the buttons.
    void layOut();
    // The list's highlight and the element cursor move together; the boxes
    // follow.
    void connectGrid();
    // Changes: the box's text into the model, then enabling and marking.
    void connectBoxes();
    void connectButtons();
    void EnableControls();
    void showTexts();
    void showVersions();
    void rowChanged();
    void setCombo(QComboBox* c, const QStringList& items, const QString& selected);
    void exited(PostTmpltDefModel::Box b);

    PostTmpltDefModel model_;
    std::unique_ptr<db::DataSetModel> gridModel_;
    ElementGridProxy* proxy_ = nullptr;
    GridCursor* cursor_ = nullptr;
    std::array<QWidget*, PostTmpltDefModel::BoxCount> boxes_{};
    std::array<QLabel*, PostTmpltDefModel::BoxCount> labels_{};
    bool shown_ = false;
};
