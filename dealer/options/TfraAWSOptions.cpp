/*
 * Builds the web-suite options page over the settings row and the groups table, which stay open
 * for the life of the page. Each settings box writes its own field when it is left and then all
 * four are reloaded from the row, so the page shows what is stored. The groups grid works through
 * a table model that posts row by row. Saving and destruction both go through PostPending, which
 * collects text still sitting in a focused editor. The product values stay masked until a password
 * is given.
 */
#include "dealer/options/TfraAWSOptions.h"

#include "core/MainWindowServices.h"
#include "dealer/options/AcctOptionsModel.h"
#include "platform/UiServices.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Error.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order must match the list of boxes in actPasswordExecute, which pairs the two by position.
const QStringList& productFields()
{
    static const QStringList f{"ProductName", "ProductServerName", "ProductServerPassword", "PortNumber"};
    return f;
}

} // namespace

TfraAWSOptions::TfraAWSOptions(TdmdAWS& module, QWidget* parent) : QWidget(parent), aws_(module)
{
    setObjectName(QStringLiteral("fraAWSOptions"));
    auto* layout = new QVBoxLayout(this);
    gbAdpWebSuiteInterface = new QGroupBox(QStringLiteral("ADP Web Suite Interface Information"), this);
    auto* g = new QGridLayout(gbAdpWebSuiteInterface);
    // Makes one labelled box. A maxLength of 0 keeps the line edit's own limit, as the product
    // boxes do.
    const auto box = [&](const char* name, const QString& caption, const QString& hint, int row, int col,
                         int maxLength, bool enabled) {
        auto* e = new QLineEdit(gbAdpWebSuiteInterface);
        e->setObjectName(QLatin1String(name));
        e->setToolTip(hint);
        if (maxLength > 0) e->setMaxLength(maxLength);
        e->setEnabled(enabled);
        auto* l = new QLabel(caption, gbAdpWebSuiteInterface);
        l->setBuddy(e);
        // Each logical column takes two grid columns, label then box: col 0 uses 0 and 1, col 1
        // uses 2 and 3.
        g->addWidget(l, row, col * 2);
        g->addWidget(e, row, col * 2 + 1);
        return e;
    };
    dbedADPLogin = box("dbedADPLogin", QStringLiteral("Login Name:"),
                       QStringLiteral("Enter the ADP Web Suite DMS login name"), 0, 0, 35, true);
    // The 15 limits the typed text only; the table column is wider because it holds the sealed
    // form.
    dbedADPPassword = box("dbedADPPassword", QStringLiteral("Login Password:"),
                          QStringLiteral("Enter the ADP Web Suite DMS login password"), 1, 0, 15, true);
    dbedADPPassword->setEchoMode(QLineEdit::Password);
    dbedHostDmsIpAddress = box("dbedHostDmsIpAddress", QStringLiteral("Host DMS IP Address:"),
                               QStringLiteral("Enter the Host DMS IP Address"), 2, 0, 35, true);
    dbedTimeOut = box("dbedTimeOut", QStringLiteral("Time Out (seconds):"),
                      QStringLiteral("Enter the number of seconds to wait for a response while retrieving an ADP "
                                     "deal."),
                      3, 0, 4, true);
    dbedTimeOut->setInputMask(QString());
    edProductName = box("edProductName", QStringLiteral("Product Name:"),
                        QStringLiteral("Enter the ADP Web Suite product name."), 0, 1, 0, false);
    edProductServerName = box("edProductServerName", QStringLiteral("Product Server Name:"),
                              QStringLiteral("Enter the ADP Web Suite product server name."), 1, 1, 0, false);
    edProductServerPassword = box("edProductServerPassword", QStringLiteral("Product Server Password:"),
                                  QStringLiteral("Enter the ADP Web Suite product server password."), 2, 1, 0,
                                  false);
    edPortNumber = box("edPortNumber", QStringLiteral("Port Number:"),
                       QStringLiteral("Enter the ADP Web Suite port number."), 3, 1, 0, false);
    for (QLineEdit* e : {edProductName, edProductServerName, edProductServerPassword, edPortNumber}) {
        e->setFocusPolicy(Qt::NoFocus);
        e->setText(AcctOptionsModel::MaskText(false));
    }
    for (QLineEdit* e : {dbedADPLogin, dbedHostDmsIpAddress})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText does not emit textEdited, so this does not call itself again. It does move
            // the cursor to the end, hence the saved position, which keeps typing in the middle of
            // a text possible.
            if (t == t.toUpper()) return;
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    const QList<std::pair<QLineEdit*, QString>> bound{{dbedADPLogin, "LoginName"},
                                                      {dbedADPPassword, "LoginPassword"},
                                                      {dbedHostDmsIpAddress, "HostDmsIpAddress"},
                                                      {dbedTimeOut, "TimeOut"}};
    // The init-captures copy the pair's parts, since C++17 lambdas cannot capture structured
    // bindings by name.
    for (const auto& [e, field] : bound)
        connect(e, &QLineEdit::editingFinished, this, [this, e = e, field = field] { boxLeft(e, field); });
    layout->addWidget(gbAdpWebSuiteInterface);

    gbAdpWebSuiteGroups = new QGroupBox(QStringLiteral(" Define ADP Web Suite Groups"), this);
    auto* gl = new QGridLayout(gbAdpWebSuiteGroups);
    AdpGroupsDisplayGrid = new QTableView(gbAdpWebSuiteGroups);
    AdpGroupsDisplayGrid->setObjectName(QStringLiteral("AdpGroupsDisplayGrid"));
    AdpGroupsDisplayGrid->setToolTip(QStringLiteral("Edit ADP Web Suite groups to access for importing of deals"));
    AdpGroupsDisplayGrid->horizontalHeader()->setStretchLastSection(true);
    AdpGroupsAddButton = new QPushButton(QStringLiteral("&Add"), gbAdpWebSuiteGroups);
    AdpGroupsAddButton->setToolTip(QStringLiteral("Add a new group name to the list"));
    AdpGroupsDeleteButton = new QPushButton(QStringLiteral("&Delete"), gbAdpWebSuiteGroups);
    AdpGroupsDeleteButton->setToolTip(QStringLiteral("Remove a group name from the list"));
    gl->addWidget(AdpGroupsDisplayGrid, 0, 0, 3, 1);
    gl->addWidget(AdpGroupsAddButton, 0, 1);
    gl->addWidget(AdpGroupsDeleteButton, 1, 1);
    layout->addWidget(gbAdpWebSuiteGroups);
    connect(AdpGroupsAddButton, &QPushButton::clicked, this, &TfraAWSOptions::AdpGroupsAddButtonClick);
    connect(AdpGroupsDeleteButton, &QPushButton::clicked, this, &TfraAWSOptions::AdpGroupsDeleteButtonClick);

    actPassword = new QAction(this);
    actPassword->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    // The shortcut works only while the focus is within this page. The action has no menu or
    // button, so addAction is what makes the shortcut live.
    actPassword->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(actPassword);
    connect(actPassword, &QAction::triggered, this, &TfraAWSOptions::actPasswordExecute);

    // Must come before the model is made: tblAdpGroups dereferences a pointer that is set only by
    // opening.
    aws_.OpenWebSuiteTables();
    groupsModel_ = new db::DataSetModel(&aws_.tblAdpGroups(), this);
    groupsModel_->setColumns({{QStringLiteral("GroupName"), QStringLiteral("Group Name")}});
    groupsModel_->setPostPerRow(true);
    AdpGroupsDisplayGrid->setModel(groupsModel_);
    // Connected after setModel, because the view gets its selection model there. Moving in the
    // grid moves the table's current record too, except onto the row already being edited.
    connect(AdpGroupsDisplayGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != groupsModel_->editingRow())
                    groupsModel_->setCurrentRow(current.row());
            });
    connect(groupsModel_, &db::DataSetModel::rowPostFailed, this, [](int, const QString& message) {
        // A failure without a message is passed over quietly.
        if (!message.isEmpty()) plat::ui().showMessage(message, plat::MsgIcon::Error);
    });
    load();
}

TfraAWSOptions::~TfraAWSOptions()
{
    try {
        PostPending();
    } catch (...) {
    }
    // The boxes are destroyed after this body has run. Cutting their signals keeps a late
    // editingFinished from reaching boxLeft when the tables are already closed.
    for (QLineEdit* e : {dbedADPLogin, dbedADPPassword, dbedHostDmsIpAddress, dbedTimeOut})
        QObject::disconnect(e, nullptr, this, nullptr);
    if (AdpGroupsDisplayGrid) AdpGroupsDisplayGrid->setModel(nullptr);
    // The model points at the groups table, which CloseWebSuiteTables destroys, so the view lets
    // go of the model and the model goes before the table does.
    delete groupsModel_;
    groupsModel_ = nullptr;
    aws_.CloseWebSuiteTables();
}

// setText does not emit editingFinished, so loading never writes back. The product boxes are left
// out and keep their masks.
void TfraAWSOptions::load()
{
    dbedADPLogin->setText(aws_.Value("LoginName"));
    dbedADPPassword->setText(aws_.Value("LoginPassword"));
    dbedHostDmsIpAddress->setText(aws_.Value("HostDmsIpAddress"));
    dbedTimeOut->setText(aws_.Value("TimeOut"));
}

void TfraAWSOptions::boxLeft(QLineEdit* box, const QString& field)
{
    // editingFinished can arrive without a change, and PostPending emits it by hand; comparing
    // first avoids a needless write.
    if (box->text() == aws_.Value(field)) return;
    try {
        aws_.SetValues({{field, box->text()}});
    } catch (const db::Error& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
    } catch (const db::Abort&) {
    }
    // After a refusal this puts the stored texts back, so the rejected entry does not stay on the
    // page.
    load();
}

// Saving can happen while the focus is still in an editor, whose text has then not been handed
// over. A settings box is made to report as if it had been left; a cell editor is committed
// through the view's protected slot, called by name.
void TfraAWSOptions::PostPending()
{
    // Read once at the start, because a message shown by boxLeft can move the focus.
    QWidget* focused = QApplication::focusWidget();
    if (auto* box = qobject_cast<QLineEdit*>(focused); box && gbAdpWebSuiteInterface->isAncestorOf(box))
        emit box->editingFinished();
    // An open cell editor hands its text over before the row is posted.
    if (AdpGroupsDisplayGrid && focused && focused->parentWidget() == AdpGroupsDisplayGrid->viewport())
        QMetaObject::invokeMethod(AdpGroupsDisplayGrid, "commitData", Qt::DirectConnection,
                                  Q_ARG(QWidget*, focused));
    if (groupsModel_) groupsModel_->submitRow();
}

void TfraAWSOptions::actPasswordExecute()
{
    // The name on screen tells the state, so no flag is kept: a mask differs from the stored name,
    // and an empty box counts as masked.
    const bool shown = !edProductName->text().isEmpty() && edProductName->text() == aws_.Value("ProductName");
    const QList<QLineEdit*> boxes{edProductName, edProductServerName, edProductServerPassword, edPortNumber};
    // Hiding asks for no password; only revealing does.
    if (shown) {
        for (QLineEdit* b : boxes) b->setText(AcctOptionsModel::MaskText(true));
        return;
    }
    // The product values are the interface's own secrets: shown only to
    // support staff.
    if (!MainWindow().AskSupportPassword(this)) return;
    for (int i = 0; i < boxes.size(); ++i) boxes[i]->setText(aws_.Value(productFields()[i]));
}

void TfraAWSOptions::AdpGroupsAddButtonClick()
{
    // If the open row cannot be posted, no new row is begun and the user stays with the one that
    // needs attention.
    if (!groupsModel_->submitRow()) return;
    groupsModel_->insertRows(groupsModel_->rowCount(), 1);
    // With three groups the new row is inserted at 3, the count becomes 4, and 4 - 1 gives row 3
    // again. Column 0 is the group name, the only column shown.
    const QModelIndex cell = groupsModel_->index(groupsModel_->rowCount() - 1, 0);
    AdpGroupsDisplayGrid->setCurrentIndex(cell);
    AdpGroupsDisplayGrid->setFocus();
    AdpGroupsDisplayGrid->edit(cell);
}

void TfraAWSOptions::AdpGroupsDeleteButtonClick()
{
    const int row = AdpGroupsDisplayGrid->currentIndex().row();
    // Without a current cell the index is invalid and its row is -1.
    if (row < 0) return;
    if (plat::ui().ask(QStringLiteral("Delete Group?"), plat::MsgIcon::Confirmation, plat::BtnOk | plat::BtnCancel,
                       plat::BtnCancel) != plat::BtnOk)
        return;
    try {
        db::Table& t = aws_.tblAdpGroups();
        // A row still being inserted is not in the table yet, so cancelling the insert is the
        // whole deletion.
        if (t.state() == db::DataSetState::Insert) {
            t.cancel();
            return;
        }
        // An unposted change to a row is dropped before the table moves, so the deletion does not
        // depend on that change being accepted.
        if (t.state() == db::DataSetState::Edit) t.cancel();
        // deleteRecord works on the table's current record, so the table must first be placed on
        // the row chosen in the grid.
        groupsModel_->setCurrentRow(row);
        t.deleteRecord();
    } catch (const db::Error& e) {
        plat::ui().showMessage(QStringLiteral("There was an error deleting this group.%1%2.").arg(QChar('\r'), e.message()),
                               plat::MsgIcon::Error);
    }
}
