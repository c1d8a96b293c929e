// Every control a loader binds, on a deal of each kind that shows it: a value
// at its deal field's full width is typed (or, in a list, chosen) with the
// keys of a clerk, the box left, the deal switched away and back, and the
// window closed and opened again on the same deals as the registration
// list opens it. The same value is in the box and in the deal's row each
// time. A control the deal keeps closed (disabled, hidden or read-only) is
// not typed into; the test lists those it met.

#include "core/forms/controls/TCurrencyEdit.h"
#include "core/forms/controls/TDateMaskEdit.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/shown/ShownDeal.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/fields/FieldKeyBindings.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "platform/UiServices.h"
#include "tests/common/ClerkTyping.h"
#include "tests/common/RegFixture.h"
#include "tests/support/ShownEntryWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <iostream>

using testing_support::waitFor;
using F = FieldId;

namespace {

struct Kind {
    const char* control;
    const char* plateTagCode;
    const char* transType;
    QList<std::pair<QString, QString>> row;
};

// The deals: one per loader set, each opening its loaders' pages.
const QList<Kind>& kinds() {
    static const QList<Kind> k{
        {"RT000001", "N", "REGT", {{"Own1Type", "I"}, {"OwnNames", "2"}, {"LienNames", "2"}, {"VehicleStatus", "U"}}},
        {"RT000002", "N", "REGT", {{"Own1Type", "L"}, {"OwnNames", "1"}, {"LeaseNames", "1"}, {"LeaseNameType", "I"}}},
        {"RT000003", "X", "REGT", {{"Own1Type", "I"}, {"OwnNames", "2"}}},
        {"RT000004", "LR", "REGT", {}},
        {"RT000005", "SR", "RENC", {}},
        {"RT000006", "SI", "REGT", {}},
        {"RT000007", "MA", "REGT", {{"Own1Type", "I"}}},
        {"RT000008", "AF", "REGT", {}},
    };
    return k;
}

// The loaders a deal of that type is loaded and saved with.
QList<LoaderId> loadersOf(const QString& plateTagCode) {
    const LoaderId primary = DealBinding::primaryLoaderFor(plateTagCode);
    QList<LoaderId> out{primary};
    if (DealBinding::isTitleLoader(primary))
        out << DealBinding::secondaryLoaderFor(plateTagCode) << LoaderId::ldrLessee;
    out << LoaderId::Regt2Loader;
    return out;
}

// What a box shows.
QString shownIn(const QWidget* box) {
    if (auto* map = qobject_cast<const TMapComboBox*>(box))
        return map->isEditable() ? map->currentText() : map->closedText();
    if (auto* combo = qobject_cast<const QComboBox*>(box))
        return combo->currentText();
    if (auto* edit = qobject_cast<const QLineEdit*>(box))
        return edit->text();
    return {};
}

QString fieldText(const QString& table, const QString& control, const QString& field) {
    return db::Database::dbCompany()
        .scalar(QStringLiteral("select %1 from %2 where Control = ?").arg(field, table), {control})
        .toString();
}

} // namespace

class EntryRoundTripTest : public RegFixture {
protected:
    void SetUp() override {
        RegFixture::SetUp();
        ShownDeal::Table(*module_).open();
        QMap<QString, QChar> list;
        for (const Kind& k : kinds()) {
            db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
            QList<std::pair<QString, QString>> fields{{"Control", k.control},
                                                      {"PlateTagCode", k.plateTagCode},
                                                      {"TransType", k.transType},
                                                      {"TransactionStatus", "I"}};
            fields += k.row;
            addDeal(regt, fields);
            db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
            addDeal(regt2, {{"Control", k.control}});
            list.insert(k.control, u'I');
        }
        module_->EditList = list;
    }
    void TearDown() override {
        shown_.close();
        RegFixture::TearDown();
    }

    bool open() {
        module_->EditList = editList_.isEmpty() ? module_->EditList : editList_;
        return shown_.open(*module_, QSize(1366, 768));
    }

    // The box on its page, entered as a clerk does: a click at the start of
    // an edit, the focus into a list; a box the previous box's Tab entered
    // is typed into as it is (a click there would only move the cursor in
    // front of the selected text). Null, with the reason in `why`, when the
    // deal keeps it closed.
    QWidget* openBox(FieldId id, QString& why) {
        RegEntryWindow* w = shown_.window;
        QWidget* box = w->binder().widget(id);
        if (!box)
            return nullptr;
        QWidget* sheet = w->sheet(ControlRegistry::def(id).page);
        auto* scroll = qobject_cast<QScrollArea*>(sheet->parentWidget()->parentWidget());
        const int tab = w->RegEntryPageControl->indexOf(scroll);
        if (!w->RegEntryPageControl->isTabVisible(tab) || !w->RegEntryPageControl->isTabEnabled(tab)) {
            why = QStringLiteral("page closed");
            return nullptr;
        }
        // The lessee boxes belong to lease deals: once the owner type typed
        // before made the deal another owner's, the rules empty them.
        if (ControlRegistry::def(id).page == EntryPage::Lessee
            && w->session().model().code(F::mcbOwnType) != QLatin1String("L")) {
            why = QStringLiteral("no lease");
            return nullptr;
        }
        w->RegEntryPageControl->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        auto* edit = qobject_cast<QLineEdit*>(box);
        why = !box->isVisibleTo(w) ? QStringLiteral("hidden")
              : !box->isEnabled()   ? QStringLiteral("disabled")
              : edit && edit->isReadOnly() ? QStringLiteral("read-only")
                                           : QString();
        if (!why.isEmpty())
            return nullptr;
        scroll->ensureWidgetVisible(box);
        QApplication::setActiveWindow(w);
        if (FocusTracker::controlOf(QApplication::focusWidget()) != box) {
            if (edit)
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(3, edit->height() / 2));
            else
                box->setFocus(Qt::TabFocusReason);
        }
        if (!waitFor([box] { return FocusTracker::controlOf(QApplication::focusWidget()) == box; }, 1000)) {
            why = QStringLiteral("takes no focus");
            return nullptr;
        }
        QCoreApplication::processEvents();
        return box;
    }

    static void type(const QString& text) { testing_support::typeAsClerk(QApplication::focusWidget(), text); }
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

    // A value at the field's full width for the kind of box: typed, or
    // chosen from the box's list. Returns the text the deal stores ("" when
    // the box offers nothing to enter).
    QString enter(FieldId id, QWidget* box, int width) {
        FieldModel& m = shown_.window->session().model();
        const ControlType type = ControlRegistry::def(id).type;
        if (type == ControlType::DateEdit) {
            type_("12012026");
            return QStringLiteral("20261201");
        }
        if (type == ControlType::CurrencyEdit) {
            // The most digits the field and the box's 32-bit cents hold.
            const int digits = qMin(width > 0 ? width : 8, 9);
            const QString cents = QStringLiteral("123456789").left(digits);
            type_(cents.left(digits - 2) + u'.' + cents.right(2));
            return cents;
        }
        if (auto* combo = qobject_cast<QComboBox*>(box); combo && (type == ControlType::MapCombo || !combo->isEditable())) {
            if (combo->count() == 0)
                return {};
            // The next item, or the first when the last is shown.
            if (combo->currentIndex() + 1 >= combo->count())
                combo->setCurrentIndex(-1);
            key(Qt::Key_Down);
            if (combo->view()->isVisible())
                key(Qt::Key_Return);
            return m.storage(id);
        }
        if (qobject_cast<QLineEdit*>(box) || qobject_cast<QComboBox*>(box)) {
            if (auto* edit = qobject_cast<QLineEdit*>(box))
                edit->selectAll();
            else
                static_cast<QComboBox*>(box)->lineEdit()->selectAll();
            const bool digits = FieldKeyBindings::handlersOf(id) & FieldKeyBindings::NumericOnly;
            const QString pattern = digits ? QStringLiteral("1234567890") : QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM");
            QString text;
            for (int i = 0; i < (width > 0 ? width : 10); ++i)
                text += pattern.at(i % pattern.size());
            type_(text);
            return text;
        }
        return {};
    }
    void type_(const QString& text) { type(text); }

    plat::ScopedScriptedUi ui_;
    ShownEntryWindow shown_;
    QMap<QString, QChar> editList_;
};

TEST_F(EntryRoundTripTest, EveryBoundControlKeepsAFullWidthValue) {
    ASSERT_TRUE(open());
    struct Entered {
        QString control;
        BindingRow row;
        QString stored;
        QString shown;
    };
    QList<Entered> entered;
    QStringList closed;
    for (const Kind& k : kinds()) {
        DealSession& s = shown_.window->session();
        s.selectDeal(s.list().indexOf(k.control));
        ASSERT_EQ(s.currentControl(), k.control);
        QSet<QString> fieldsDone; // a field two boxes of a deal edit: the first one's value
        for (LoaderId loader : loadersOf(k.plateTagCode)) {
            for (const BindingRow& r : DealBinding::rowsOf(loader)) {
                const QString field = QString::fromLatin1(r.field);
                if (fieldsDone.contains(field))
                    continue;
                // Boxes their page's rules set as the boxes after them are
                // left: the number of owners follows the owner type chosen,
                // a lienholder's name follows the code typed after it, the
                // registration period of a deal being entered follows the
                // vehicle's weight typed after it whenever the page shows.
                if (r.control == F::mcbNumOfOwners || r.control == F::cbLienholder1Name ||
                    r.control == F::cbLienholder2Name || r.control == F::mcbTagStickerCurrentRegistrationPeriod) {
                    closed << QStringLiteral("%1 %2 (set by its page's rules)").arg(k.plateTagCode, ControlRegistry::nameOf(r.control));
                    continue;
                }
                QString why;
                QWidget* box = openBox(r.control, why);
                if (!box) {
                    closed << QStringLiteral("%1 %2 (%3)").arg(k.plateTagCode, ControlRegistry::nameOf(r.control), why);
                    continue;
                }
                int width = DealBinding::fieldWidth(r.control);
                if (auto* edit = qobject_cast<QLineEdit*>(box); edit && ControlRegistry::def(r.control).type == ControlType::Edit)
                    width = qMin(width > 0 ? width : 10, edit->maxLength());
                const QString stored = enter(r.control, box, width);
                key(Qt::Key_Tab);
                if (stored.isEmpty()) {
                    closed << QStringLiteral("%1 %2 (nothing to choose)").arg(k.plateTagCode,
                                                                             ControlRegistry::nameOf(r.control));
                    continue;
                }
                fieldsDone << field;
                // An expiration date is snapped to its month's end when left;
                // the courtesy delivery is stored as "ZZ" (the deal's field was
                // empty) and "Y" for "In State" or "N" for "Out Of State".
                const QString kept = r.control == F::dmeRenCurrentTagExpiration ? QStringLiteral("20261231")
                                     : r.control == F::RadioGroupInStateOrOutOfState
                                         ? QStringLiteral("ZZ") + (stored == QLatin1String("In State") ? u'Y' : u'N')
                                         : stored;
                entered.append({k.control, r, kept, shownIn(box)});
            }
        }
    }
    QStringList typed;
    for (const Entered& e : entered)
        typed << QStringLiteral("%1 %2").arg(e.control, ControlRegistry::nameOf(e.row.control));
    std::cout << "entered: " << typed.join(", ").toStdString() << "\n";
    std::cout << "closed on their deals: " << closed.join(", ").toStdString() << "\n";
    ASSERT_FALSE(entered.isEmpty());

    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const Entered& e : entered) {
            DealSession& s = shown_.window->session();
            if (s.currentControl() != e.control)
                s.selectDeal(s.list().indexOf(e.control));
            const QString name = ControlRegistry::nameOf(e.row.control);
            const QString table = DealBinding::onRegt2(e.row.loader) ? QStringLiteral("Regt2") : QStringLiteral("Regt");
            EXPECT_EQ(fieldText(table, e.control, QString::fromLatin1(e.row.field)), e.stored)
                << name.toStdString() << " -> " << e.row.field;
            EXPECT_EQ(shownIn(shown_.window->binder().widget(e.row.control)), e.shown) << name.toStdString();
        }
    };
    // Saved by the switch away, shown again by the switch back.
    DealSession& s = shown_.window->session();
    s.selectDeal((s.currentIndex() + 1) % s.list().count());
    check("after a switch");
    // The window closed and opened again on the same deals.
    editList_ = module_->EditList;
    shown_.close();
    ASSERT_TRUE(open());
    check("reopened");
}
