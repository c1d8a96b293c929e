// Every page of the deal entry window in the running program at 1366x768:
// a deal of each kind opened from the registration list, each of its pages
// shown in turn and measured on the real widgets. No page needs a
// horizontal scroll bar, no box sticks out of the box it sits in or covers
// another, every shown text fits its widget, every shown field has its
// caption beside it, and every caption shown is the caption table's (so
// none is a control's name cut into words); the Owner page's list boxes
// are as wide as their longest item. With PLOVAN_SCREENSHOT_DIR set, each page is saved there
// as a picture.
#include "core/forms/MapItemList.h"
#include "core/forms/TMapComboBox.h"
#include "entry/model/ControlCaption.h"
#include "entry/model/DealSession.h"
#include "entry/model/PageLayout.h"
#include "entry/ui/FieldBinder.h"
#include "entry/ui/RegEntryWindow.h"
#include "host/workflow/TfrmReglist.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <gtest/gtest.h>
#include <optional>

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
        {"P0000002", "title-individual", with({{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                               {"OwnNames", "1"}, {"LienNames", "1"}})},
        {"P0000003", "title-lease", with({{"PlateTagCode", "N"}, {"TransType", "REGT"}, {"Own1Type", "L"},
                                          {"OwnNames", "1"}, {"LienNames", "N"}})},
        {"P0000004", "temp-tag-60-day", with({{"PlateTagCode", "X"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                              {"OwnNames", "1"}})},
        {"P0000005", "tag-return", with({{"PlateTagCode", "CP"}, {"TransType", "REGT"}, {"Own1Type", "I"},
                                         {"OwnNames", "1"}})},
        {"P0000006", "renewal", with({{"PlateTagCode", "SR"}, {"TransType", "RENI"}, {"Own1Type", "I"}})},
        {"P0000007", "duplicate-title", with({{"PlateTagCode", "LR"}, {"TransType", "REGT"}, {"Own1Type", "I"}})},
        {"P0000008", "admin-flags", with({{"PlateTagCode", "AF"}, {"TransType", "REGT"}, {"Own1Type", "I"}})},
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

} // namespace

TEST(EntryPagesInTheProgram, EveryPageOfEveryDealKindFitsTheScreen) {
    ProgramClerk clerk;
    RunningProgram program;
    ASSERT_TRUE(program.start());
    program.form().resize(1366, 768);
    QStringList controls;
    for (const Deal& deal : deals()) {
        QList<std::pair<QString, QString>> fields{{"Control", deal.control}, {"TransactionStatus", "I"}};
        RunningProgram::addDeal(fields + deal.fields);
        controls << deal.control;
    }
    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    list->RefreshList();
    list->SelectControls(controls);
    ASSERT_EQ(list->SelectedCount(), controls.size()) << clerk.boxes.join('|').toStdString();
    list->actOpenExecute();
    ASSERT_TRUE(waitFor([] { return RegEntryWindow::Instance() && RegEntryWindow::Instance()->activations() == 1; }));
    RegEntryWindow* entry = RegEntryWindow::Instance();
    QCoreApplication::processEvents();

    const QString pictures = qEnvironmentVariable("PLOVAN_SCREENSHOT_DIR");
    if (!pictures.isEmpty())
        QDir().mkpath(pictures);
    QTabWidget* tabs = entry->RegEntryPageControl;
    int pagesSeen = 0;
    for (const Deal& deal : deals()) {
        const int index = entry->ControlCombo->findText(QString::fromLatin1(deal.control));
        ASSERT_GE(index, 0) << deal.control;
        entry->session().selectDeal(index);
        QCoreApplication::processEvents();
        ASSERT_EQ(entry->session().currentControl(), deal.control);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (!tabs->isTabVisible(tab))
                continue;
            tabs->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(tab));
            ASSERT_TRUE(scroll);
            const QString page = tabs->tabText(tab).remove(u'&');
            EXPECT_EQ(faultsOf(scroll, entry->session().model()), QStringList{}) << deal.kind << ", page " << page.toStdString();
            // The Owner page's list boxes show every item of theirs whole.
            if (scroll->widget()->objectName() == ControlRegistry::sheetName(EntryPage::Owner))
                EXPECT_EQ(cutListsOf(scroll), QStringList{}) << deal.kind << ", page " << page.toStdString();
            // No page but the shown one has a widget on the screen.
            for (int other = 0; other < tabs->count(); ++other)
                if (other != tab)
                    EXPECT_FALSE(tabs->widget(other)->isVisible()) << deal.kind << " shows " << other;
            ++pagesSeen;
            if (!pictures.isEmpty()) {
                // The window with the page at its top, and the whole page when it is taller.
                const QString name = QStringLiteral("%1/%2-%3").arg(pictures, QString::fromLatin1(deal.kind),
                                                                    page.toLower().replace(u'/', u'-').replace(u' ', u'-'));
                scroll->verticalScrollBar()->setValue(0);
                QCoreApplication::processEvents();
                program.form().grab().save(name + QStringLiteral(".png"));
                if (scroll->verticalScrollBar()->maximum() > 0)
                    scroll->widget()->grab().save(name + QStringLiteral("-whole.png"));
            }
        }
    }
    EXPECT_GE(pagesSeen, 20);
    entry->close();
}
