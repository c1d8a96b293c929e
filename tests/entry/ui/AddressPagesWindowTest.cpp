// The Address Change, Renewal/Sub and Duplicate pages in the entry window
// under the real event loop: the clerk types a ZIP into the page's own box
// and the state and city boxes fill. Each page is kept as a picture in
// screens/entry-<page>-<platform>.png next to the test program.

#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/RegFixture.h"
#include "tests/support/ShownEntryWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>

using F = FieldId;

namespace {
// One row of the parameter table. The name ends up in the test name and the picture file, the code
// is stored as the deal's PlateTagCode, and the three field ids are the boxes to look up for that
// page.
struct PageCase {
    const char* name;
    const char* code;
    EntryPage page;
    FieldId zip, state, city;
};
} // namespace

// Runs the same typing test once per page. SetUp stores the ZIP row and deal W1 before the window
// opens on that deal.
class AddressPagesWindowTest : public RegFixture, public ::testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        db::Database::atPath(AppPaths->TblsDir)
            .execSql("insert into ZipCity (ZipCode, City, County, State) values ('21740', 'HAGERSTOWN', 'WASHINGTON', 'MD')");
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        // Only the "SR" case gets TransType RENI; "MA" and "LR" are stored as REGT.
        addDeal(regt, {{"Control", "W1"}, {"PlateTagCode", GetParam().code},
                       {"TransType", QString(GetParam().code) == "SR" ? "RENI" : "REGT"},
                       {"TransactionStatus", "I"}, {"Own1Type", "I"}, {"Own1FirstName", "JOHN"},
                       {"Own1LastName", "PUBLIC"}});
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", "W1"}});
        module_->EditList = {{"W1", 'I'}};
        // A failure here ends SetUp, and googletest then skips the test body, so the body never
        // runs without a window.
        ASSERT_TRUE(shown_.open(*module_, QSize(1100, 800)));
        area_ = shown_.area;
        window_ = shown_.window;
    }
    void TearDown() override {
        // The window closes before the base fixture takes down what SetUp of the base prepared.
        shown_.close();
        RegFixture::TearDown();
    }

    ShownEntryWindow shown_;
    QMdiArea* area_ = nullptr;
    // A QPointer turns null by itself once the window is destroyed.
    QPointer<RegEntryWindow> window_;
};

TEST_P(AddressPagesWindowTest, TypingAZipFillsThePage) {
    const PageCase& c = GetParam();
    QWidget* sheet = window_->sheet(c.page);
    ASSERT_TRUE(sheet);
    QTabWidget* tabs = window_->RegEntryPageControl;
    // The sheet sits somewhere inside a tab's widget, so the tab is found by ancestry and not by
    // comparing pointers.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(sheet))
            tabs->setCurrentIndex(i);
    QCoreApplication::processEvents();
    auto* zip = qobject_cast<QLineEdit*>(window_->binder().widget(c.zip));
    auto* state = qobject_cast<QLineEdit*>(window_->binder().widget(c.state));
    auto* city = qobject_cast<QComboBox*>(window_->binder().widget(c.city));
    // The casts give null for a missing box and also for one of another widget class; the city
    // must be a combo box, the other two line edits.
    ASSERT_TRUE(zip && state && city);
    // The clerk opens the block first where the deal keeps it closed.
    FieldModel& m = window_->session().model();
    if (c.page == EntryPage::Renewal)
        m.userCheck(F::ckbAddressChange, true);
    // A box inside a disabled parent stays disabled, so the whole chain of parents is enabled in
    // the model. The events are then run before setFocus, because Qt gives no focus to a disabled
    // widget.
    for (const QString& n : ControlRegistry::parentChain(ControlRegistry::nameOf(c.zip)))
        m.setEnabled(ControlRegistry::idOf(n), true);
    QCoreApplication::processEvents();
    zip->setFocus();
    // The model keeps its own focused field besides Qt's, and the assertion makes sure it took
    // this one before any key is typed.
    m.focus(c.zip);
    ASSERT_EQ(m.focused(), c.zip);
    testing_support::typeAsClerk(zip, "21740");
    QCoreApplication::processEvents();
    EXPECT_EQ(state->text(), "MD");
    EXPECT_EQ(city->currentText(), "HAGERSTOWN");

    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    const QString file = folder + QString("entry-%1-%2.png").arg(c.name, QGuiApplication::platformName());
    // Saving does not create directories, hence the mkpath before it. On the offscreen platform
    // the renewal picture is entry-renewal-offscreen.png.
    EXPECT_TRUE(area_->grab().save(file)) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, AddressPagesWindowTest,
    ::testing::Values(PageCase{"address-change", "MA", EntryPage::AddressChange, F::edtACZip, F::edtACState, F::cbbACCity},
                      PageCase{"renewal", "SR", EntryPage::Renewal, F::edZip, F::edState, F::cbCity},
                      PageCase{"duplicate", "LR", EntryPage::Duplicate, F::edDlrMailZip, F::edDlrMailState,
                               F::cbDlrMailCity}),
    [](const ::testing::TestParamInfo<PageCase>& info) {
        // googletest allows only letters, digits and underscores in these names, so
        // "address-change" becomes address_change.
        return QString(info.param.name).replace('-', '_').toStdString();
    });
