// The deal field binding moved over a real company database: every
// (loader, control, field) row loads into its control, saves back when the
// control changed, and writes nothing when it did not.

#include "core/data/TableDefs.h"
#include "core/forms/loader/DataSetRow.h"
#include "entry/model/fields/DealBinding.h"
#include "entry/model/fields/DealLoaders.h"
#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"
#include "entry/model/fields/PageLayout.h"
#include "entry/model/rules/DealSnapshot.h"
#include "tests/common/RegFixture.h"

#include <QSet>

namespace {

const QString kControl = QStringLiteral("T0000001");

// Records what a loader writes into the row it wraps.
class RecordingRow : public LoaderRow {
public:
    explicit RecordingRow(LoaderRow& inner) : inner_(inner) {}
    QString fieldText(const QString& f) const override { return inner_.fieldText(f); }
    void setFieldText(const QString& f, const QString& t) override {
        writes << f;
        inner_.setFieldText(f, t);
    }
    bool isEditing() const override { return inner_.isEditing(); }
    void edit() override { inner_.edit(); }
    void post() override { inner_.post(); }
    QStringList writes;

private:
    LoaderRow& inner_;
};

const db::FieldDef& fieldDef(LoaderId loader, const QString& field) {
    static const db::TableDef regt = TableDefs::Definition(TableDefs::tiRegt);
    static const db::TableDef regt2 = TableDefs::Definition(TableDefs::tiRegt2);
    const db::FieldDef* f = (DealBinding::onRegt2(loader) ? regt2 : regt).field(field);
    if (!f)
        throw std::runtime_error("no field " + field.toStdString());
    return *f;
}

// A stored value the control can show, different for `variant` 0 and 1.
QString valueFor(const BindingRow& r, int variant) {
    const db::FieldDef& f = fieldDef(r.loader, QString::fromLatin1(r.field));
    const ControlDef& c = ControlRegistry::def(r.control);
    switch (c.type) {
    case ControlType::DateEdit:
        return variant ? QStringLiteral("20250704") : QStringLiteral("20240315");
    case ControlType::CurrencyEdit:
        return variant ? QStringLiteral("98765") : QStringLiteral("12345");
    case ControlType::CheckBox:
        return variant ? QStringLiteral("N") : QStringLiteral("Y");
    case ControlType::MapCombo:
        if (!c.items.isEmpty()) {
            const QString item = c.items.at(variant % c.items.size());
            return item.mid(item.indexOf(u'|') + 1);
        }
        break;
    default:
        break;
    }
    if (f.type != db::FieldType::Alpha && f.type != db::FieldType::Memo)
        return variant ? QStringLiteral("4321") : QStringLiteral("1234");
    const QString base = variant ? QStringLiteral("ZY98") : QStringLiteral("AB12");
    return base.left(qMax(1, f.size));
}

class DealBindingRoundTrip : public RegFixture {
protected:
    void insertDeal(const QHash<QString, QString>& regtValues, const QHash<QString, QString>& regt2Values) {
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        QList<std::pair<QString, QString>> a{{"Control", kControl}};
        for (auto it = regtValues.cbegin(); it != regtValues.cend(); ++it)
            a.append({it.key(), it.value()});
        addDeal(regt, a);
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        QList<std::pair<QString, QString>> b{{"Control", kControl}};
        for (auto it = regt2Values.cbegin(); it != regt2Values.cend(); ++it)
            b.append({it.key(), it.value()});
        addDeal(regt2, b);
    }

    // Loads one loader's rows from a deal holding variant-0 values, checks
    // them, saves unchanged, changes every control to variant 1, saves again.
    void roundTrip(LoaderId loader) {
        SCOPED_TRACE(DealBinding::loaderName(loader).toStdString());
        QHash<QString, QString> values;
        for (const BindingRow& r : DealBinding::rowsOf(loader))
            if (!values.contains(QString::fromLatin1(r.field)))
                values.insert(QString::fromLatin1(r.field), valueFor(r, 0));
        const bool two = DealBinding::onRegt2(loader);
        insertDeal(two ? QHash<QString, QString>{} : values, two ? values : QHash<QString, QString>{});

        db::Table table(QString::fromLatin1(db::Database::CompanyAlias), two ? "Regt2" : "Regt");
        table.open();
        DataSetRow dataRow(table);
        RecordingRow row(dataRow);
        FieldModel model;
        EntryHooks hooks;
        DealLoaders loaders(model, &hooks);
        loaders.setRows(&row, &row);
        TLoader* l = loaders.loader(loader);

        l->Load();
        for (const BindingRow& r : DealBinding::rowsOf(loader))
            EXPECT_EQ(model.storage(r.control), values.value(QString::fromLatin1(r.field)))
                << ControlRegistry::nameOf(r.control).toStdString() << " <- " << r.field;

        l->Save();
        EXPECT_TRUE(row.writes.isEmpty()) << row.writes.join(',').toStdString();

        QHash<QString, QString> changed;
        for (const BindingRow& r : DealBinding::rowsOf(loader)) {
            const QString v = valueFor(r, 1);
            if (changed.contains(QString::fromLatin1(r.field)))
                continue; // a field edited by two controls of one loader: the first stands
            changed.insert(QString::fromLatin1(r.field), v);
            model.setStorage(r.control, v);
        }
        row.writes.clear();
        l->Save();
        table.refresh();
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            EXPECT_EQ(dataRow.fieldText(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(QSet<QString>(row.writes.cbegin(), row.writes.cend()).size(), changed.size());
    }
};

TEST_F(DealBindingRoundTrip, EveryLoaderRowLoadsSavesAndLeavesUnchangedFieldsAlone) {
    for (int i = 0; i < LoaderCount; ++i) {
        roundTrip(LoaderId(i));
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        regt.open();
        while (!regt.isEmpty())
            regt.deleteRecord();
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        regt2.open();
        while (!regt2.isEmpty())
            regt2.deleteRecord();
    }
}

TEST_F(DealBindingRoundTrip, AnEmptyDealWritesOnlyTheMoneyFieldsAsZero) {
    insertDeal({}, {});
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    DataSetRow dataRow(regt);
    RecordingRow row(dataRow);
    FieldModel model;
    DealLoaders loaders(model, nullptr);
    loaders.setRows(&row, &row);
    TLoader* l = loaders.loader(LoaderId::RegTitleLoader);
    l->Load();
    l->Save();
    QStringList money;
    for (const BindingRow& r : DealBinding::rowsOf(LoaderId::RegTitleLoader))
        if (ControlRegistry::def(r.control).type == ControlType::CurrencyEdit)
            money << QString::fromLatin1(r.field);
    row.writes.sort();
    money.sort();
    EXPECT_EQ(row.writes, money);
    for (const QString& f : money)
        EXPECT_EQ(dataRow.fieldText(f), "0") << f.toStdString();
}

TEST_F(DealBindingRoundTrip, ACodedFieldWithoutAListSurvivesLoadAndSave) {
    insertDeal({{"VehFuel", "G"}, {"VehBody", "4D"}}, {});
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    DataSetRow row(regt);
    FieldModel model;
    EntryHooks hooks;
    DealLoaders loaders(model, &hooks);
    loaders.setRows(&row, &row);
    loaders.loader(LoaderId::RegTitleLoader)->Load();
    EXPECT_TRUE(model.mapListOff(FieldId::mcbVehFuel));
    EXPECT_EQ(model.text(FieldId::mcbVehFuel), "G");
    loaders.loader(LoaderId::RegTitleLoader)->Save();
    regt.refresh();
    EXPECT_EQ(row.fieldText("VehFuel"), "G");
    EXPECT_EQ(row.fieldText("VehBody"), "4D");
}

// X and XI deals: OutOfStateTitle is edited by the previous-title edit of the
// temporary-tag loader and the ownership-document edit of ldrRegTitle; the
// secondary loader saves first, so the primary's control wins.
TEST_F(DealBindingRoundTrip, SharedOutOfStateTitleFollowsTheChangedControlAndThePrimaryWins) {
    struct Case {
        const char* primary;   // edVehPrevTitleNum, "" = unchanged
        const char* secondary; // edOOSTitleNum, "" = unchanged
        const char* stored;
    };
    const Case cases[] = {
        {"", "", "OLD1"},
        {"", "SEC2", "SEC2"},
        {"PRI3", "", "PRI3"},
        {"PRI4", "SEC4", "PRI4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.primary) + "/" + c.secondary);
        insertDeal({{"PlateTagCode", "X"}, {"OutOfStateTitle", "OLD1"}}, {});
        db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
        regt.open();
        db::Table regt2(QString::fromLatin1(db::Database::CompanyAlias), "Regt2");
        regt2.open();
        DataSetRow row(regt), row2(regt2);
        FieldModel model;
        EntryHooks hooks;
        DealLoaders loaders(model, &hooks);
        loaders.setRows(&row, &row2);
        loaders.loadDeal("X");
        EXPECT_EQ(model.text(FieldId::edVehPrevTitleNum), "OLD1");
        EXPECT_EQ(model.text(FieldId::edOOSTitleNum), "OLD1");
        if (*c.primary)
            model.userText(FieldId::edVehPrevTitleNum, c.primary);
        if (*c.secondary)
            model.userText(FieldId::edOOSTitleNum, c.secondary);
        loaders.saveDeal("X");
        regt.refresh();
        EXPECT_EQ(row.fieldText("OutOfStateTitle"), c.stored);
        while (!regt.isEmpty())
            regt.deleteRecord();
        while (!regt2.isEmpty())
            regt2.deleteRecord();
    }
}

TEST(DealBinding, LoadersByDealTypeAndTableSizes) {
    EXPECT_EQ(DealBinding::primaryLoaderFor("LR"), LoaderId::RegDuplicateTitleLoader);
    EXPECT_EQ(DealBinding::primaryLoaderFor("SW"), LoaderId::RegRenewalLoader);
    EXPECT_EQ(DealBinding::primaryLoaderFor("XI"), LoaderId::RegTitle60dayTempTagLoader);
    EXPECT_EQ(DealBinding::secondaryLoaderFor("XI"), LoaderId::ldrRegTitle);
    EXPECT_EQ(DealBinding::secondaryLoaderFor("MA"), LoaderId::ldrAddCh);
    EXPECT_EQ(DealBinding::secondaryLoaderFor("SI"), LoaderId::Count);
    EXPECT_EQ(DealBinding::primaryLoaderFor("N"), LoaderId::RegTitleLoader);
    // An X deal saves the gross weight through the GVW box, a regular deal through the edit.
    auto fieldOf = [](LoaderId l, FieldId c) {
        for (const BindingRow& r : DealBinding::rowsOf(l))
            if (r.control == c)
                return QString::fromLatin1(r.field);
        return QString();
    };
    EXPECT_EQ(fieldOf(LoaderId::RegTitle60dayTempTagLoader, FieldId::mcbVehGVW), "VehGrossWeight");
    EXPECT_EQ(fieldOf(LoaderId::RegTitleLoader, FieldId::edVehGVW), "VehGrossWeight");
    EXPECT_EQ(fieldOf(LoaderId::RegTitle60dayTempTagLoader, FieldId::edVehGVW), "");
    EXPECT_EQ(DealBinding::rowsOf(LoaderId::Regt2Loader).size(), 10);
    EXPECT_EQ(DealBinding::rowsOf(LoaderId::ldrAddCh).size(), 13);
}

// Every box of every page that takes typed text takes no more characters
// than what keeps the text in the deal: its plain field, or what the form's
// handlers keep it in (the deal's record of the owners' names, a lessee's
// name, a city with its overflow, a tag or sticker number); a VIN its 17.
// Only the boxes that keep the code of an item picked from their list, and
// the Admin Flags page's, which shows what the host sent and takes
// nothing, have none.
TEST(DealBinding, EveryTypedBoxTakesNoMoreThanWhatKeepsIt) {
    const QSet<FieldId> showOnly{FieldId::edtAFOwner, FieldId::edtAFVIN, FieldId::edtAFTag, FieldId::edtAFCount};
    int boxes = 0;
    for (const PageLayout::Page& page : PageLayout::all())
        for (const QString& name : PageLayout::readingOrder(page.page)) {
            const FieldId id = ControlRegistry::idOf(name);
            const ControlType type = ControlRegistry::def(id).type;
            if (type != ControlType::Edit && type != ControlType::Combo)
                continue;
            SCOPED_TRACE(name.toStdString());
            ++boxes;
            const int width = DealBinding::boxWidth(id);
            if (showOnly.contains(id) || DealBinding::keepsListCode(id)) {
                EXPECT_EQ(width, 0);
                continue;
            }
            EXPECT_GT(width, 0);
            // A make box shows the make's name with its code; the code is kept.
            if (DealBinding::fieldWidth(id) > 0 && id != FieldId::cbSIVehMake) {
                EXPECT_LE(width, DealBinding::fieldWidth(id));
            }
        }
    EXPECT_GT(boxes, 150);
    // The owners' names as the deal's record keeps them.
    EXPECT_EQ(DealBinding::boxWidth(FieldId::edOwn1FirstMiddleCompany), decltype(DealSnapshot::Own1Name)::width);
    EXPECT_EQ(DealBinding::boxWidth(FieldId::edOwn1LastNameContinuation),
              decltype(DealSnapshot::Own1LastName)::width);
    EXPECT_EQ(DealBinding::boxWidth(FieldId::edOwn2FirstMiddle), decltype(DealSnapshot::Own2FirstMiddle)::width);
    const struct {
        FieldId box;
        int width;
    } widths[]{
        {FieldId::edTagStickerCurrentTagNumber, 10}, // a transfer's current tag, the deal's Plate
        {FieldId::edVINOriginal, 17},                // the plate's VIN
        {FieldId::edVINforTempTagTransfer, 17},
        {FieldId::edDuplicateTitleVIN, 17},
        {FieldId::edtTrade1Vin, 22},                 // its field, TradeVIN
        {FieldId::edLesseeLastName2, 45},
        {FieldId::mcbOwn2City, 30},                  // 20 in OwnDwellCity, the rest beside it
        {FieldId::cbBeneSuffix, 4},                  // beside the relation and date of birth in 20
        {FieldId::edRenNewExpirationYear, 4},
        {FieldId::mcbVehMVAInsuranceCode, 8},
        {FieldId::cbOwn2County, 22},
        {FieldId::edOwn1State, 2},
    };
    for (const auto& w : widths)
        EXPECT_EQ(DealBinding::boxWidth(w.box), w.width) << ControlRegistry::nameOf(w.box).toStdString();
}

} // namespace
