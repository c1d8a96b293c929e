// Every page of the deal entry window in the running program at 1366x768:
// a deal of each kind opened from the registration list, each of its pages
// shown in turn and measured on the real widgets. No page needs a
// horizontal scroll bar, no box sticks out of the box it sits in or covers
// another, every shown text fits its widget, every shown field has its
// caption beside it, and every caption shown is the caption table's (so
// none is a control's name cut into words); the Owner page's list boxes
// are as wide as their longest item. No group shows a caption twice, an
// individual owner is asked no FEIN question, what a deal's kind does not
// use is not shown, the boxes' fills tell their state, long names show
// their start and every page opens at its top. New of each deal kind, from
// the list and from the window's Alt+N, brings the deal up on its first page
// with the focus in its first box; the New Transaction dialog's boxes hold
// their longest value. With PLOVAN_SCREENSHOT_DIR set, each page is saved
// there as a picture.
#include "core/forms/controls/MapItemList.h"
#include "core/forms/controls/TMapComboBox.h"
#include "entry/model/fields/ControlCaption.h"
#include "entry/model/fields/PageLayout.h"
#include "entry/model/pages/DealSession.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/newreg/RegNewRules.h"
#include "host/workflow/newreg/TRegNewForm.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "tests/common/ClerkTyping.h"
#include "tests/support/ProgramClerk.h"
#include "tests/support/RunningProgram.h"
#include "tests/shell/program/EntryWindowKeys.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <optional>

using testing_support::pressAsClerk;
using testing_support::typeAsClerk;
using testing_support::settle;

namespace {

struct Deal {
    const char* control;
    const char* kind; // what the deal shows (for the pictures' names)
    QList<std::pair<QString, QString>> fields;
};

QList<Deal> deals() {
    const QList<std::pair<QString, QString>> owner{{"Own1FirstName", "ANNA"}, {"Own1LastName", "BELL"},
                                                  {"OwnAddress1", "5 ELM ST"}, {"OwnCity", "TOWSON"},
                                                  {"OwnState", "MD"},          {"OwnZIP", "21204"},
                                                  {"VehVIN", "2T1BURHE0JC012345"}, {"VehYear", "2018"},
                                                  {"VehMake", "TOYT"}};
    const auto with = [&](QList<std::pair<QString, QString>> own) { return own + owner; };
    return {
        {"P0000001", "title-company-two-owners",
         with({{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"Own1Type", "C"}, {"OwnNames", "2"}, {"LienNames", "2"},
               {"TradeVIN", "1FAHP2E86GG100247"}})},
        {"P0000002", "title-individual",
         with({{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"Own1Type", "I"}, {"OwnNames", "1"}, {"LienNames", "1"},
               {"InsCo", "SAFECO INSURANCE CO OF AMERICA"}, {"InsCode", "24740"}})},
        {"P0000003", "title-lease", with({{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"Own1Type", "L"},
                                          {"OwnNames", "1"}, {"LienNames", "N"}})},
        {"P0000004", "temp-tag-60-day", with({{"PlateTagCode", "X"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                              {"OwnNames", "1"}})},
        {"P0000005", "tag-return", with({{"PlateTagCode", "CP"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                         {"OwnNames", "1"}})},
        {"P0000006", "renewal", with({{"PlateTagCode", "SR"}, {"TransType", "RENI"}, {"Own1Type", "I"}})},
        {"P0000007", "duplicate-title", with({{"PlateTagCode", "LR"}, {"TransType", "REGT"}, {"Own1Type", "I"}})},
        {"P0000008", "admin-flags",
         with({{"PlateTagCode", "AF"}, {"TransType", "REGT"}, {"Own1Type", "I"}, {"PlateType", "E"}})},
        {"P0000009", "safety-inspection", with({{"PlateTagCode", "SI"}, {"TransType", "RENI"}, {"Own1Type", "I"}})},
        {"P0000010", "address-change", with({{"PlateTagCode", "MA"}, {"TransType", "REGT"}, {"Own1Type", "I"}})},
        {"P0000011", "substitute-tag", with({{"PlateTagCode", "ST"}, {"TransType", "RENC"}, {"Own1Type", "I"}})},
        {"P0000012", "substitute-sticker", with({{"PlateTagCode", "SS"}, {"TransType", "RENC"}, {"Own1Type", "I"}})},
        {"P0000013", "duplicate-registration",
         with({{"PlateTagCode", "D"}, {"TransType", "RENC"}, {"Own1Type", "I"}})},
        {"P0000014", "title-only", with({{"PlateTagCode", "L"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                         {"OwnNames", "1"}, {"LienNames", "1"}})},
        {"P0000015", "salvage-certificate", with({{"PlateTagCode", "LG"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                                  {"OwnNames", "1"}})},
        {"P0000016", "title-transfer", with({{"PlateTagCode", "T"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                             {"OwnNames", "1"}, {"LienNames", "1"}})},
        {"P0000017", "tag-only", with({{"PlateTagCode", "NR"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                       {"OwnNames", "1"}})},
        {"P0000018", "in-transit", with({{"PlateTagCode", "XI"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                         {"OwnNames", "1"}})},
        {"P0000019", "tag-transfer", with({{"PlateTagCode", "GT"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                           {"OwnNames", "1"}})},
    };
}

// The widgets a page lays out itself: those whose parent is the page, one
// of its group boxes or one of its panels (not the inner parts of a combo
// box or a grid).
bool laidOutByThePage(const QWidget* w, const QWidget* content) {
    const QWidget* parent = w->parentWidget();
    const ControlDef* def = ControlRegistry::find(parent->objectName());
    return parent == content || (def && (def->type == ControlType::GroupBox || def->type == ControlType::Panel));
}

// The caption the page must show on `w`: the caption table's (or the one
// the deal's rules set) for `w` itself, or for the control a caption label
// stands for. Null when `w` is no caption of a registered control.
std::optional<QString> tableCaptionOf(const FieldModel& model, const QWidget* w) {
    const ControlDef* def = ControlRegistry::find(w->objectName());
    if (def && !ControlCaption::ShowsCaption(*def))
        def = nullptr;
    if (const auto* label = qobject_cast<const QLabel*>(w); !def && label && label->buddy())
        def = ControlRegistry::find(label->buddy()->objectName());
    if (!def)
        return std::nullopt;
    return ControlCaption::Label(model, def->id).trimmed();
}

// What is wrong with the shown page: widgets outside their parent,
// covering a sibling or narrower than their text, fields without a caption.
QStringList faultsOf(QScrollArea* scroll, const FieldModel& model) {
    QStringList faults;
    QWidget* content = scroll->widget();
    if (scroll->horizontalScrollBar()->maximum() > 0 || content->width() > scroll->viewport()->width())
        faults << QStringLiteral("horizontal scrolling: %1 wide in %2")
                      .arg(content->minimumSizeHint().width())
                      .arg(scroll->viewport()->width());
    QList<QWidget*> shown;
    for (QWidget* w : content->findChildren<QWidget*>())
        if (w->isVisibleTo(content) && laidOutByThePage(w, content))
            shown << w;
    for (QWidget* w : shown) {
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                       : w->objectName();
        if (!w->parentWidget()->rect().contains(w->geometry()))
            faults << name + QStringLiteral(" sticks out of ") + w->parentWidget()->objectName();
        const bool cut = qobject_cast<QPushButton*>(w)
                             ? w->width() < w->fontMetrics().horizontalAdvance(static_cast<QPushButton*>(w)->text()) + 8
                             : (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
                                   && w->width() < w->minimumSizeHint().width();
        if (cut)
            faults << name + QStringLiteral(" is too narrow for its text");
        if (auto* edit = qobject_cast<QLineEdit*>(w);
            edit && edit->width() < edit->fontMetrics().horizontalAdvance(edit->text()) + 8)
            faults << name + QStringLiteral(" cuts its value \"") + edit->text() + u'"';
        for (QWidget* other : shown)
            if (other != w && other->parentWidget() == w->parentWidget() && other < w
                && other->geometry().intersects(w->geometry()))
                faults << name + QStringLiteral(" covers ") + other->objectName();
        // A shown value box has its caption beside it.
        const ControlDef* def = ControlRegistry::find(w->objectName());
        if (def && ControlRegistry::holdsValue(def->type) && def->type != ControlType::CheckBox
            && def->type != ControlType::Grid) {
            QLabel* caption = nullptr;
            for (QLabel* label : w->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (label->buddy() == w)
                    caption = label;
            if (!caption || !caption->isVisibleTo(content) || caption->text().trimmed().isEmpty())
                faults << name + QStringLiteral(" shows no caption");
        }
        // Every caption is the table's wording, none made up from a name.
        QString shownText;
        if (auto* label = qobject_cast<QLabel*>(w))
            shownText = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            shownText = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            shownText = box->title();
        if (const std::optional<QString> caption = tableCaptionOf(model, w);
            !shownText.isEmpty() && (!caption || shownText.trimmed() != *caption))
            faults << name + QStringLiteral(" shows \"") + shownText + QStringLiteral("\", not a caption of the table");
        if (auto* box = qobject_cast<QGroupBox*>(w); box && box->title().trimmed().isEmpty())
            faults << name + QStringLiteral(" has no title");
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->text().trimmed().isEmpty())
            faults << name + QStringLiteral(" has no text");
    }
    return faults;
}

// The shown list boxes of a page that are narrower than their longest
// item: the field the closed box draws its chosen text in must hold the
// longest text the box can show.
QStringList cutListsOf(QScrollArea* scroll) {
    QStringList faults;
    QWidget* content = scroll->widget();
    for (QComboBox* box : content->findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(content) || !laidOutByThePage(box, content) || box->count() == 0)
            continue;
        QString longest;
        int textWidth = 0;
        auto* mapped = qobject_cast<TMapComboBox*>(box);
        for (int i = 0; i < box->count(); ++i) {
            // What the closed box shows when the item is chosen.
            const QString text = !mapped || !mapped->MapList() ? box->itemText(i)
                                 : mapped->DisplayMappedCode()
                                     ? MapItemList::codePart(box->itemText(i), mapped->Delimiter())
                                     : mapped->listText(i);
            if (const int w = box->fontMetrics().horizontalAdvance(text); w > textWidth) {
                textWidth = w;
                longest = text;
            }
        }
        // The closed box draws its text in the style's edit field, a pixel
        // in from either side.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const int field =
            box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 2;
        if (field < textWidth)
            faults << QStringLiteral("%1 shows %2 pixels of text, cuts \"%3\" (%4 wide)")
                          .arg(box->objectName())
                          .arg(field)
                          .arg(longest)
                          .arg(textWidth);
    }
    return faults;
}

// The colour a box is filled with: the one most of its inner pixels show
// (its text and a list box's arrow are the few others).
QRgb fillOf(QWidget* w) {
    const QImage image = w->grab().toImage();
    QHash<QRgb, int> count;
    const int arrow = qobject_cast<QComboBox*>(w) ? 24 : 0;
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4 - arrow; ++x)
            ++count[image.pixel(x, y)];
    QRgb most = 0;
    int seen = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > seen) {
            seen = it.value();
            most = it.key();
        }
    return most;
}

// The fills of the shown boxes of a page, by the kind of box (an edit, a
// list box one types in, a list box one picks from) and its state: one the
// clerk cannot change, one not ready yet, one ready or needing nothing.
struct Fills {
    enum State { Disabled, NotReady, Ready };
    QHash<QString, QSet<QRgb>> of[3];
    QHash<QString, QStringList> examples[3];
};

void collectFills(QScrollArea* scroll, RegEntryWindow* entry, Fills& fills) {
    QWidget* content = scroll->widget();
    for (QWidget* w : content->findChildren<QWidget*>()) {
        const FieldId id = ControlRegistry::idOf(w->objectName());
        if (id == FieldId::Count || entry->binder().widget(id) != w || !w->isVisibleTo(content))
            continue;
        auto* edit = qobject_cast<QLineEdit*>(w);
        auto* combo = qobject_cast<QComboBox*>(w);
        if ((!edit && !combo) || (edit && edit->isReadOnly()))
            continue;
        const QString kind = edit ? QStringLiteral("edit") : combo->isEditable() ? QStringLiteral("typed list")
                                                                                 : QStringLiteral("list");
        const FieldControl* control = entry->session().model().control(id);
        const Fills::State state = !w->isEnabled() ? Fills::Disabled
                                   : control->statusLook3d && control->statusColor == entry->ColorInvalid
                                       ? Fills::NotReady
                                       : Fills::Ready;
        fills.of[state][kind] << fillOf(w);
        if (fills.examples[state][kind].size() < 3)
            fills.examples[state][kind] << w->objectName();
    }
}

// The captions a group shows twice: the rows of one group (or of one block
// of it, a block beginning at a caption that numbers it, as "Trade2 VIN:")
// each have their own caption.
QStringList doubledCaptionsOf(QScrollArea* scroll) {
    QStringList faults;
    QWidget* content = scroll->widget();
    QHash<QWidget*, QList<QLabel*>> byGroup;
    for (QLabel* label : content->findChildren<QLabel*>())
        if (label->buddy() && label->isVisibleTo(content) && !label->text().trimmed().isEmpty())
            byGroup[label->parentWidget()] << label;
    for (auto it = byGroup.begin(); it != byGroup.end(); ++it) {
        QList<QLabel*>& labels = it.value();
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
        QSet<QString> seen;
        for (QLabel* label : labels) {
            const QString text = label->text().trimmed();
            if (text.contains(QRegularExpression(QStringLiteral("\\d"))))
                seen.clear();
            if (seen.contains(text))
                faults << it.key()->objectName() + QStringLiteral(" shows \"") + text + QStringLiteral("\" twice");
            seen << text;
        }
    }
    return faults;
}

// The shown boxes that show the end of their text: a box not being typed
// in whose text is longer than it shows the text's start.
QStringList boxesShowingTheirEnd(QScrollArea* scroll) {
    QStringList faults;
    QWidget* content = scroll->widget();
    for (QLineEdit* edit : content->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(content) || edit->hasFocus() || edit->text().isEmpty())
            continue;
        QStyleOptionFrame option;
        option.initFrom(edit);
        const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width();
        if (edit->fontMetrics().horizontalAdvance(edit->text()) > room && edit->cursorPosition() != 0) {
            QWidget* box = qobject_cast<QComboBox*>(edit->parentWidget()) ? edit->parentWidget() : edit;
            faults << box->objectName() + QStringLiteral(" shows the end of \"") + edit->text() + u'"';
        }
    }
    return faults;
}

// Clicks the tab of the page shown at `index` of the window's tab row.
void clickTabAt(QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

QToolButton* toolButtonOf(QWidget* window, QAction* action) {
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->defaultAction() == action)
            return b;
    return nullptr;
}

} // namespace

// Every page of a deal of each kind, opened from the registration list and
// brought up by its tab, the deals shown one after the other with Page Down.
// Beside the fit of the page (above): no group shows a caption twice, an
// individual owner is asked no FEIN question, the groups a deal's kind does
// not use are not shown, a box the clerk cannot change, one not ready and
// one ready are filled differently, a long name shows its start, every page
// opens at its top, and the Admin Flags page names the deal's tag type in a
// box that takes no change.
TEST(EntryPagesInTheProgram, EveryPageOfEveryDealKindFitsTheScreen) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    QStringList controls;
    for (const Deal& deal : deals()) {
        QList<std::pair<QString, QString>> fields{{"Control", deal.control}, {"TransactionStatus", "I"}};
        RunningProgram::addDeal(fields + deal.fields);
        controls << deal.control;
    }
    TfrmReglist* list = program.freshRegistrationList();
    ASSERT_TRUE(list);
    // Every deal of the list chosen and opened.
    QTreeView* grid = list->lvRegListGrid;
    ASSERT_EQ(grid->model()->rowCount(), controls.size());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    pressAsClerk(grid, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(list->SelectedCount(), controls.size()) << clerk.boxes.join('|').toStdString();
    QToolButton* open = toolButtonOf(list, list->actOpen);
    ASSERT_TRUE(open);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() == 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    QCoreApplication::processEvents();

    const QString pictures = qEnvironmentVariable("PLOVAN_SCREENSHOT_DIR");
    if (!pictures.isEmpty())
        QDir().mkpath(pictures);
    QTabWidget* tabs = entry->RegEntryPageControl;
    int pagesSeen = 0;
    Fills fills;
    bool first = true;
    for (const Deal& deal : deals()) {
        SCOPED_TRACE(deal.kind);
        if (!first) {
            pressAsClerk(entry->ControlCombo, Qt::Key_PageDown);
            ASSERT_TRUE(waitFor([&] { return entry->session().currentControl() == deal.control; }))
                << entry->session().currentControl().toStdString();
        }
        first = false;
        ASSERT_EQ(entry->session().currentControl(), deal.control);
        const QString plateTagCode = entry->session().snapshot().PlateTagCode.str();
        const bool tempTag = plateTagCode == QLatin1String("X") || plateTagCode == QLatin1String("XI");
        const bool individual = entry->session().model().code(FieldId::mcbOwnType) == QLatin1String("I");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabVisible(tab))
                continue;
            if (tabs->currentIndex() != tab) {
                clickTabAt(tabs, tab);
                ASSERT_TRUE(waitFor([&] { return tabs->currentIndex() == tab; }));
            }
            QCoreApplication::processEvents();
            auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(tab));
            ASSERT_TRUE(scroll);
            const QString page = tabs->tabText(tab).remove(u'&');
            const std::string where = std::string(deal.kind) + ", page " + page.toStdString();
            EXPECT_EQ(faultsOf(scroll, entry->session().model()), QStringList{}) << where;
            EXPECT_EQ(doubledCaptionsOf(scroll), QStringList{}) << where;
            EXPECT_EQ(boxesShowingTheirEnd(scroll), QStringList{}) << where;
            EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << where << " opens scrolled";
            collectFills(scroll, entry, fills);
            const QString sheet = scroll->widget()->objectName();
            const auto shown = [&](FieldId id) { return entry->binder().widget(id)->isVisibleTo(scroll->widget()); };
            // The Owner page's list boxes show every item of theirs whole; the
            // FEIN question is a company's, a lease's or a government's.
            if (sheet == ControlRegistry::sheetName(EntryPage::Owner)) {
                EXPECT_EQ(cutListsOf(scroll), QStringList{}) << where;
                EXPECT_EQ(shown(FieldId::mcbOwn1AddrChgNewSoundex), !individual) << where;
                for (QLabel* label : scroll->widget()->findChildren<QLabel*>())
                    if (individual && label->isVisibleTo(scroll->widget())) {
                        EXPECT_FALSE(label->text().contains("FEIN")) << where << ": " << label->text().toStdString();
                    }
            }
            // An individual lessee is asked no FEIN question either.
            if (sheet == ControlRegistry::sheetName(EntryPage::Lessee)
                && entry->session().model().code(FieldId::mcbLesseeType) == QLatin1String("I"))
                for (QLabel* label : scroll->widget()->findChildren<QLabel*>())
                    if (label->isVisibleTo(scroll->widget())) {
                        EXPECT_FALSE(label->text().contains("FEIN")) << where << ": " << label->text().toStdString();
                    }
            // What only a temporary tag uses shows only on one.
            if (sheet == ControlRegistry::sheetName(EntryPage::TagSticker)) {
                EXPECT_EQ(entry->findChild<QWidget*>("gb60dayTempTag")->isVisibleTo(scroll->widget()), tempTag)
                    << where;
            }
            if (sheet == ControlRegistry::sheetName(EntryPage::Vehicle)) {
                EXPECT_EQ(shown(FieldId::mcbStateToBeTitled), tempTag) << where;
                const bool inspection = entry->findChild<QWidget*>("gbInspection")->isVisibleTo(scroll->widget());
                EXPECT_EQ(shown(FieldId::edVehTitleNo), !tempTag && inspection) << where;
                // The insurer's name is longer than its box: the box shows its start.
                auto* insurer = qobject_cast<QComboBox*>(entry->binder().widget(FieldId::mcbVehInsuranceCompany));
                if (deal.control == QLatin1String("P0000002") && insurer && insurer->lineEdit()) {
                    EXPECT_EQ(insurer->currentText(), "SAFECO INSURANCE CO OF AMERICA");
                    EXPECT_GT(insurer->fontMetrics().horizontalAdvance(insurer->currentText()),
                              insurer->lineEdit()->width());
                    EXPECT_EQ(insurer->lineEdit()->cursorPosition(), 0);
                }
            }
            if (sheet == ControlRegistry::sheetName(EntryPage::AdminFlags)) {
                auto* tagType = qobject_cast<QComboBox*>(entry->binder().widget(FieldId::mcbAFTagType));
                EXPECT_TRUE(tagType->currentText().contains("TRUCK")) << tagType->currentText().toStdString();
                EXPECT_FALSE(tagType->isEnabled());
            }
            // No page but the shown one has a widget on the screen.
            for (int other = 0; other < tabs->count(); ++other)
                if (other != tab) {
                    EXPECT_FALSE(tabs->widget(other)->isVisible()) << deal.kind << " shows " << other;
                }
            ++pagesSeen;
            if (!pictures.isEmpty()) {
                // The window as the clerk sees the page, and the whole page when it is taller.
                const QString name = QStringLiteral("%1/%2-%3").arg(pictures, QString::fromLatin1(deal.kind),
                                                                    page.toLower().replace(u'/', u'-').replace(u' ', u'-'));
                program.form().grab().save(name + QStringLiteral(".png"));
                if (scroll->verticalScrollBar()->maximum() > 0)
                    scroll->widget()->grab().save(name + QStringLiteral("-whole.png"));
            }
        }
    }
    EXPECT_GE(pagesSeen, 20);
    // A box the clerk cannot change, one not ready and one ready never share
    // their fill.
    for (const QString& kind : {QStringLiteral("edit"), QStringLiteral("typed list"), QStringLiteral("list")}) {
        SCOPED_TRACE(kind.toStdString());
        const QSet<QRgb>& disabled = fills.of[Fills::Disabled].value(kind);
        const QSet<QRgb>& notReady = fills.of[Fills::NotReady].value(kind);
        const QSet<QRgb>& ready = fills.of[Fills::Ready].value(kind);
        EXPECT_FALSE(disabled.isEmpty());
        EXPECT_FALSE(ready.isEmpty());
        EXPECT_FALSE(disabled.intersects(ready)) << fills.examples[Fills::Disabled].value(kind).join(' ').toStdString()
                                                 << " / " << fills.examples[Fills::Ready].value(kind).join(' ').toStdString();
        EXPECT_FALSE(disabled.intersects(notReady));
        EXPECT_FALSE(ready.intersects(notReady));
    }
    EXPECT_TRUE(entry_keys::exitDeal(entry));
}

using F = FieldId;

namespace {

// The folder the pictures of this file are kept in (screens/ beside the
// test program).
QString looksPicture(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    return folder + QStringLiteral("%1-%2.png").arg(name, QGuiApplication::platformName());
}

// The page the window shows: the one whose tab is the current one.
EntryPage looksShownPage(RegEntryWindow* entry) {
    QWidget* current = entry->RegEntryPageControl->currentWidget();
    for (int p = int(EntryPage::Owner); p <= int(EntryPage::AddressChange); ++p)
        if (QWidget* sheet = entry->sheet(EntryPage(p)); sheet && sheet->parentWidget()->parentWidget() == current)
            return EntryPage(p);
    return EntryPage::Shell;
}

// The first box of a page a clerk reaches with Tab: the first widget of the
// page's tab order that is shown, enabled and takes the focus (the panels
// that lead on to the next page excepted).
QWidget* looksFirstBox(RegEntryWindow* entry, EntryPage page) {
    QWidget* content = entry->sheet(page);
    for (QWidget* w = content->nextInFocusChain(); w && w != content && content->isAncestorOf(w);
         w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(entry)
            && !w->objectName().endsWith(QLatin1String("JumpPanel")))
            return w;
    return nullptr;
}

// The bound box the focus is in (the edit of a combo box counts as the box).
QString looksFocusedBox(RegEntryWindow* entry) {
    const FieldId id = entry->binder().fieldOf(QApplication::focusWidget());
    if (id != FieldId::Count)
        return ControlRegistry::nameOf(id);
    QWidget* w = QApplication::focusWidget();
    return w ? QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() : QStringLiteral("nothing");
}

QScrollArea* looksPageArea(RegEntryWindow* entry, EntryPage page) {
    QWidget* sheet = entry->sheet(page);
    return sheet ? qobject_cast<QScrollArea*>(sheet->parentWidget()->parentWidget()) : nullptr;
}

// Clicks the tab of `page` (it must be shown).
void looksClickTab(RegEntryWindow* entry, EntryPage page) {
    QTabWidget* tabs = entry->RegEntryPageControl;
    const int index = tabs->indexOf(looksPageArea(entry, page));
    ASSERT_GE(index, 0);
    ASSERT_TRUE(tabs->isTabVisible(index));
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_TRUE(waitFor([&] { return tabs->currentIndex() == index; }));
}

} // namespace

// New of each deal kind the clerk is offered, pressed (Alt+N) while the
// focus is in a box of another page of the deal before: the new deal comes
// up on its first page, at the top of the page, with the focus in the
// page's first box, and stays there once the window is the active one again.
TEST(EntryPagesInTheProgram, NewOfEachKindOpensOnItsFirstPageWithTheFocusInItsFirstBox) {
    int chosen = RegNew::dtTitleRegistration;
    QPointer<QWidget> answered; // the dialog whose button is pressed
    int boxesBefore = 0; // the boxes seen when the dialog was answered
    ProgramClerk clerk([&chosen, &answered, &boxesBefore](QWidget* modal, QStringList& boxes) {
        if (modal == answered) {
            // A question the answer brought up instead of closing the dialog
            // (another window's command on the dialog's key): the dialog is
            // cancelled, the question stays named.
            if (boxes.size() > boxesBefore)
                QTimer::singleShot(0, static_cast<TRegNewForm*>(modal)->btnCancel,
                                   [cancel = static_cast<TRegNewForm*>(modal)->btnCancel] { clicks::clickButton(cancel); });
            return true;
        }
        auto* dialog = qobject_cast<TRegNewForm*>(modal);
        if (!dialog) {
            boxes << QString::fromLatin1(modal->metaObject()->className()) + ": " + modal->windowTitle();
            pressAsClerk(modal, Qt::Key_Escape);
            return true;
        }
        QRadioButton* type = dialog->typeButtons.value(chosen);
        if (!type || !type->isEnabled()) {
            boxes << QStringLiteral("type %1 not offered").arg(chosen);
            QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
            return true;
        }
        QTest::mouseClick(type, Qt::LeftButton, {}, QPoint(8, type->height() / 2));
        // Every box of the dialog has room for the longest value it takes.
        for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
            if (!box->isVisibleTo(dialog) || box->maxLength() > 100
                || qobject_cast<QComboBox*>(box->parentWidget()))
                continue;
            QStyleOptionFrame option;
            option.initFrom(box);
            const int room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).width() - 4;
            const int longest = box->fontMetrics().horizontalAdvance(QString(box->maxLength(), u'W'));
            if (room < longest)
                boxes << QStringLiteral("%1 of %2: %3 pixels for %4 characters (%5 pixels)")
                             .arg(box->objectName(), RegNew::CaptionOf(chosen))
                             .arg(room)
                             .arg(box->maxLength())
                             .arg(longest);
        }
        QPushButton* button = dialog->btnDone;
        if (!button->isEnabled()) {
            // The deal comes from the state's answer for a tag.
            QTest::mouseClick(dialog->edPlateBox, Qt::LeftButton);
            typeAsClerk(dialog->edPlateBox, "2DX4817");
            QTest::mouseClick(dialog->rbSkip, Qt::LeftButton, {}, QPoint(8, dialog->rbSkip->height() / 2));
            button = dialog->btnPreload;
        }
        answered = dialog;
        boxesBefore = boxes.size();
        // Pressed once the clerk's timer has returned: the button may open
        // boxes of its own. Title Only is done with the button's key, Alt+D,
        // which is the dialog's and not the entry window's Delete.
        if (chosen == RegNew::dtTitleOnly && button == dialog->btnDone)
            QTimer::singleShot(0, dialog, [dialog] {
                pressAsClerk(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_D, Qt::AltModifier);
            });
        else
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        return true;
    });
    RunningProgram program;
    ASSERT_TRUE(program.start());
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    clerk.boxes.clear(); // the log-on's notice

    struct Case {
        int type;
        EntryPage page;
    };
    const QList<Case> cases{
        {RegNew::dtTitleRegistration, EntryPage::Owner},   {RegNew::dtTempTag60, EntryPage::Owner},
        {RegNew::dtTitleOnly, EntryPage::Owner},           {RegNew::dtTagOnly, EntryPage::Owner},
        {RegNew::dtTagReturn, EntryPage::Owner},           {RegNew::dtTagTransfer, EntryPage::Owner},
        {RegNew::dtRenewal, EntryPage::Renewal},           {RegNew::dtSubstituteTag, EntryPage::Renewal},
        {RegNew::dtSubstituteSticker, EntryPage::Renewal}, {RegNew::dtDuplicateRegistration, EntryPage::Renewal},
        {RegNew::dtDuplicateTitle, EntryPage::Duplicate},  {RegNew::dtAdminFlags, EntryPage::AdminFlags},
        {RegNew::dtAddressChange, EntryPage::AddressChange},
        // Once more after a deal on another page than the Owner page.
        {RegNew::dtTitleRegistration, EntryPage::Owner},   {RegNew::dtTempTag60, EntryPage::Owner},
    };
    RegEntryWindow* entry = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(RegNew::CaptionOf(c.type).toStdString());
        chosen = c.type;
        if (!entry) {
            // The first deal from the registration list's New.
            QToolButton* button = nullptr;
            for (QToolButton* b : list->findChildren<QToolButton*>())
                if (b->defaultAction() == list->actNew)
                    button = b;
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
            ASSERT_TRUE(waitFor([] {
                return RegEntryWindow::Instance() && !RegEntryWindow::Instance()->session().currentControl().isEmpty();
            })) << clerk.boxes.join('|').toStdString();
            entry = RegEntryWindow::Instance();
        } else {
            // The clerk is in a box of the Vehicle page (or of the page the
            // deal shows) and presses Alt+N.
            if (entry->RegEntryPageControl->isTabVisible(
                    entry->RegEntryPageControl->indexOf(looksPageArea(entry, EntryPage::Vehicle))))
                looksClickTab(entry, EntryPage::Vehicle);
            ASSERT_TRUE(waitFor([&] { return entry->isAncestorOf(QApplication::focusWidget()); }))
                << looksFocusedBox(entry).toStdString();
            const QString before = entry->session().currentControl();
            pressAsClerk(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
            ASSERT_TRUE(waitFor([&] { return entry->session().currentControl() != before; }))
                << clerk.boxes.join('|').toStdString();
        }
        // The window is the active one again and the focus settled in it.
        const auto settled = [&] {
            QWidget* first = looksFirstBox(entry, c.page);
            QWidget* focus = QApplication::focusWidget();
            return entry->isActiveWindow() && looksShownPage(entry) == c.page && first && focus
                   && (focus == first || first->isAncestorOf(focus));
        };
        const bool arrived = waitFor(settled, 5000);
        QCoreApplication::processEvents();
        QWidget* first = looksFirstBox(entry, c.page);
        EXPECT_TRUE(arrived && settled())
            << "page " << int(looksShownPage(entry)) << " (wanted " << int(c.page) << "), focus in "
            << looksFocusedBox(entry).toStdString() << ", first box "
            << (first ? first->objectName().toStdString() : std::string("none"));
        EXPECT_EQ(looksPageArea(entry, c.page)->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
        clerk.boxes.clear();
        entry->window()->grab().save(looksPicture(QStringLiteral("new-%1").arg(c.type)));
        if (c.type == RegNew::dtAdminFlags) {
            // The state's answer named the tag's type; the page names it and takes no change.
            auto* tagType = qobject_cast<QComboBox*>(entry->binder().widget(F::mcbAFTagType));
            EXPECT_TRUE(tagType->currentText().contains("PASSENGER")) << tagType->currentText().toStdString();
            EXPECT_FALSE(tagType->isEnabled());
        }
    }
}
