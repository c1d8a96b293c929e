/*
 * Builds the station page and keeps its groups locked until the password prompt returns a user.
 * Load opens the station list, remembers the stored types and locks the page; ShowStoredTypes then
 * checks the matching radio buttons. ApplyStationTypeRule derives what is enabled from the chosen
 * station type and from whether the type group is unlocked, so it runs after each change of
 * either. Grid edits pass through a data set model into the StationList table and are posted row
 * by row. Collect gives the chosen types to the options model, and StoreStations finishes the
 * list.
 */
#include "shell/admin/options/TfraStationOptions.h"

#include "core/MainWindowServices.h"
#include "core/config/OptionsRegistry.h"
#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "inventory/stock/TInvDM.h"
#include "platform/UiServices.h"
#include "platform/db/DataSetModel.h"
#include "shell/admin/options/OptionsModel.h"
#include "shell/admin/options/OptionsPageParts.h"
#include "shell/admin/options/StationList.h"
#include "shell/admin/options/SupportPassword.h"
#include "shell/admin/options/TfOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Station grid cells take upper-case text of the field's width.
class UpperCaseDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The first column, the name, takes 35 characters; the security code and terminal ID take 8
    // each.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(index.column() == 0 ? 35 : 8);
        // textEdited reports only the user's typing, so the setText below does not trigger it
        // again. setText moves the cursor to the end, hence the saved position: typing b between A
        // and C gives ABC with the cursor still at 2, before the C.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            const int pos = edit->cursorPosition();
            edit->setText(t.toUpper());
            edit->setCursorPosition(pos);
        });
        return edit;
    }
};

// The option text of a captionless (in-code) choice.
const char* const kTypeCaptions[5] = {"&Single Station", "&F&&I Wireless Station",
                                      "&Central Title Clerk Wireless Station", "&Remote Title Clerk Wireless Station",
                                      "C&ounter Service Station"};
const char* const kTypeNames[5] = {"rbSingleStation", "rbFnI", "rbCentralTC", "rbRemoteTC", "rbCounterService"};

} // namespace

TfraStationOptions::TfraStationOptions(OptionsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* grid = new QGridLayout(this);
    btnPassword = new QPushButton(QStringLiteral("&Password"), this);
    btnPassword->setObjectName(QStringLiteral("btnPassword"));
    connect(btnPassword, &QPushButton::clicked, this, &TfraStationOptions::PasswordClick);
    grid->addWidget(btnPassword, 0, 0, Qt::AlignLeft);
    grid->addWidget(buildRegProc(), 1, 0);
    grid->addWidget(buildTypes(), 1, 1);

    auto* side = new QVBoxLayout;
    chkbxFWWS = options_page::check("chkbxFWWS", QStringLiteral("RSS USE ONLY"), this);
    chkbxEnCorr = options_page::check("chkbxEnCorr", QStringLiteral("Enable Correction "), this);
    // Both switches go into the model at the click, so Collect leaves them out. clicked is not
    // emitted by setChecked, so Load does not write the values back.
    connect(chkbxFWWS, &QCheckBox::clicked, this, [this](bool on) { model_.SetValue(QStringLiteral("chkbxFWWS"), on); });
    connect(chkbxEnCorr, &QCheckBox::clicked, this, [this](bool on) { model_.SetValue(QStringLiteral("chkbxEnCorr"), on); });
    btnFilters = new QPushButton(QStringLiteral("&Filters"), this);
    btnFilters->setObjectName(QStringLiteral("btnFilters"));
    btnFilters->setToolTip(QStringLiteral("Click button to enter Remote Title Clerk filters"));
    btnFilters->setVisible(bool(OptionsRegistry().filters));
    connect(btnFilters, &QPushButton::clicked, this, [this] {
        // Looked up again at the click, because the button's visibility was settled once, when the
        // page was built.
        if (const auto& filters = OptionsRegistry().filters) filters(window());
    });
    side->addWidget(chkbxFWWS);
    side->addWidget(chkbxEnCorr);
    side->addWidget(btnFilters);
    side->addStretch();
    grid->addLayout(side, 1, 2);
    grid->addWidget(buildStations(), 2, 0, 1, 3);
}

// The model has no parent and points into the table owned by stations_. It is taken off the grid
// and deleted here, while that table still exists: members are destroyed after this body, and the
// grid, a child widget, later still.
TfraStationOptions::~TfraStationOptions() {
    if (DisplayGrid) DisplayGrid->setModel(nullptr);
    delete stationModel_;
    stationModel_ = nullptr;
}

QGroupBox* TfraStationOptions::buildRegProc() {
    RegProcGroup = new QGroupBox(QStringLiteral(" Registration Processing Type "), this);
    RegProcGroup->setObjectName(QStringLiteral("RegProcGroup"));
    auto* rl = new QVBoxLayout(RegProcGroup);
    regProcButtons = new QButtonGroup(this);
    const char* const procs[] = {"O&ne Step", "T&wo Step", "S&elect on Registration Entry"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QLatin1String(procs[i]), RegProcGroup);
        // The id is the stored processing type: 0 one step, 1 two step, 2 chosen at registration
        // entry. ApplyStationTypeRule relies on 1 being two step.
        regProcButtons->addButton(r, i);
        rl->addWidget(r);
    }
    return RegProcGroup;
}

QGroupBox* TfraStationOptions::buildTypes() {
    TypeGroup = new QGroupBox(QStringLiteral(" Station Type Selection "), this);
    TypeGroup->setObjectName(QStringLiteral("TypeGroup"));
    auto* tl = new QVBoxLayout(TypeGroup);
    typeButtons = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        typeRadios[i] = new QRadioButton(QLatin1String(kTypeCaptions[i]), TypeGroup);
        typeRadios[i]->setObjectName(QLatin1String(kTypeNames[i]));
        typeButtons->addButton(typeRadios[i], i);
        tl->addWidget(typeRadios[i]);
    }
    // idClicked comes only from a user's click; code that checks a button itself has to call the
    // rule, as ShowStoredTypes does.
    connect(typeButtons, &QButtonGroup::idClicked, this, [this] { ApplyStationTypeRule(); });
    return TypeGroup;
}

QGroupBox* TfraStationOptions::buildStations() {
    gbStations = new QGroupBox(QStringLiteral(" Define Stations "), this);
    gbStations->setObjectName(QStringLiteral("gbStations"));
    auto* sl = new QGridLayout(gbStations);
    DisplayGrid = new QTableView(gbStations);
    DisplayGrid->setObjectName(QStringLiteral("DisplayGrid"));
    DisplayGrid->setItemDelegate(new UpperCaseDelegate(DisplayGrid));
    DisplayGrid->horizontalHeader()->setStretchLastSection(true);
    sl->addWidget(DisplayGrid, 0, 0, 3, 1);
    AddButton = new QPushButton(QStringLiteral("&Add"), gbStations);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    DeleteButton = new QPushButton(QStringLiteral("&Delete"), gbStations);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    sl->addWidget(AddButton, 0, 1);
    sl->addWidget(DeleteButton, 1, 1);
    connect(AddButton, &QPushButton::clicked, this, [this] {
        if (!stations_ || !stationModel_) return;
        // An edit still pending on another row has to be settled first; if that fails, no row is
        // added.
        if (!stations_->PostOrCancel()) return;
        stationModel_->insertRows(stationModel_->rowCount(), 1);
        // The row count is read again after the insert: with three rows, the new one goes in at 3
        // and the count of 4 gives row 3 here.
        const QModelIndex cell = stationModel_->index(stationModel_->rowCount() - 1, 0);
        DisplayGrid->setCurrentIndex(cell);
        DisplayGrid->setFocus();
        DisplayGrid->edit(cell);
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        if (!stations_ || !stationModel_) return;
        const QModelIndexList selected = DisplayGrid->selectionModel()->selectedRows();
        // selectedRows lists only rows selected across their full width, so with a single cell
        // picked the current cell decides the row.
        const int row = selected.isEmpty() ? DisplayGrid->currentIndex().row() : selected.first().row();
        // DeleteCurrent takes no row number, so the model is moved to the chosen row beforehand.
        if (row >= 0) stationModel_->setCurrentRow(row);
        stations_->DeleteCurrent();
    });
    return gbStations;
}

void TfraStationOptions::Load() {
    for (QCheckBox* box : {chkbxFWWS, chkbxEnCorr}) box->setChecked(model_.Value(box->objectName()).toBool());
    openStations();
    // Only remembered here; ShowStoredTypes puts both types on the radio buttons.
    storedStationType_ = Settings->StationType();
    storedRegProc_ = Settings->RegProcType_New();
    // Locked until the support password is given.
    for (QWidget* w : std::initializer_list<QWidget*>{TypeGroup, RegProcGroup, gbStations, AddButton, DeleteButton,
                                                      chkbxFWWS, chkbxEnCorr})
        w->setEnabled(false);
}

// Holds only while the page sits directly in a stacked widget that is showing it; with another
// kind of parent the answer is false.
bool TfraStationOptions::isCurrentPage() const {
    const auto* pages = qobject_cast<const QStackedWidget*>(parentWidget());
    return pages && pages->currentWidget() == this;
}

void TfraStationOptions::openStations() {
    QString pcId;
    try {
        // A missing InvDM or a failed lookup is tolerated: the list is then created with an empty
        // id.
        pcId = InvDM ? InvDM->HostPcId() : QString();
    } catch (const std::exception&) {
    }
    stations_ = std::make_unique<StationList>(pcId);
    // Lets the list ask at any moment whether this page is showing and its station group is
    // unlocked.
    stations_->rowChecksActive = [this] { return isCurrentPage() && gbStations->isEnabled(); };
    try {
        // When the list does not open, no model is created, which is why the Add, Delete and row
        // handlers test stationModel_ first.
        if (!stations_->Open()) return;
        stationModel_ = new db::DataSetModel(&stations_->Table());
        stationModel_->setColumns({{QStringLiteral("Name"), QStringLiteral("Name")},
                                   {QStringLiteral("IvSecurityCode"), QStringLiteral("Security Code")},
                                   {QStringLiteral("IvTerminalId"), QStringLiteral("Terminal ID")}});
        // A station row is checked and posted once the clerk leaves it,
        // not after every cell.
        stationModel_->setPostPerRow(true);
        DisplayGrid->setModel(stationModel_);
        // Connected after setModel, because a view gets a new selection model with each model it
        // is given; an earlier connection would listen to the old one.
        connect(DisplayGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current, const QModelIndex& previous) { stationRowLeft(current, previous); });
        connect(stationModel_, &db::DataSetModel::rowPostFailed, this, [](int, const QString& message) {
            if (!message.isEmpty()) plat::ui().showMessage(message, plat::MsgIcon::Warning);
        });
        stations_->ApplyFirstRowRule();
    } catch (const std::exception& e) {
        // Logged rather than passed on, so a station list that cannot be opened does not stop the
        // rest of the page.
        MainWindow().LogError(QStringLiteral("Options: station list not opened: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TfraStationOptions::Collect() {
    // checkedId is -1 when no button is checked; the model then keeps the value it has.
    if (typeButtons->checkedId() >= 0) model_.SetValue(QStringLiteral("TypeGroup"), typeButtons->checkedId());
    if (regProcButtons->checkedId() >= 0) model_.SetValue(QStringLiteral("RegProcGroup"), regProcButtons->checkedId());
}

void TfraStationOptions::ShowStoredTypes() {
    // An id without a button, such as 7, yields null and leaves the choice as it is.
    if (QAbstractButton* r = typeButtons->button(storedStationType_)) r->setChecked(true);
    ApplyStationTypeRule();
    if (QAbstractButton* r = regProcButtons->button(storedRegProc_)) r->setChecked(true);
}

void TfraStationOptions::PostOrCancel() {
    if (stations_) stations_->PostOrCancel();
}

void TfraStationOptions::StoreStations() {
    if (!stations_) return;
    stations_->ApplyFirstRowRule();
    stations_->PostOrCancel();
}

// Posts the edited row once the grid's current row moves off it. With row 2 being edited, a move
// to another column of row 2 does nothing, while a move to row 4 submits row 2 and, if it is
// accepted, makes row 4 the model's current row.
void TfraStationOptions::stationRowLeft(const QModelIndex& current, const QModelIndex& previous) {
    if (!stationModel_ || returningToRow_ || !current.isValid()) return;
    const int editing = stationModel_->editingRow();
    if (editing < 0 || current.row() == editing) return;
    if (stationModel_->submitRow()) {
        stationModel_->setCurrentRow(current.row());
        return;
    }
    // The row was refused: the clerk goes back to it to correct it.
    returningToRow_ = true;
    const int column = previous.isValid() ? previous.column() : 0;
    // Queued because the grid is still in the middle of its own row change. Going back is a row
    // change too, so returningToRow_ stays set until it is done and keeps this handler from
    // answering it. The row count is checked at that later time, since rows may have gone
    // meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, editing, column] {
            if (stationModel_ && editing < stationModel_->rowCount())
                DisplayGrid->setCurrentIndex(stationModel_->index(editing, column));
            returningToRow_ = false;
        },
        Qt::QueuedConnection);
}

void TfraStationOptions::ApplyStationTypeRule() {
    // The type group's own state serves as the page's lock: while it is disabled, the rule keeps
    // the processing and station groups disabled too.
    const bool typeEnabled = TypeGroup->isEnabled();
    // The F and I options belong to the station type chosen now, not to the stored one.
    emit fnIStationChosen(typeRadios[1]->isChecked());
    if (typeRadios[1]->isChecked()) {
        RegProcGroup->setEnabled(false);
        if (QAbstractButton* two = regProcButtons->button(1)) two->setChecked(true);
    } else {
        RegProcGroup->setEnabled(typeEnabled);
        btnFilters->setEnabled(typeRadios[3]->isChecked());
    }
    gbStations->setEnabled(typeEnabled);
    DisplayGrid->setEnabled(typeEnabled);
    // Stations are added and deleted only for the central title clerk type. Both buttons sit
    // inside gbStations, so enabling them has no effect while that group is disabled.
    AddButton->setEnabled(typeRadios[2]->isChecked());
    DeleteButton->setEnabled(typeRadios[2]->isChecked());
}

// Unlocks the page for the user the prompt returns; with no user, nothing changes. The type group
// must be enabled before ApplyStationTypeRule runs, since the rule reads it as the lock.
void TfraStationOptions::PasswordClick() {
    const std::optional<QString> user = TfOptions::PasswordPromptHook()(0, window());
    if (!user) return;
    TypeGroup->setEnabled(true);
    for (int i = 0; i < 4; ++i) typeRadios[i]->setEnabled(true);
    // Counter service is offered only to a title service company; with no active company it stays
    // disabled.
    typeRadios[4]->setEnabled(ActiveCompany && ActiveCompany->CompType == ctTitleService);
    ApplyStationTypeRule();
    btnPassword->setEnabled(false);
    // Other users unlock the station settings but not these two switches. Letter case in the user
    // id does not matter.
    const bool support = user->compare(SupportPassword::SupportUserId(), Qt::CaseInsensitive) == 0;
    chkbxFWWS->setEnabled(support);
    chkbxEnCorr->setEnabled(support);
    // Sent last, when the page's own boxes are already in their new state.
    emit unlocked(support);
}
