// The entry form's "Send To Jyv" in the running program: an out-of-state
// temporary-tag deal opened from the registration list shows the button
// between Transmit and the document buttons; pressing it sends the deal as
// the screen shows it to the stand-in title-processing service (the demo
// company is linked there), which keeps the deal object, and the returned
// address goes to the browser opener, which the test replaces.
#include "core/MainWindowServices.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "entry/ui/SendToJyvAction.h"
#include "host/exchange/Vorcom32.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "services/web/TJyvParams.h"
#include "services/web/WebServiceFrame.h"
#include "services/web/WebServiceStandIn.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/shell/program/EntryWindowKeys.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;

namespace {

void addJyvDeal(const QString& control, const QString& city, const QString& state, const QString& zip,
             const QString& last) {
    RunningProgram::addDeal({{"Control", control},         {"TransactionStatus", "J"}, {"TransType", "REGT"},
                             {"PlateTagCode", "X"},        {"Plate", "T771234"},
                             {"VehVIN", "1FTEW1EP5MFA12345"}, {"VehYear", "2021"},    {"VehMake", "FORD"},
                             {"Own1Type", "I"},            {"OwnNames", "1"},         {"Own1FirstName", "SEAN"},
                             {"Own1LastName", last},       {"OwnAddress1", "12 MARKET ST"}, {"OwnCity", city},
                             {"OwnState", state},          {"OwnZIP", zip},           {"Own1ID", "19800412"},
                             {"Cost", "3150000"},          {"LienNames", "N"}});
}

// The browser of the test: the addresses it was asked to open.
class RecordedOpener {
public:
    RecordedOpener() {
        SetServiceOpener([this](const QUrl& url) {
            launched << url.toString();
            return true;
        });
    }
    ~RecordedOpener() { SetServiceOpener(nullptr); }
    QStringList launched;
};

// The object names of the entry toolbar's shown buttons, in their order.
QStringList shownButtons(QToolBar* bar) {
    QStringList names;
    for (QAction* a : bar->actions())
        if (QWidget* w = bar->widgetForAction(a); w && a->isVisible() && !w->objectName().isEmpty())
            names << w->objectName();
    return names;
}

} // namespace

TEST(SendToJyvInTheProgram, AnOutOfStateTempTagDealReachesTheService) {
    WebServiceStandIn& service = DefaultWebServiceStandIn();
    service.Reset();
    RecordedOpener browser;
    const QStringList& launched = browser.launched;
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TMainForm* form = &program.form();
    EXPECT_TRUE(service.JyvLinked("MD_DEMO0001"));

    addJyvDeal("X0000071", "YORK", "PA", "17401", "O\"NEIL");
    addJyvDeal("X0000072", "TOWSON", "MD", "21204", "BELL");

    RegEntryWindow* entry = entry_keys::openDeals(program, {"X0000071", "X0000072"});
    ASSERT_TRUE(entry) << clerk.boxes.join('|').toStdString();
    ASSERT_EQ(entry->session().currentControl(), "X0000071");
    SendToJyvAction* jyv = SendToJyvAction::of(entry);
    ASSERT_TRUE(jyv);
    ASSERT_TRUE(waitFor([&] { return jyv->JyvBtn->isVisible(); }));
    EXPECT_TRUE(jyv->actSendToJyv->isEnabled());
    EXPECT_EQ(jyv->actSendToJyv->text(), "&Send To Jyv");
    const QStringList buttons = shownButtons(entry->RegEntryToolBar);
    const qsizetype at = buttons.indexOf("JyvBtn");
    ASSERT_GT(at, 0) << buttons.join(' ').toStdString();
    EXPECT_EQ(buttons.value(at - 1), "TransmitBtn") << buttons.join(' ').toStdString();
    if (buttons.contains("DocumentTransmitBtn")) {
        EXPECT_EQ(buttons.value(at + 1), "DocumentTransmitBtn") << buttons.join(' ').toStdString();
    }

    // A deal of a Maryland owner does not go to the service.
    pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
    ASSERT_EQ(entry->session().currentControl(), "X0000072");
    EXPECT_TRUE(waitFor([&] { return !jyv->JyvBtn->isVisible(); }));
    EXPECT_FALSE(jyv->actSendToJyv->isEnabled());
    pressAsClerk(entry->ControlCombo, Qt::Key_PageUp);
    ASSERT_EQ(entry->session().currentControl(), "X0000071");
    ASSERT_TRUE(waitFor([&] { return jyv->JyvBtn->isVisible(); }));

    // The clerk types a stock number and sends without leaving the field.
    auto* stock = qobject_cast<QLineEdit*>(entry->binder().widget(FieldId::edVehStockNumber));
    ASSERT_TRUE(stock);
    entry_keys::focus(entry, stock);
    typeAsClerk(stock, "F0093");
    QCoreApplication::processEvents();
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    form->grab().save(folder + QString("send-to-jyv-%1.png").arg(QGuiApplication::platformName()));
    const QStringList boxesBefore = clerk.boxes;
    entry_keys::click(entry, jyv->JyvBtn);
    ASSERT_TRUE(waitFor([&] { return service.JyvDeals().size() == 1; }))
        << clerk.boxes.join('|').toStdString();
    QJsonParseError error{};
    const QJsonObject deal = QJsonDocument::fromJson(service.JyvDeals()[0].toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(deal.value("DealNo").toString(), "X0000071");
    EXPECT_EQ(deal.value("FirstOwnerLastName").toString(), "O\"NEIL");
    EXPECT_EQ(deal.value("FirstOwnerState").toString(), "PA");
    EXPECT_EQ(deal.value("StockNo").toString(), "F0093");
    EXPECT_EQ(deal.value("FirstOwnerDOB").toString(), "1980-04-12");
    EXPECT_EQ(deal.value("VehiclePurchasePrice").toString(), "31500");
    // The request as the service got it: the host region decides test mode and client.
    const WebServiceStandIn::Captured request = service.Requests().last();
    const QString region = VorcomGetRegion();
    EXPECT_EQ(request.requestByte, 0); // a deal, not a sign-on
    EXPECT_EQ(request.values.value(1 - 1), region == "PROD" ? "0" : "1");
    EXPECT_EQ(request.values.value(26 - 1), JyvClientIdForRegion(region));
    EXPECT_EQ(request.values.value(19 - 1), "1FTEW1EP5MFA12345");
    EXPECT_EQ(request.values.value(21 - 1), "GEN");
    EXPECT_EQ(request.values.value(27 - 1), "MD_DEMO0001CLERK");
    EXPECT_EQ(request.values.value(31 - 1), "MD_DEMO0001");
    ASSERT_TRUE(waitFor([&] { return launched.size() == 1; }));
    EXPECT_TRUE(launched[0].startsWith("https://jyv.plovan.example/launch?deal=D000001"))
        << launched[0].toStdString();
    EXPECT_EQ(clerk.boxes, boxesBefore);

    ASSERT_TRUE(entry_keys::exitDeal(entry));
    service.Reset();
}
