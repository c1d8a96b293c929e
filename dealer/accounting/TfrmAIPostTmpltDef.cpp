/*
 * Edits the definitions of the posting template elements: a read-only grid picks the element and a
 * set of boxes shows its fields. Input goes into the model as it is made, and leaving a box runs
 * that box's exit rule, after which ShowModel brings back whatever the rule changed. Before the
 * table moves, LeaveRow deals with the old line; afterwards rowChanged loads and shows the new
 * one. boxes_, labels_, the captions and the model's Box values run in parallel and must keep the
 * same order.
 */
#include "dealer/accounting/TfrmAIPostTmpltDef.h"

#include "core/forms/controls/ColumnFit.h"
#include "core/forms/controls/ControlEvents.h"
#include "core/forms/controls/GridCursor.h"
#include "core/forms/controls/SlotGuard.h"
#include "core/forms/validation/TValFormProp.h"
#include "dealer/accounting/ElementGridProxy.h"
#include "dealer/accounting/TdmdAI.h"
#include "platform/UiServices.h"
#include "platform/db/DataSetModel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

using Box = PostTmpltDefModel::Box;

TfrmAIPostTmpltDef::TfrmAIPostTmpltDef(TdmdAI& module, QWidget* parent) : TValForm(parent), model_(module)
{
    setObjectName("frmAIPostTmpltDef");
    setWindowTitle("Define Posting Template Definition");
    ValFormProp1 = new TValFormProp(this);
    ValFormProp1->setObjectName("ValFormProp1");
    ValFormProp1->ValidationJump = false;
    ValFormProp1->Loaded();

    // Opened before buildGrid, which hands the model's table to the grid model.
    model_.Open();

    buildGrid();
    buildBoxes();
    layOut();
    connectGrid();
    connectBoxes();
    connectButtons();
    // Comes last because it uses boxes_ from buildBoxes, labels_ and the Delete button from
    // layOut, and cursor_ from connectGrid.
    ShowModel();
}

void TfrmAIPostTmpltDef::buildGrid()
{
    gridModel_ = std::make_unique<db::DataSetModel>(&model_.table());
    // ElementType has to stay the first column, because the describer below is attached to column
    // 0 by number.
    gridModel_->setColumns({{"ElementType", "Template Use", 18},
                            {"DisplayDescription", "Display Description", 30},
                            {"RecSourceID", "Rec Source", 10},
                            {"RecFieldNo", "Field No", 8},
                            {"StartPos", "Start Pos", 9},
                            {"EndPos", "End Pos", 8},
                            {"DataConversion", "Data Format", 11},
                            {"ConstantText", "Output Value", 20},
                            {"Characteristics", "Characteristics", 20}});
    gridModel_->setReadOnly(true);
    proxy_ = new ElementGridProxy(this);
    proxy_->setSourceModel(gridModel_.get());
    // Template Use shows the use's text (the ElementTypeCalc of the table).
    proxy_->setDescriber(0, [](const QString& code) { return TdmdAI::ElementTypeText(code); });

    dbgPostTmpltDefLines = new QTableView(this);
    dbgPostTmpltDefLines->setObjectName("dbgPostTmpltDefLines");
    dbgPostTmpltDefLines->setModel(proxy_);
    dbgPostTmpltDefLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPostTmpltDefLines->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgPostTmpltDefLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPostTmpltDefLines->verticalHeader()->hide();
    ColumnFit::Keep(dbgPostTmpltDefLines);
    dbgPostTmpltDefLines->setMinimumHeight(220);
}

void TfrmAIPostTmpltDef::buildBoxes()
{
    auto readOnlyBox = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        PaintBox(e, btnFaceColor());
        return e;
    };
    dbeDefCurVer = readOnlyBox("dbeDefCurVer");
    dbeDefHostVer = readOnlyBox("dbeDefHostVer");

    auto combo = [this](const char* name, const QString& hint) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setToolTip(hint);
        return c;
    };
    // width is the greatest number of characters the box accepts, not a size on the screen.
    auto edit = [this](const char* name, const QString& hint, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setToolTip(hint);
        e->setMaxLength(width);
        return e;
    };
    cbDefTmpltUse = combo("cbDefTmpltUse", "Select the template use for the current entry.");
    // The same list, blank entry first, is passed to setCombo by showTexts. As long as the two
    // agree, the items are not rebuilt on each showing.
    cbDefTmpltUse->addItems(QStringList{QString()} + PostTmpltDefModel::TemplateUses());
    dbeDefDisplayDesc =
        edit("dbeDefDisplayDesc", "Enter the Display Description to be displayed on the posting template window.", 30);
    dbcDefRecSrc = combo("dbcDefRecSrc", "Select the QEL record source to be used.");
    dbcDefRecSrc->addItems({QString(), "1", "2"});
    dbeDefFieldNo = edit("dbeDefFieldNo",
                         "Enter the QEL field number to be used in the QEL record source (i.e. 3.13, 5.2)", 5);
    dbcDefStartPos = combo("dbcDefStartPos", QString());
    dbcDefStartPos->addItems(PostTmpltDefModel::StartPositions());
    // Left empty here: the end positions depend on the start position and the data formats on the
    // template use, so showTexts fills both combos.
    dbcDefEndPos = combo("dbcDefEndPos", QString());
    dbcDefDataFormat = combo("dbcDefDataFormat", QString());
    dbeDefOutputValue = edit("dbeDefOutputValue", "Enter the value to be used in the posting entry", 30);
    dbeDefCharacteristics = edit("dbeDefCharacteristics", "Enter the Characteristics of this field", 50);

    // The position in this array is the Box value: dbcDefRecSrc at index 2 must match
    // Box::RecSource. A box put in the wrong place would write its text into another field.
    boxes_ = {cbDefTmpltUse,  dbeDefDisplayDesc, dbcDefRecSrc,      dbeDefFieldNo,        dbcDefStartPos,
              dbcDefEndPos,   dbcDefDataFormat,  dbeDefOutputValue, dbeDefCharacteristics};
}

void TfrmAIPostTmpltDef::layOut()
{
    // In the order of boxes_, since the loop below takes caption, label and box with the same
    // index.
    const char* const captions[] = {"Template Use:",      "Display Description:", "Record Source:",
                                    "Field Number:",      "Starting Position:",   "Ending Position:",
                                    "Data Format:",       "Output Value:",        "Characteristics:"};

    auto* versions = new QHBoxLayout;
    versions->addWidget(new QLabel("Current Version:", this));
    versions->addWidget(dbeDefCurVer);
    versions->addWidget(new QLabel("QEL Host Version:", this));
    versions->addWidget(dbeDefHostVer);
    versions->addStretch();

    auto* form = new QFormLayout;
    for (int b = 0; b < PostTmpltDefModel::BoxCount; ++b) {
        labels_[b] = new QLabel(captions[b], this);
        labels_[b]->setBuddy(boxes_[b]);
        form->addRow(labels_[b], boxes_[b]);
    }

    btnPostTmpltDefAdd = new QPushButton("Add", this);
    btnPostTmpltDefAdd->setObjectName("btnPostTmpltDefAdd");
    btnPostTmpltDefAdd->setToolTip("Create a new Definition");
    btnPostTmpltDefDelete = new QPushButton("Delete", this);
    btnPostTmpltDefDelete->setObjectName("btnPostTmpltDefDelete");
    btnPostTmpltDefDelete->setToolTip("Remove an existing Definition");
    btnPostTmpltDefOk = new QPushButton("&OK", this);
    btnPostTmpltDefOk->setObjectName("btnPostTmpltDefOk");
    // Keeps Enter in a box from clicking one of the buttons, which a QDialog would otherwise make
    // auto-default.
    btnPostTmpltDefOk->setAutoDefault(false);
    btnPostTmpltDefAdd->setAutoDefault(false);
    btnPostTmpltDefDelete->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPostTmpltDefAdd);
    buttons->addWidget(btnPostTmpltDefDelete);
    buttons->addStretch();
    buttons->addWidget(btnPostTmpltDefOk);

    auto* main = new QVBoxLayout(this);
    main->addWidget(dbgPostTmpltDefLines, 1);
    main->addLayout(versions);
    main->addLayout(form);
    main->addLayout(buttons);
    resize(900, 640);
}

void TfrmAIPostTmpltDef::connectGrid()
{
    cursor_ = new GridCursor(dbgPostTmpltDefLines, gridModel_.get(), [this](int row) {
        SlotGuard::run([this, row] {
            // LeaveRow concerns the line being left, so it runs before setCurrentRow makes another
            // one current.
            model_.LeaveRow();
            gridModel_->setCurrentRow(row);
            rowChanged();
        });
    });
    // A click on any heading orders the table by display description; the number of the clicked
    // section is ignored. The current line is left first, because the new index changes the order
    // of the rows.
    connect(dbgPostTmpltDefLines->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int) {
        SlotGuard::run([this] {
            model_.LeaveRow();
            model_.table().setIndexName("DisplayDescriptionIndex");
            rowChanged();
        });
    });
}

void TfrmAIPostTmpltDef::connectBoxes()
{
    for (QComboBox* c : {cbDefTmpltUse, dbcDefRecSrc, dbcDefStartPos, dbcDefEndPos, dbcDefDataFormat}) {
        // Turns the widget into its Box value by its place in boxes_: dbcDefStartPos is found at
        // index 4 and gives Box(4). A widget absent from boxes_ would yield the array's size,
        // which is no valid box.
        const Box b = Box(std::find(boxes_.begin(), boxes_.end(), c) - boxes_.begin());
        // activated is emitted only for a choice by the user, so the selections made by setCombo
        // do not come back through here.
        connect(c, &QComboBox::activated, this, [this, c, b](int) {
            SlotGuard::run([this, c, b] {
                model_.setText(b, c->currentText());
                EnableControls();
            });
        });
    }
    for (QLineEdit* e : {dbeDefDisplayDesc, dbeDefFieldNo, dbeDefOutputValue, dbeDefCharacteristics}) {
        const Box b = Box(std::find(boxes_.begin(), boxes_.end(), e) - boxes_.begin());
        // textEdited, unlike textChanged, is not emitted for setText, so showing the model's texts
        // is not taken for typing.
        connect(e, &QLineEdit::textEdited, this, [this, e, b](const QString& text) {
            SlotGuard::run([this, e, b, text] {
                // On false the model has kept its former text, which is then put back into the
                // box. The states of the controls cannot have changed, so EnableControls is
                // skipped.
                if (!model_.setText(b, text)) {
                    // Typed or pasted: the old text stays and the clerk is told why.
                    const QSignalBlocker block(e);
                    e->setText(model_.text(b));
                    plat::ui().showMessage(PostTmpltDefModel::RefusedCharacters(text), plat::MsgIcon::Warning);
                    return;
                }
                EnableControls();
            });
        });
    }
    for (int b = 0; b < PostTmpltDefModel::BoxCount; ++b)
        ControlEvents::onExit(boxes_[b], [this, b](QWidget*) { exited(Box(b)); });
    ControlEvents::onEnter(dbeDefOutputValue, [this](QWidget*) {
        // Entering the box can already alter the model, so the texts and states are shown again
        // before the user types.
        model_.OutputValueEnter();
        showTexts();
        EnableControls();
    });
    ControlEvents::onEnter(dbcDefDataFormat, [this](QWidget*) {
        // The offered formats are asked for anew on entry, so they fit the values the other boxes
        // hold at that moment.
        setCombo(dbcDefDataFormat, model_.DataFormatEnter(), model_.text(Box::DataFormat));
        EnableControls();
    });
}

void TfrmAIPostTmpltDef::connectButtons()
{
    ControlEvents::onEnter(btnPostTmpltDefAdd, [this](QWidget*) {
        // When the model refuses, the focus goes back to the template use, away from the Add
        // button. The versions are shown again in either case.
        if (!model_.AddEnter()) cbDefTmpltUse->setFocus();
        showVersions();
    });
    connect(btnPostTmpltDefAdd, &QPushButton::clicked, this, [this] {
        SlotGuard::run([this] {
            // Only a successful Add shows the new line; the focus goes to the template use either
            // way.
            if (model_.Add()) ShowModel();
            cbDefTmpltUse->setFocus();
        });
    });
    connect(btnPostTmpltDefDelete, &QPushButton::clicked, this, [this] {
        SlotGuard::run([this] {
            // The focus leaves the button before it is disabled. Qt moves the focus on by itself
            // when the focused widget is disabled, and the box it reached would run its enter
            // handler.
            dbgPostTmpltDefLines->setFocus();
            btnPostTmpltDefDelete->setEnabled(false);
            model_.Delete();
            rowChanged();
        });
    });
    connect(btnPostTmpltDefOk, &QPushButton::clicked, this, [this] {
        SlotGuard::run([this] {
            // accept() leads to done(), which calls Ok() once more after CloseQuery, so Ok() has
            // to tolerate a second call on this path.
            model_.Ok();
            accept();
        });
    });
}

TfrmAIPostTmpltDef::~TfrmAIPostTmpltDef()
{
    // Released here, while the model and the table it points to still exist.
    gridModel_.reset();
}

void TfrmAIPostTmpltDef::showEvent(QShowEvent* event)
{
    TValForm::showEvent(event);
    // Positioning, widening and the initial focus belong to the first showing only; later ones
    // leave line and window as they are.
    if (shown_) return;
    shown_ = true;
    model_.table().first();
    rowChanged();
    // Every column of the elements shows whole, the last one too, without
    // scrolling sideways; the wider window stays over the one it came from.
    ColumnFit::WidenWindow(dbgPostTmpltDefLines);
    // Runs after the widening, because rect() must have its final width. With the parent window's
    // centre at (800, 500) and a form of 900 by 640, rect().center() is (449, 319) and the form
    // moves to (351, 181).
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
    dbgPostTmpltDefLines->setFocus();
}

void TfrmAIPostTmpltDef::done(int result)
{
    // Asked for every way of closing that ends in done(), Cancel as well as OK. On a refusal the
    // form stays open, shows the model again and puts the focus on the template use.
    if (!model_.CloseQuery()) {
        ShowModel();
        cbDefTmpltUse->setFocus();
        return;
    }
    model_.Ok();
    TValForm::done(result);
}

void TfrmAIPostTmpltDef::exited(Box b)
{
    switch (b) {
    case Box::TemplateUse:
        // A refused template use pulls the focus back, so the user cannot go on to the other boxes
        // with it.
        if (!model_.TemplateUseExit()) cbDefTmpltUse->setFocus();
        break;
    case Box::DisplayDesc: model_.DisplayDescExit(); break;
    case Box::RecSource: model_.RecSourceExit(); break;
    case Box::FieldNo: model_.FieldNoExit(); break;
    case Box::StartPos: model_.StartPosExit(); break;
    case Box::EndPos: model_.EndPosExit(); break;
    case Box::DataFormat: model_.DataFormatExit(); break;
    case Box::OutputValue: model_.OutputValueExit(); break;
    case Box::Characteristics: model_.CharacteristicsExit(); break;
    case Box::BoxCount: break;
    }
    // An exit rule may change more than its own field, so the whole form is shown again and not
    // just the box that was left.
    ShowModel();
}

void TfrmAIPostTmpltDef::rowChanged()
{
    // Loads the current line into the model first; ShowModel reads only the model and would
    // otherwise still show the previous line.
    model_.Load();
    ShowModel();
}

void TfrmAIPostTmpltDef::setCombo(QComboBox* c, const QStringList& items, const QString& selected)
{
    const QSignalBlocker block(c);
    QStringList now;
    for (int i = 0; i < c->count(); ++i) now << c->itemText(i);
    // The items are replaced only when the list differs, which spares a rebuild each time the form
    // is shown.
    if (now != items) {
        c->clear();
        c->addItems(items);
    }
    // A text that is not in the list gives -1, which max turns into 0, the first entry. With the
    // items "", "1" and "2", the text "2" selects index 2, while "7" selects the blank one.
    c->setCurrentIndex(std::max<int>(0, int(items.indexOf(selected))));
    if (items.isEmpty()) c->setCurrentIndex(-1);
}

void TfrmAIPostTmpltDef::showTexts()
{
    auto setEdit = [](QLineEdit* e, const QString& t) {
        const QSignalBlocker block(e);
        // Writing an equal text would still move the cursor to the end of the box, so it is
        // skipped.
        if (e->text() != t) e->setText(t);
    };
    setEdit(dbeDefDisplayDesc, model_.text(Box::DisplayDesc));
    setEdit(dbeDefFieldNo, model_.text(Box::FieldNo));
    setEdit(dbeDefOutputValue, model_.text(Box::OutputValue));
    setEdit(dbeDefCharacteristics, model_.text(Box::Characteristics));
    setCombo(cbDefTmpltUse, QStringList{QString()} + PostTmpltDefModel::TemplateUses(), model_.text(Box::TemplateUse));
    setCombo(dbcDefRecSrc, {QString(), "1", "2"}, model_.text(Box::RecSource));
    setCombo(dbcDefStartPos, PostTmpltDefModel::StartPositions(), model_.text(Box::StartPos));
    const QString start = model_.text(Box::StartPos);
    // The choices follow from the start position held by the model, and the current end position
    // is passed along as well.
    setCombo(dbcDefEndPos, PostTmpltDefModel::EndPositions(start, model_.text(Box::EndPos), true).items,
             model_.text(Box::EndPos));
    setCombo(dbcDefDataFormat, PostTmpltDefModel::DataFormats(model_.text(Box::TemplateUse)),
             model_.text(Box::DataFormat));
}

void TfrmAIPostTmpltDef::showVersions()
{
    dbeDefCurVer->setText(model_.Version());
    dbeDefHostVer->setText(model_.HostVersion());
}

void TfrmAIPostTmpltDef::EnableControls()
{
    const auto states = model_.EnableControls();
    for (int b = 0; b < PostTmpltDefModel::BoxCount; ++b) {
        QWidget* w = boxes_[b];
        w->setEnabled(states[b].enabled);
        // Required wins over enabled: a required box is yellow, one merely enabled has the window
        // colour, any other the button face.
        PaintBox(w, states[b].required ? QColor(Qt::yellow) : states[b].enabled ? windowColor() : btnFaceColor());
        QFont f = labels_[b]->font();
        f.setBold(states[b].required);
        labels_[b]->setFont(f);
    }
    // Protected elements cannot be deleted. This also enables the button again after the Delete
    // handler has switched it off, once an unprotected line is loaded.
    btnPostTmpltDefDelete->setEnabled(!model_.IsProtected());
}

void TfrmAIPostTmpltDef::ShowModel()
{
    showTexts();
    EnableControls();
    showVersions();
    // cursor_ comes from connectGrid, so this method must not run before the grid is connected.
    cursor_->Show();
}
