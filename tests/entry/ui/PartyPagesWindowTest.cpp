// The Owner, Lessee, Lien and Beneficiary pages in the entry window under
// the real event loop, typed into key by key: owner names laid out in the
// deal's row by the owner type when the window closes, LEASE showing the
// Lessee tab at once, the owner-save offer, the lienholder code and the
// lienholder selection dialog, and the customer look-ups through the ID
// selection dialog. Pictures of the pages go to PLOVAN_SCREENSHOT_DIR when set.

#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELListView.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "entry/ui/TfSelectID.h"
#include "entry/ui/TfSelectSalvageID.h"
#include "host/workflow/dialogs/TfLienSelect.h"
#include "platform/UiServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/NextDialog.h"
#include "tests/common/RegFixture.h"
#include "tests/support/ShownEntryWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using testing_support::onNextDialog;
using testing_support::settle;
using testing_support::waitFor;
using F = FieldId;

namespace {

QString partyRegtField(const QString& control, const QString& field) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
        .toString();
}

} // namespace

class PartyPagesWindowTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
    }
    void TearDown() override {
        shown_.close();
        RegFixture::TearDown();
    }

    void addPartyDeal(const QString& control, QList<std::pair<QString, QString>> more) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        more.prepend({"TransactionStatus", "I"});
        more.prepend({"TransType", "REGT"});
        more.prepend({"PlateTagCode", "N"});
        more.prepend({"Control", control});
        addDeal(regt, more);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        addDeal(regt2, {{"Control", control}});
        module_->EditList.insert(control, u'I');
    }
    static void addLien(const QString& code, const QString& name, const QString& address, const QString& city,
                        const QString& zip, bool priv) {
        static int id = 0;
        db::Database::dbBase().execSql("insert into Lien (ID, Name, Address, City, State, Zip, LienCode, Private) "
                                       "values (?, ?, ?, ?, 'MD', ?, ?, ?)",
                                       {++id, name, address, city, zip, code, priv ? 1 : 0});
    }
    static void addCustomer(const QString& id, const QString& name, const QString& continuation,
                            const QString& address, const QString& city, const QString& zip) {
        db::Database::dbBase().execSql("insert into Owner (CustomerID, Name, Continuation, Address, City, State, "
                                       "Zip) values (?, ?, ?, ?, ?, 'MD', ?)",
                                       {id, name, continuation, address, city, zip});
    }

    bool open() { return shown_.open(*module_, QSize(1366, 768)); }
    RegEntryWindow* w() { return shown_.window; }
    FieldModel& model() { return w()->session().model(); }
    FieldModel& model_() { return model(); }

    int tabOf(EntryPage page) {
        QWidget* sheet = w()->sheet(page);
        for (int i = 0; i < w()->RegEntryPageControl->count(); ++i)
            if (w()->RegEntryPageControl->widget(i)->isAncestorOf(sheet))
                return i;
        return -1;
    }
    void showPage(EntryPage page) {
        w()->RegEntryPageControl->setCurrentIndex(tabOf(page));
        QCoreApplication::processEvents();
    }
    // Into the box as a clerk: its page shown, a click into an edit, the
    // focus into a list.
    QWidget* enter(FieldId id) {
        QWidget* box = w()->binder().widget(id);
        if (!box)
            return nullptr;
        showPage(ControlRegistry::def(id).page);
        auto* scroll = qobject_cast<QScrollArea*>(w()->sheet(ControlRegistry::def(id).page)->parentWidget()->parentWidget());
        if (scroll)
            scroll->ensureWidgetVisible(box);
        QApplication::setActiveWindow(w());
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
        else
            box->setFocus(Qt::TabFocusReason);
        testing_support::waitForStep(
            ControlRegistry::nameOf(id).toStdString() + " holding the focus",
            [box] {
                return QApplication::focusWidget() == box || box->isAncestorOf(QApplication::focusWidget());
            },
            1000);
        return box;
    }
    void typeInto(FieldId id, const QString& text) {
        QWidget* box = enter(id);
        ASSERT_TRUE(box) << ControlRegistry::nameOf(id).toStdString();
        ASSERT_TRUE(box->isEnabled()) << ControlRegistry::nameOf(id).toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->selectAll();
        testing_support::typeAsClerk(QApplication::focusWidget(), text);
        leave(box);
    }
    // Tab out of the box to the next field (past a button); back once the
    // form ran its exit.
    void leave(QWidget* box) {
        const FieldId left = w()->binder().fieldOf(box);
        for (int guard = 0; guard < 4; ++guard) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            if (w()->binder().fieldOf(QApplication::focusWidget()) != FieldId::Count)
                break;
        }
        testing_support::waitForStep(
            ControlRegistry::nameOf(left).toStdString() + " left by Tab",
            [this, left] { return model_().focused() != left; }, 1000);
        settle();
    }
    // Picks the item of a map combo with the arrow keys, then leaves it.
    void choose(FieldId id, const QString& description) {
        auto* combo = qobject_cast<QComboBox*>(enter(id));
        ASSERT_TRUE(combo) << ControlRegistry::nameOf(id).toStdString();
        int target = -1;
        for (int i = 0; i < combo->count() && target < 0; ++i)
            if (combo->itemText(i).section(u'|', 0, 0) == description)
                target = i;
        QStringList shownItems;
        for (int i = 0; i < combo->count(); ++i)
            shownItems << combo->itemText(i);
        ASSERT_GE(target, 0) << description.toStdString() << " in " << shownItems.join('|').toStdString() << " model "
                             << model().items(id).join('|').toStdString();
        for (int guard = 0; combo->currentIndex() != target && guard < 20; ++guard) {
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
            if (combo->view()->isVisible())
                QTest::keyClick(combo->view(), Qt::Key_Return);
        }
        ASSERT_EQ(combo->currentIndex(), target);
        leave(combo);
    }
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("PLOVAN_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        w()->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }

    plat::ScopedScriptedUi ui_;
    ShownEntryWindow shown_;
};

// Owner 1 and the co-owner typed for each owner type, the window closed:
// the row holds the names as the owner type lays them out (an individual's
// first and middle name split at 20 characters).
TEST_F(PartyPagesWindowTest, OwnerNamesTypedAreSavedLaidOutByTheOwnerType) {
    struct NameCase {
        const char* control;
        const char* type;
        const char* owners;
        QString first, last, coFirst, coLast;
        // What the continuation box shows again (a company with a co-owner
        // keeps the co-owner's last name where the continuation was).
        QString lastAgain;
        // Own1FirstName, Own1MiddleName, Own1LastName, Own2FirstName, Own2MiddleName, Own2LastName
        QStringList stored;
    };
    const QString n11 = QStringLiteral("JOHN QUINCY");
    const QString n20 = QStringLiteral("MARYELIZABETH ANNETT");
    const QString n30 = QStringLiteral("ALEXANDRIA CATHERINE JOSEPHINE");
    const QList<NameCase> cases{
        {"OWN00001", "I", "2", n30, "SMITH-JONES", n11, "SMITH", "SMITH-JONES",
         {"ALEXANDRIA CATHERINE", " JOSEPHINE", "SMITH-JONES", n11, "", "SMITH"}},
        {"OWN00002", "I", "2", n20, "DOE", n30, "ROE", "DOE",
         {n20, "", "DOE", "ALEXANDRIA CATHERINE", " JOSEPHINE", "ROE"}},
        {"OWN00003", "C", "2", n30, "HOLDINGS LLC", n11, "PARTNER", "PARTNER",
         {"", "", n30, n11, "", "PARTNER"}},
        {"OWN00004", "L", "1", n20, n11, "", "", n11, {"", "", n20, "", "", n11}},
    };
    for (const NameCase& c : cases)
        addPartyDeal(c.control, {{"Own1Type", c.type}, {"OwnNames", c.owners}, {"LeaseNameType", "C"},
                                 {"LeaseNames", "1"}});
    ASSERT_TRUE(open());
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.control);
        DealSession& s = w()->session();
        s.selectDeal(s.list().indexOf(c.control));
        if (QString(c.type) != "I")
            choose(F::mcbOwn1AddrChgNewSoundex, "YES");
        typeInto(F::edOwn1FirstMiddleCompany, c.first);
        typeInto(F::edOwn1LastNameContinuation, c.last);
        if (!c.coFirst.isEmpty()) {
            typeInto(F::edOwn2FirstMiddle, c.coFirst);
            typeInto(F::edOwn2LastName, c.coLast);
        }
        if (QString(c.type) == "C")
            shoot("owner-page");
    }
    const auto editList = module_->EditList;
    shown_.close();
    const QStringList fields{"Own1FirstName", "Own1MiddleName", "Own1LastName",
                             "Own2FirstName", "Own2MiddleName", "Own2LastName"};
    for (const NameCase& c : cases)
        for (int i = 0; i < fields.size(); ++i)
            EXPECT_EQ(partyRegtField(c.control, fields[i]), c.stored[i]) << c.control << " " << fields[i].toStdString();

    // Opened again: the boxes show the names as typed.
    module_->EditList = editList;
    ASSERT_TRUE(open());
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.control);
        DealSession& s = w()->session();
        s.selectDeal(s.list().indexOf(c.control));
        EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), c.first);
        EXPECT_EQ(model().text(F::edOwn1LastNameContinuation), c.lastAgain);
        EXPECT_EQ(model().text(F::edOwn2FirstMiddle), c.coFirst);
    }
}

// Choosing LEASE for an individual's deal shows the Lessee tab at once; the
// lessee typed there and the owner type are in the row after the close.
TEST_F(PartyPagesWindowTest, LeaseShowsTheLesseeTabAtOnceAndItsFieldsSave) {
    addPartyDeal("LSE00001", {{"Own1Type", "I"}, {"OwnNames", "1"}});
    ASSERT_TRUE(open());
    const int lesseeTab = tabOf(EntryPage::Lessee);
    EXPECT_FALSE(w()->RegEntryPageControl->isTabVisible(lesseeTab));
    choose(F::mcbOwnType, "LEASE");
    EXPECT_TRUE(w()->RegEntryPageControl->isTabVisible(lesseeTab));
    EXPECT_EQ(model().caption(F::edOwn1FirstMiddleCompany), "Company:");
    choose(F::mcbOwn1AddrChgNewSoundex, "YES");
    typeInto(F::edOwn1FirstMiddleCompany, "FIRST AUTO LEASING");
    shoot("owner-page-lease");
    choose(F::mcbLesseeType, "INDIVIDUAL");
    choose(F::mcbNumOfLessee, "2");
    typeInto(F::edLesseeLastName, "JANE A DOE");
    typeInto(F::edLesseeLastName2, "JOHN B DOE");
    typeInto(F::edLesseeMailStreet, "12 MAIN ST");
    shoot("lessee-page");
    shown_.close();
    EXPECT_EQ(partyRegtField("LSE00001", "Own1Type"), "L");
    EXPECT_EQ(partyRegtField("LSE00001", "Own1LastName"), "FIRST AUTO LEASING");
    EXPECT_EQ(partyRegtField("LSE00001", "Own1FirstName"), "");
    EXPECT_EQ(partyRegtField("LSE00001", "LeaseNameType"), "I");
    EXPECT_EQ(partyRegtField("LSE00001", "LeaseName"), "JANE A DOE#JOHN B DOE");
    EXPECT_EQ(partyRegtField("LSE00001", "LeaseAddress"), "12 MAIN ST");
}

// A company owner with a new 13-character customer ID: leaving the Owner
// page offers to keep it, and Yes stores the customer.
TEST_F(PartyPagesWindowTest, TheOwnerSaveOfferStoresACustomer) {
    addPartyDeal("SAV00001", {{"Own1Type", "C"}, {"OwnNames", "1"}});
    ASSERT_TRUE(open());
    showPage(EntryPage::Owner);
    choose(F::mcbOwn1AddrChgNewSoundex, "YES");
    typeInto(F::edOwn1Soundex, "C123456789012");
    typeInto(F::edOwn1FirstMiddleCompany, "ACME WIDGETS INC");
    typeInto(F::edOwn1LastNameContinuation, "EAST DIV");
    typeInto(F::edOwn1Street, "1 INDUSTRY WAY");
    ui_->queueAnswer(plat::BtnYes);
    showPage(EntryPage::Vehicle);
    EXPECT_TRUE(ui_->texts().contains("Save owner information for future use?")) << ui_->texts().join('|').toStdString();
    EXPECT_EQ(db::Database::dbBase().scalar("select Name from Owner where CustomerID = ?", {"C123456789012"}).toString(),
              "ACME WIDGETS INC");
    EXPECT_EQ(db::Database::dbBase()
                  .scalar("select Continuation from Owner where CustomerID = ?", {"C123456789012"})
                  .toString(),
              "EAST DIV");
    EXPECT_EQ(db::Database::dbBase().scalar("select Address from Owner where CustomerID = ?", {"C123456789012"}).toString(),
              "1 INDUSTRY WAY");
}

// A lienholder code typed fills name and address from Lien.db: a private
// one as its list item "name (code)"; a code not in the table empties them.
TEST_F(PartyPagesWindowTest, ALienCodeTypedFillsNameAndAddress) {
    addLien("PUB01", "FIRST NATIONAL BANK", "100 BANK ST", "BALTIMORE", "21201", false);
    addLien("PRV01", "DEALER CREDIT", "5 LOT RD", "TOWSON", "21204", true);
    addPartyDeal("LIN00001", {{"Own1Type", "I"}, {"OwnNames", "1"}, {"LienNames", "1"}});
    ASSERT_TRUE(open());
    struct CodeCase {
        const char* code;
        const char* name;
        const char* address;
        const char* zip;
    };
    for (const CodeCase& c : {CodeCase{"PUB01", "FIRST NATIONAL BANK", "100 BANK ST", "21201"},
                              CodeCase{"PRV01", "DEALER CREDIT (PRV01)", "5 LOT RD", "21204"},
                              CodeCase{"NOPE1", "", "", ""}}) {
        SCOPED_TRACE(c.code);
        typeInto(F::edLien1LienId, c.code);
        EXPECT_EQ(model().text(F::cbLienholder1Name), c.name);
        EXPECT_EQ(model().text(F::edLienholder1Address), c.address);
        EXPECT_EQ(model().text(F::edLienholder1Zip), c.zip);
    }
    // A new name typed under a private code keeps no code and no address.
    typeInto(F::edLien1LienId, "PRV01");
    typeInto(F::cbLienholder1Name, "SOMEONE ELSE");
    EXPECT_EQ(model().text(F::edLien1LienId), "");
    EXPECT_EQ(model().text(F::edLienholder1Address), "");
    // Under a public code the table's name comes back.
    typeInto(F::edLien1LienId, "PUB01");
    typeInto(F::cbLienholder1Name, "OTHER BANK");
    EXPECT_EQ(model().text(F::edLien1LienId), "PUB01");
    EXPECT_EQ(model().text(F::cbLienholder1Name), "FIRST NATIONAL BANK");
}

// The "..." button of lienholder 1 opens the lienholder selection dialog; the
// clerk types a search, double-clicks the row, and the lienholder is the
// deal's, listed as a private lienholder from then on.
TEST_F(PartyPagesWindowTest, TheLienholderDialogListsFiltersAndPicks) {
    addLien("AAA01", "ALPHA BANK", "1 A ST", "BALTIMORE", "21201", false);
    addLien("SMI01", "SMITH FINANCE", "2 S ST", "TOWSON", "21204", false);
    addLien("SMI02", "SMITHSON CREDIT", "3 S ST", "TOWSON", "21204", false);
    addPartyDeal("LIN00002", {{"Own1Type", "I"}, {"OwnNames", "1"}, {"LienNames", "1"}});
    ASSERT_TRUE(open());
    showPage(EntryPage::Lien);
    auto* button = w()->findChild<QPushButton*>("btnLien1Dlg");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    QStringList listed;
    QString picked;
    onNextDialog<TfLienSelect>([&listed, &picked](TfLienSelect* d) {
        testing_support::typeAsClerk(d->edSearch, "SMITH");
        for (int r = 0; r < d->grid->rowCount(); ++r)
            if (d->grid->item(r, 0) && !d->grid->item(r, 0)->text().isEmpty())
                listed << d->grid->item(r, 0)->text();
        const QRect cell = d->grid->visualItemRect(d->grid->item(1, 1));
        QTest::mouseClick(d->grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(d->grid->viewport(), Qt::LeftButton, {}, cell.center());
        picked = d->SelectedLienCode();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(listed, (QStringList{"SMI01", "SMI02"}));
    EXPECT_EQ(picked, "SMI02");
    EXPECT_EQ(model().text(F::edLien1LienId), "SMI02");
    EXPECT_EQ(model().text(F::cbLienholder1Name), "SMITHSON CREDIT (SMI02)");
    EXPECT_EQ(model().text(F::edLienholder1Address), "3 S ST");
    EXPECT_TRUE(model().items(F::cbLienholder1Name).contains("SMITHSON CREDIT (SMI02)"));
    shoot("lien-page");
}

// Customers looked up through the ID selection dialog on a seeded Owner.db:
// by ID (the list sorted by ID, Enter chooses), by name (a click on "Name"
// sorts by it), Escape changing nothing, and an ID typed that no customer
// has changing nothing.
TEST_F(PartyPagesWindowTest, CustomerLookUpsThroughTheSelectionDialog) {
    addCustomer("C000000000003", "ZETA CORP", "", "9 Z ST", "TOWSON", "21204");
    addCustomer("C000000000001", "BETA LLC", "OF MARYLAND", "2 B ST", "BALTIMORE", "21201");
    addCustomer("C000000000002", "ALPHA INC", "", "1 A ST", "BALTIMORE", "21201");
    addPartyDeal("CUS00001", {{"Own1Type", "C"}, {"OwnNames", "1"}});
    ASSERT_TRUE(open());
    showPage(EntryPage::Owner);
    choose(F::mcbOwn1AddrChgNewSoundex, "YES");
    auto* idButton = w()->findChild<QPushButton*>("sbtnOwn1Soundex");
    ASSERT_TRUE(idButton);
    ASSERT_TRUE(idButton->isEnabled());

    QStringList order;
    onNextDialog<TfSelectID>([&order](TfSelectID* d) {
        for (int i = 0; i < d->lvIdSelect->rows()->rowCount(); ++i)
            order << d->lvIdSelect->rows()->text(i, 0);
        QTest::keyClick(d->lvIdSelect, Qt::Key_Down); // the second row
        QTest::keyClick(d->lvIdSelect, Qt::Key_Return);
    });
    QTest::mouseClick(idButton, Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{"C000000000001", "C000000000002", "C000000000003"}));
    EXPECT_EQ(model().text(F::edOwn1Soundex), "C000000000002");
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "ALPHA INC");
    EXPECT_EQ(model().text(F::edOwn1Street), "1 A ST");
    EXPECT_EQ(model().text(F::edOwn1Zip), "21201");

    // By name: the name list sorted by a click on its header, the first chosen.
    auto* nameButton = w()->findChild<QPushButton*>("sbtnOwn1FirstMiddleCompany");
    ASSERT_TRUE(nameButton && nameButton->isEnabled());
    QStringList byName;
    onNextDialog<TfSelectID>([&byName](TfSelectID* d) {
        QHeaderView* header = d->lvIdSelect->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
        for (int i = 0; i < d->lvIdSelect->rows()->rowCount(); ++i)
            byName << d->lvIdSelect->rows()->text(i, 1);
        d->lvIdSelect->setCurrentRow(1);
        QTest::keyClick(d->lvIdSelect, Qt::Key_Return);
    });
    QTest::mouseClick(nameButton, Qt::LeftButton);
    EXPECT_EQ(byName, (QStringList{"ALPHA INC", "BETA LLC", "ZETA CORP"}));
    EXPECT_EQ(model().text(F::edOwn1Soundex), "C000000000001");
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "BETA LLC");
    EXPECT_EQ(model().text(F::edOwn1LastNameContinuation), "OF MARYLAND");
    EXPECT_EQ(model().text(F::edOwn1Street), "2 B ST");

    // Escape: nothing changes.
    onNextDialog<TfSelectID>([](TfSelectID* d) { QTest::keyClick(d->lvIdSelect, Qt::Key_Escape); });
    QTest::mouseClick(idButton, Qt::LeftButton);
    EXPECT_EQ(model().text(F::edOwn1Soundex), "C000000000001");
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "BETA LLC");

    // An ID typed: a saved customer fills the owner; an unknown one typed
    // over it empties what that customer brought, and the clerk is told.
    typeInto(F::edOwn1Soundex, "C000000000003");
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "ZETA CORP");
    EXPECT_EQ(model().text(F::edOwn1Street), "9 Z ST");
    ui_->clear();
    typeInto(F::edOwn1Soundex, "C999999999999");
    EXPECT_EQ(model().text(F::edOwn1Soundex), "C999999999999");
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "");
    EXPECT_EQ(model().text(F::edOwn1Street), "");
    EXPECT_EQ(model().text(F::edOwn1Zip), "");
    EXPECT_EQ(ui_->texts().filter("No saved customer has the ID \"C999999999999\"").size(), 1)
        << ui_->texts().join('|').toStdString();

    // By the list's search: the Name header clicked, "alp" typed (the box
    // opens over the names), Enter finds ALPHA INC, the next Enter chooses it.
    QString searched = "no search box";
    onNextDialog<TfSelectID>([&searched](TfSelectID* d) {
        QHeaderView* header = d->lvIdSelect->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
        d->lvIdSelect->setFocus();
        QTest::keyClick(d->lvIdSelect, Qt::Key_A);
        if (!d->lvIdSelect->isSearching()) {
            QTest::keyClick(d->lvIdSelect, Qt::Key_Escape);
            return;
        }
        testing_support::typeAsClerk(d->lvIdSelect->searchBox(), "lp");
        searched = d->lvIdSelect->searchBox()->text();
        QTest::keyClick(d->lvIdSelect->searchBox(), Qt::Key_Return);
        QTest::keyClick(d->lvIdSelect, Qt::Key_Return);
    });
    QTest::mouseClick(nameButton, Qt::LeftButton);
    EXPECT_EQ(searched, "ALP");
    EXPECT_EQ(model().text(F::edOwn1Soundex), "C000000000002");
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "ALPHA INC");
}

// The ID selection dialogs with the widest customer IDs and a name of the
// longest kind saved: every cell's text fits its column as the list draws
// it (no "..."), and on a screen of 1366 pixels or more every column lies
// inside the list, with nothing to scroll sideways (a narrower screen lets
// the list scroll). The owner's dialog opened from its button, the salvage
// yard's with its address and city beside the name.
TEST_F(PartyPagesWindowTest, TheIdSelectionShowsEveryIdAndNameWhole) {
    const QString longName = QStringLiteral("MARYLAND WHOLESALE MOTOR WORKS AND HAULING WW");
    ASSERT_EQ(longName.size(), 45);
    addCustomer("T111222333444", "ACME TRUCKING", "EAST DIV", "9 DOCK RD", "BALTIMORE", "21230");
    addCustomer("WMWMWMWMWMWMW", longName, "", "1407 WEST MOUNT WASHINGTON BLVD", "WOODMOOR WHITE MARSH",
                "21207");
    addPartyDeal("CUS00002", {{"Own1Type", "C"}, {"OwnNames", "1"}});
    ASSERT_TRUE(open());
    showPage(EntryPage::Owner);
    choose(F::mcbOwn1AddrChgNewSoundex, "YES");

    // The texts of `list` that do not show whole, as "column: text".
    const auto cutTexts = [](TQELListView* list) {
        QStringList cut;
        const int pad = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        const bool wideScreen = list->screen()->availableGeometry().width() >= 1366;
        const QAbstractItemModel* rows = list->model();
        for (int r = 0; r < rows->rowCount(); ++r)
            for (int c = 0; c < rows->columnCount(); ++c) {
                const QModelIndex index = rows->index(r, c);
                const QString text = index.data().toString();
                const QRect cell = list->visualRect(index);
                if (list->fontMetrics().horizontalAdvance(text) + pad > cell.width() ||
                    (wideScreen && cell.right() >= list->viewport()->width()))
                    cut << QStringLiteral("%1: %2").arg(c).arg(text);
            }
        if (wideScreen && list->horizontalScrollBar()->maximum() > 0)
            cut << QStringLiteral("scrolls sideways");
        return cut;
    };

    auto* idButton = w()->findChild<QPushButton*>("sbtnOwn1Soundex");
    ASSERT_TRUE(idButton && idButton->isEnabled());
    QStringList cut{"not shown"};
    int rows = 0;
    onNextDialog<TfSelectID>([&](TfSelectID* d) {
        settle();
        rows = d->lvIdSelect->rows()->rowCount();
        cut = cutTexts(d->lvIdSelect);
        QTest::keyClick(d->lvIdSelect, Qt::Key_Escape);
    });
    QTest::mouseClick(idButton, Qt::LeftButton);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cut, QStringList()) << cut.join(" | ").toStdString();

    TfSelectSalvageID salvage(w());
    cut = QStringList{"not shown"};
    onNextDialog<TfSelectSalvageID>([&](TfSelectSalvageID* d) {
        settle();
        cut = cutTexts(d->lvIdSelect);
        QTest::keyClick(d->lvIdSelect, Qt::Key_Escape);
    });
    salvage.exec();
    EXPECT_EQ(cut, QStringList()) << cut.join(" | ").toStdString();
    EXPECT_LE(salvage.width(), salvage.screen()->availableGeometry().width());
}

// A private lienholder with the longest name and code the lienholder table
// holds: its "name (code)" shows whole in the name box in the room the main
// window leaves beside its navigation pane at 1366x768, the page needs no
// sideways scrolling, and the deal stores the name alone.
TEST_F(PartyPagesWindowTest, ALongLienholderNameShowsWholeAndStoresTheName) {
    const QString name = QStringLiteral("MARYLAND AUTOMOBILE DEALERS CREDIT UNION WEST");
    ASSERT_EQ(name.size(), 45);
    addLien("MDCU01", name, "100 CREDIT WAY", "BALTIMORE", "21201", true);
    addPartyDeal("LIN00003", {{"Own1Type", "I"}, {"OwnNames", "1"}, {"LienNames", "1"}});
    ASSERT_TRUE(shown_.open(*module_, QSize(1210, 700)));
    // Filling the area, as the program shows it.
    auto* sub = qobject_cast<QMdiSubWindow*>(w()->parentWidget());
    ASSERT_TRUE(sub);
    sub->showMaximized();
    ASSERT_TRUE(waitFor([sub] { return sub->isMaximized(); }));
    ASSERT_TRUE(settle());
    typeInto(F::edLien1LienId, "MDCU01");
    const QString item = name + QStringLiteral(" (MDCU01)");
    ASSERT_EQ(model().text(F::cbLienholder1Name), item);
    showPage(EntryPage::Lien);
    auto* box = qobject_cast<QComboBox*>(w()->binder().widget(F::cbLienholder1Name));
    ASSERT_TRUE(box && box->lineEdit());
    QLineEdit* edit = box->lineEdit();
    const int needed = edit->fontMetrics().horizontalAdvance(item) + 2 * edit->fontMetrics().averageCharWidth();
    EXPECT_GE(edit->width(), needed) << "the name box shows " << edit->width() << " of " << needed << " pixels";
    auto* scroll = qobject_cast<QScrollArea*>(w()->sheet(EntryPage::Lien)->parentWidget()->parentWidget());
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the Lien page scrolls sideways";
    shoot("lien-page-long-name");
    shown_.close();
    EXPECT_EQ(partyRegtField("LIN00003", "Lien1LastName"), name);
    EXPECT_EQ(partyRegtField("LIN00003", "Lien1Code"), "MDCU01");
}

// A temporary tag for a leased vehicle: the lessee group stands on the Owner
// page above the owner, who is captioned the lessor; Tab leads from the top
// row into the lessee first; the lessee typed there is saved; the Lessee page
// says where the lessee went. Another owner type puts the group back.
TEST_F(PartyPagesWindowTest, ATemporaryTagLeaseNamesTheLesseeOnTheOwnerPage) {
    addPartyDeal("TTL00001", {{"PlateTagCode", "X"}, {"Own1Type", "L"}, {"OwnNames", "1"}, {"LeaseNameType", "C"},
                              {"LeaseNames", "1"}, {"Own1LastName", "FIRST AUTO LEASING"}});
    ASSERT_TRUE(open());
    auto* sub = qobject_cast<QMdiSubWindow*>(w()->parentWidget());
    ASSERT_TRUE(sub);
    sub->showMaximized();
    showPage(EntryPage::Owner);
    auto* lessee = w()->findChild<QGroupBox*>("gbLessee");
    auto* owner = w()->findChild<QGroupBox*>("gbOwner");
    auto* warning = w()->findChild<QLabel*>("lblLesseeWarning");
    ASSERT_TRUE(lessee && owner && warning);
    EXPECT_TRUE(w()->sheet(EntryPage::Owner)->isAncestorOf(lessee));
    EXPECT_TRUE(lessee->isVisible());
    EXPECT_LT(lessee->y(), owner->y()) << "the lessee above the lessor";
    EXPECT_EQ(owner->title(), "Lessor");
    EXPECT_EQ(warning->text(), "For 60 temp tags, Lessee Information is on the Owner Tab");
    EXPECT_EQ(model().text(F::edOwn1FirstMiddleCompany), "FIRST AUTO LEASING");

    // Tab from the top row's last box goes to the lessee, on the Owner page.
    QWidget* custNumber = w()->binder().widget(F::edOwnCustNumber);
    ASSERT_TRUE(custNumber && custNumber->isEnabled());
    QApplication::setActiveWindow(w());
    QTest::mouseClick(custNumber, Qt::LeftButton, {}, QPoint(3, custNumber->height() / 2));
    ASSERT_TRUE(waitFor([custNumber] { return QApplication::focusWidget() == custNumber; }, 1000));
    for (int guard = 0; guard < 4 && !lessee->isAncestorOf(QApplication::focusWidget()); ++guard)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(lessee->isAncestorOf(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_EQ(w()->RegEntryPageControl->currentIndex(), tabOf(EntryPage::Owner));

    auto* name = qobject_cast<QLineEdit*>(w()->binder().widget(F::edLesseeLastName));
    ASSERT_TRUE(name && name->isVisible() && name->isEnabled());
    QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(3, name->height() / 2));
    ASSERT_TRUE(waitFor([name] { return QApplication::focusWidget() == name; }, 1000));
    name->selectAll();
    testing_support::typeAsClerk(name, QStringLiteral("ACME LEASE-CO"));
    leave(name);
    EXPECT_EQ(w()->RegEntryPageControl->currentIndex(), tabOf(EntryPage::Owner));
    shoot("owner-page-temp-tag-lease");
    const auto editList = module_->EditList;
    shown_.close();
    EXPECT_EQ(partyRegtField("TTL00001", "LeaseName"), "ACME LEASE-CO");
    EXPECT_EQ(partyRegtField("TTL00001", "Own1LastName"), "FIRST AUTO LEASING");

    // Another owner type: the lessee goes back to its page.
    module_->EditList = editList;
    ASSERT_TRUE(open());
    showPage(EntryPage::Owner);
    lessee = w()->findChild<QGroupBox*>("gbLessee");
    owner = w()->findChild<QGroupBox*>("gbOwner");
    warning = w()->findChild<QLabel*>("lblLesseeWarning");
    ASSERT_TRUE(lessee && owner && warning);
    ASSERT_TRUE(w()->sheet(EntryPage::Owner)->isAncestorOf(lessee));
    choose(F::mcbOwnType, "COMPANY");
    EXPECT_TRUE(w()->sheet(EntryPage::Lessee)->isAncestorOf(lessee));
    EXPECT_EQ(owner->title(), "Owner");
    EXPECT_EQ(warning->text(), "");
}
