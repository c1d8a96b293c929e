#pragma once

#include "core/forms/validation/TValForm.h"
#include "dealer/accounting/PostTmpltModel.h"

#include <QHash>
#include <memory>

class ElementGridProxy;
class GridCursor;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class TMapComboBox;
class TdmdAI;
namespace db {
class DataSetModel;
}

// The posting template editor of one accounting system: the header boxes,
// the detail lines in a grid with the current line's boxes, and the
// additional amounts. Every box is made from the system's binding table
// (PostTmpltModel::Bindings) and named "mcb" + its field; the rules are the
// model's. Shown modally by the accounting option pages after the support
// password. TfrmRrAIPostTmplt and TfrmAdpAIPostTmplt are its two systems.
class TfrmAIPostTmplt : public TValForm {
    Q_OBJECT
public:
    ~TfrmAIPostTmplt() override;

    PostTmpltModel& model() { return model_; }
    TMapComboBox* combo(const QString& field) const { return combos_.value(field); }
    QLabel* label(const QString& field) const { return labels_.value(field); }

    QGroupBox* gbPostTmpltHeader = nullptr;
    QGroupBox* gbPostTmpltDetail = nullptr;
    QGroupBox* gbPostTmpltAddDetailAmts = nullptr;
    QListWidget* ckbAmount1 = nullptr;
    QTableView* dbgPostTmpltDetLines = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOK = nullptr;

    // Shows the model's values and states in the boxes.
    void ShowModel();

protected:
    TfrmAIPostTmplt(TdmdAI& module, PostTmpltModel::System system, const QString& caption,
                    const QString& addName, const QString& deleteName, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // The detail lines over the model's detail table (ADP shows two more
    // columns).
    void buildGrid(bool adp);
    // The header, detail and additional-amount groups with a captioned box
    // per binding of the model.
    void buildGroups();
    // The box of one binding: the amount list or a code combo box.
    QWidget* makeBox(const PostTmpltModel::Binding& b, QGroupBox* group);
    void layOut(const QString& addName, const QString& deleteName);
    void connectControls();
    void EnableFormControls();
    void loadGroups();
    void fillAmounts();
    QList<PostTmpltModel::AmountItem> ticks() const;
    void refreshGrid();

    PostTmpltModel model_;
    std::unique_ptr<db::DataSetModel> gridModel_;
    ElementGridProxy* proxy_ = nullptr;
    GridCursor* cursor_ = nullptr;
    QHash<QString, TMapComboBox*> combos_;
    QHash<QString, QLabel*> labels_;
    bool showing_ = false;
    bool shown_ = false;
};
