// The entry window's boxes are the form framework's controls of their kind,
// typed into as a clerk does: keys one at a time into the focused box with
// the event loop running, the box left with Tab, the deal switched away and
// back with Page Down and Page Up. The deal row holds the typed value in
// its storage form and the box shows it in its own (a money box its
// formatted amount, a date box the full date); no keystroke is lost or moved
// while the box is typed in.

#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "platform/UiServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/RegFixture.h"
#include "tests/support/ShownEntryWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

using testing_support::waitFor;
using F = FieldId;

namespace {

// A key the clerk presses: a character, or a named key.
struct Key {
    QChar text;
    Qt::Key key = Qt::Key_unknown;
};

QList<Key> keysOf(const QString& text) {
    QList<Key> out;
    for (QChar c : text)
        out.append({c});
    return out;
}

} // namespace

class EntryControlKindsTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        for (const char* control : {"K1", "K2", "K3"}) {
            const bool renewal = QLatin1String(control) == QLatin1String("K3");
            db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
            addDeal(regt, {{"Control", control}, {"PlateTagCode", renewal ? "SR" : "N"},
                           {"TransType", renewal ? "RENC" : "REGT"}, {"TransactionStatus", "I"}, {"Own1Type", "I"},
                           {"OwnNames", "1"}, {"Own1FirstName", "JOHN"}, {"Own1LastName", "PUBLIC"},
                           {"VehMake", "FORD"}, {"VehicleStatus", "N"}, {"LienNames", "1"}});
            db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
            addDeal(regt2, {{"Control", control}});
        }
        module_->EditList = {{"K1", 'I'}, {"K2", 'I'}, {"K3", 'I'}};
        ASSERT_TRUE(shown_.open(*module_, QSize(1366, 768)));
        window_ = shown_.window;
    }
    void TearDown() override {
        shown_.close();
        RegFixture::TearDown();
    }

    QString regt(const QString& control, const QString& field) {
        return db::Database::dbCompany()
            .scalar(QStringLiteral("select %1 from Regt where Control = ?").arg(field), {control})
            .toString();
    }

    // The page of `box` shown and the box focused, as a clerk's click does.
    QWidget* focusBox(FieldId box) {
        QWidget* w = window_->binder().widget(box);
        if (!w)
            return nullptr;
        QWidget* sheet = window_->sheet(ControlRegistry::def(box).page);
        auto* scroll = qobject_cast<QScrollArea*>(sheet->parentWidget()->parentWidget());
        window_->RegEntryPageControl->setCurrentWidget(scroll);
        scroll->ensureWidgetVisible(w);
        QApplication::setActiveWindow(window_);
        w->setFocus(Qt::MouseFocusReason);
        if (!testing_support::waitForStep(
                ControlRegistry::nameOf(box).toStdString() + " holding the focus",
                [w] { return FocusTracker::controlOf(QApplication::focusWidget()) == w; }, 2000))
            return nullptr;
        QCoreApplication::processEvents(); // the box's own work on entering (the money box selects all)
        return w;
    }

    static void press(const QList<Key>& keys) {
        for (const Key& k : keys) {
            QWidget* focused = QApplication::focusWidget();
            if (k.key != Qt::Key_unknown)
                testing_support::pressAsClerk(focused, Qt::Key(k.key));
            else
                testing_support::typeAsClerk(focused, k.text);
        }
    }

    // Leaves the box with Tab, switches to the next deal (the one before
    // for the last) and back.
    void leaveAndSwitch() {
        const QString shownDeal = window_->session().currentControl();
        const bool last = window_->session().currentIndex() == window_->session().list().count() - 1;
        press({{QChar(), Qt::Key_Tab}});
        QTest::keyClick(window_->ControlCombo, last ? Qt::Key_PageUp : Qt::Key_PageDown);
        ASSERT_NE(window_->session().currentControl(), shownDeal);
        QTest::keyClick(window_->ControlCombo, last ? Qt::Key_PageDown : Qt::Key_PageUp);
        ASSERT_EQ(window_->session().currentControl(), shownDeal);
    }

    // What a box shows: an edit's text, a combo box's closed text, a check
    // box's state as Y or N.
    static QString shown(QWidget* w) {
        if (auto* map = qobject_cast<TMapComboBox*>(w))
            return map->closedText();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            return combo->currentText();
        if (auto* box = qobject_cast<QCheckBox*>(w))
            return box->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return edit->text();
        return {};
    }

    plat::ScopedScriptedUi ui_;
    ShownEntryWindow shown_;
    QPointer<RegEntryWindow> window_;
};

// One row per control kind.
TEST_F(EntryControlKindsTest, EachKindOfBoxTakesTypingAndKeepsItThroughADealSwitch) {
    struct Case {
        const char* kind;
        FieldId box;
        QList<Key> keys;
        const char* field;
        const char* stored;
        const char* shows;
        const char* deal = "K1";
    };
    const QList<Case> cases{
        {"money box", F::ceVehSalesPrice, keysOf("25999"), "Cost", "2599900", "$25,999.00"},
        {"money box, lien amount", F::ceLien1Amt, keysOf("15000"), "Lien1Amount", "1500000", "$15,000.00"},
        {"date box, digits only", F::deLien1Date, keysOf("12012026"), "Lien1Date", "20261201", "12/01/2026"},
        {"date box, a short year", F::deOdometerDate, keysOf("010526"), "LienA2MiddleName", "20260105", "01/05/2026"},
        {"number box at its full width", F::edVehMileage, keysOf("0045210"), "VehOdom", "0045210", "0045210"},
        {"edit", F::edVehPolicyNumber, keysOf("POL 42"), "InsPolicy", "POL 42", "POL 42"},
        {"map combo box, by keys", F::mcbVehStatus, {{QChar(), Qt::Key_Down}}, "VehOdomStatus", "B",
         "EXCEEDS MECH MILEAGE"},
        {"check box", F::ckbAddressChange, {{QChar(), Qt::Key_Space}}, "OwnCheck", "A", "Y", "K3"},
    };
    // The odometer status starts on its first item, so Down picks the second.
    window_->session().model().selectCode(F::mcbVehStatus, "A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DealSession& s = window_->session();
        if (s.currentControl() != QLatin1String(c.deal))
            s.selectDeal(s.list().indexOf(QString::fromLatin1(c.deal)));
        QWidget* box = focusBox(c.box);
        QWidget* w = window_->binder().widget(c.box);
        ASSERT_TRUE(box) << ControlRegistry::nameOf(c.box).toStdString() << " cannot take the focus: enabled "
                         << w->isEnabled() << " shown " << w->isVisibleTo(window_);
        ASSERT_TRUE(box->isEnabled());
        if (auto* edit = qobject_cast<QLineEdit*>(box); edit && !qobject_cast<TCurrencyEdit*>(box))
            edit->selectAll();
        press(c.keys);
        leaveAndSwitch();
        EXPECT_EQ(regt(QString::fromLatin1(c.deal), c.field), c.stored);
        EXPECT_EQ(shown(window_->binder().widget(c.box)), c.shows);
    }
}

// The boxes are the framework's controls of their kind.
TEST_F(EntryControlKindsTest, EveryBoxIsTheControlOfItsKind) {
    for (const ControlDef& def : ControlRegistry::all()) {
        QWidget* w = window_->binder().widget(def.id);
        if (!w)
            continue;
        SCOPED_TRACE(def.name.toStdString());
        switch (def.type) {
        case ControlType::DateEdit:
            ASSERT_TRUE(qobject_cast<TDateMaskEdit*>(w));
            EXPECT_FALSE(static_cast<TDateMaskEdit*>(w)->SuppressDays());
            break;
        case ControlType::CurrencyEdit:
            EXPECT_TRUE(qobject_cast<TCurrencyEdit*>(w));
            break;
        case ControlType::MapCombo:
            ASSERT_TRUE(qobject_cast<TMapComboBox*>(w));
            EXPECT_EQ(static_cast<TMapComboBox*>(w)->items(), window_->session().model().items(def.id));
            break;
        case ControlType::CheckBox:
            EXPECT_TRUE(qobject_cast<QCheckBox*>(w));
            break;
        default:
            break;
        }
    }
}

// The money box's typing (digits, the point, Backspace; the form passes no
// "-" outside names, so an amount typed is never negative) and reading: the
// amount shown on leaving is the one stored; a text that is no amount, or
// an amount larger than the deal field holds, keeps the amount the box had.
TEST_F(EntryControlKindsTest, TheMoneyBoxReadsWhatIsTyped) {
    struct Case {
        const char* typed;
        const char* cents;
        const char* shows;
    };
    const QList<Case> cases{
        // A third decimal: the amount the box shows on leaving is the one stored.
        {"25999", "2599900", "$25,999.00"}, {"259.99", "25999", "$259.99"},  {"0.125", "13", "$0.13"},
        {"0.375", "38", "$0.38"},           {"12a3", "12300", "$123.00"},    {"$1,000", "100000", "$1,000.00"},
        {"-5", "500", "$5.00"},             {"7.", "700", "$7.00"},          {".5", "50", "$0.50"},
        {"1.2.3", "50", "$0.50"}, // no amount: the one before stays
        {"999999.99", "99999999", "$999,999.99"}, // the most the price field holds
        {"1234567", "99999999", "$999,999.99"},   // more: the amount before stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget* box = focusBox(F::ceVehSalesPrice);
        ASSERT_TRUE(box);
        // Entering selects the shown amount: the first key replaces it.
        press(keysOf(QString::fromLatin1(c.typed)));
        EXPECT_EQ(qobject_cast<QLineEdit*>(box)->text(), QString::fromLatin1(c.typed).remove(QRegularExpression("[^0-9.]")))
            << "the box holds the keys as typed";
        leaveAndSwitch();
        EXPECT_EQ(regt("K1", "Cost"), c.cents);
        EXPECT_EQ(shown(window_->binder().widget(F::ceVehSalesPrice)), c.shows);
    }
    // Backspace takes back the last key.
    ASSERT_TRUE(focusBox(F::ceVehSalesPrice));
    press({{'4'}, {'2'}, {QChar(), Qt::Key_Backspace}, {'7'}});
    leaveAndSwitch();
    EXPECT_EQ(regt("K1", "Cost"), "4700");
}

// A click into the focused money box puts the caret into the shown amount
// (before its dollar sign or after its cents); what the clerk then types
// lands among the amount's digits where the caret stands, and is stored.
TEST_F(EntryControlKindsTest, TypingAfterAClickIntoTheMoneyBoxLands) {
    enum Side { BeforeTheAmount, AfterTheAmount };
    struct Case {
        const char* first;    // typed into the box first and left with Tab ("" leaves $0.00)
        Side click;
        const char* typed;
        const char* cents;
        const char* shows;
    };
    const QList<Case> cases{
        {"", BeforeTheAmount, "25999", "2599900", "$25,999.00"},
        {"", AfterTheAmount, "25999", "2599900", "$25,999.00"},
        {"", AfterTheAmount, ".5", "50", "$0.50"},
        {"1234", BeforeTheAmount, "5", "5123400", "$51,234.00"},
        {"1234", AfterTheAmount, "5", "1234500", "$12,345.00"},
        {"12.34", BeforeTheAmount, "1", "11234", "$112.34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.typed);
        auto* box = qobject_cast<QLineEdit*>(focusBox(F::ceVehSalesPrice));
        ASSERT_TRUE(box);
        press({{'0'}});
        press(keysOf(QString::fromLatin1(c.first)));
        leaveAndSwitch();
        ASSERT_TRUE(focusBox(F::ceVehSalesPrice));
        const QPoint at(c.click == BeforeTheAmount ? 3 : box->width() - 3, box->height() / 2);
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        ASSERT_FALSE(box->hasSelectedText());
        ASSERT_EQ(box->cursorPosition(), c.click == BeforeTheAmount ? 0 : box->text().size()) << box->text().toStdString();
        press(keysOf(QString::fromLatin1(c.typed)));
        leaveAndSwitch();
        EXPECT_EQ(regt("K1", "Cost"), c.cents);
        EXPECT_EQ(shown(window_->binder().widget(F::ceVehSalesPrice)), c.shows);
    }
}

// A letter typed into an empty list box opens its list on the first item
// with that letter; Tab keeps that item, closes the list and moves on to the
// next field, and the deal stores the item's code.
TEST_F(EntryControlKindsTest, TabInAListALetterOpenedKeepsTheItemAndMovesOn) {
    window_->session().model().selectCode(F::mcbVehStatus, QString());
    auto* box = qobject_cast<TMapComboBox*>(focusBox(F::mcbVehStatus));
    ASSERT_TRUE(box);
    ASSERT_EQ(box->currentIndex(), -1);
    press({{'E'}});
    ASSERT_TRUE(waitFor([box] { return box->view()->isVisible(); }));
    const int picked = box->view()->currentIndex().row();
    ASSERT_GE(picked, 0);
    ASSERT_TRUE(box->listText(picked).startsWith(u'E')) << box->listText(picked).toStdString();
    press({{QChar(), Qt::Key_Tab}});
    ASSERT_TRUE(waitFor([box] { return !box->view()->isVisible(); }));
    EXPECT_NE(QApplication::focusWidget(), box) << "the focus stays in the list box";
    EXPECT_TRUE(window_->isAncestorOf(QApplication::focusWidget()));
    const QString item = box->itemText(picked);
    leaveAndSwitch();
    EXPECT_EQ(regt("K1", "VehOdomStatus"), item.section(u'|', 1));
    EXPECT_EQ(shown(window_->binder().widget(F::mcbVehStatus)), item.section(u'|', 0, 0));
}
