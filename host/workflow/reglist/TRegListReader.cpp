#include "host/workflow/reglist/TRegListReader.h"

#include "core/config/TGlobal.h"
#include "core/data/DealColumns.h"
#include "core/data/DealListMirror.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/shown/ShownDeal.h"
#include "platform/Clock.h"
#include "platform/db/TextMirror.h"

#include <vector>

TRegListReader::Context TRegListReader::CurrentContext() {
    return {RegDataModule ? ShownDeal::Table(*RegDataModule).tableName().toLower() : QString(), plat::clock().today(),
            CompanyType(), Settings ? Settings->StationType() : 0};
}

int TRegListReader::CompanyType() {
    return ActiveCompany ? int(ActiveCompany->CompType) : 0;
}

bool TRegListReader::LocateDeal(const QString& control) {
    if (!RegDataModule || control.isEmpty()) return false;
    db::Table& t = ShownDeal::Table(*RegDataModule);
    if (!t.active()) t.open();
    return !t.isEmpty() && t.locate(QStringLiteral("Control"), control);
}

namespace {

// The few texts many rows share (a status caption, a type text), each made
// once per read: `make` runs for a key not met yet. The keys may lie in the
// reader's buffer: what is kept is copied.
class SharedTexts {
public:
    template <typename Make>
    QStringView of(QStringView a, QStringView b, QStringView c, Make make) {
        // Deals read one after the other often share their codes: the last
        // one met is tried first.
        if (last_ < entries_.size() && entries_[last_].is(a, b, c)) return entries_[last_].text;
        for (last_ = 0; last_ < entries_.size(); ++last_)
            if (entries_[last_].is(a, b, c)) return entries_[last_].text;
        if (entries_.size() >= Limit) entries_.clear(); // not a code: never mind sharing
        entries_.push_back({a.toString(), b.toString(), c.toString(), make()});
        last_ = entries_.size() - 1;
        return entries_.back().text;
    }

private:
    static constexpr std::size_t Limit = 64;
    struct Entry {
        QString a, b, c, text;
        bool is(QStringView ka, QStringView kb, QStringView kc) const {
            return SameShortText(a, ka) && SameShortText(b, kb) && SameShortText(c, kc);
        }
    };
    std::vector<Entry> entries_;
    std::size_t last_ = 0;
};

} // namespace

std::vector<TRegListRow> TRegListReader::ReadDeals(db::Table& t, const std::vector<qint64>* ids) {
    // Each row is built as its deal is read, from views of the reader's
    // texts (no string per field: the row copies what it shows into its
    // block of texts), each field taken by its name in the mirror's list.
    const Context context = CurrentContext();
    SharedTexts captions, typeTexts;
    std::vector<TRegListRow> rows;
    if (ids) rows.reserve(ids->size());
    QString ownerName; // written again for each deal
    const auto build = [&](db::TextRow& r) {
        TRegDataModule::OwnerDisplayNameInto(ownerName, r.text(DealListField("Own1Type")),
                                             r.text(DealListField("Own1LastName")),
                                             r.text(DealListField("Own1FirstName")),
                                             r.text(DealListField("Own1MiddleName")));
        TRegListDealView d;
        d.control = r.text(DealListField("Control"));
        d.ownerName = ownerName;
        d.titleNum = r.text(DealListField("TitleNum"));
        d.notaryDate = r.text(DealListField("NotaryDate"));
        d.plate = r.text(DealListField("Plate"));
        d.sticker = r.text(DealListField(DealColumns::Sticker));
        d.plateTagCode = r.text(DealListField("PlateTagCode"));
        d.transactionStatus = r.text(DealListField("TransactionStatus"));
        d.transType = r.text(DealListField("TransType"));
        d.eftAmount = r.text(DealListField("EFTAmount"));
        d.localTax = r.text(DealListField("LocalTax"));
        d.vehWeightOverride = r.text(DealListField("VehWeightOverride"));
        d.tradeBody = r.text(DealListField("TradeBody"));
        const QStringView emission = r.text(DealListField("PlateEmissionCode"));
        const QStringView emisTest = r.text(DealListField("EmisTestType"));
        d.plateTagCodeText = typeTexts.of(d.plateTagCode, emission, emisTest, [&] {
            return TRegDataModule::PlateTagCodeText(d.plateTagCode.left(2).toString(), emission.toString(),
                                                    emisTest.toString());
        });
        const QStringView caption = captions.of(d.transactionStatus, d.plateTagCode, QStringView(), [&] {
            return TRegDataModule::StatusCaption(d.transactionStatus.toString(), QString(), d.plateTagCode.toString(),
                                                 context.stationType);
        });
        rows.push_back(TRegListRowBuilder::Build(d, caption, context.companyType, context.today));
        rows.back().order = r.id;
        return true;
    };
    if (ids)
        t.readTexts(*ids, DealListMirror().fields(), build);
    else
        t.readMirroredTexts(DealListMirror(), build);
    return rows;
}

std::vector<TRegListRow> TRegListReader::ReadFiltered(db::Query& q, const TRegFilterQuery& query, bool tempTagsOnly,
                                                      std::size_t expected) {
    q.close();
    q.clearParams();
    q.setSql(query.lines);
    for (int i = 0; i < query.params.size(); ++i)
        q.setParam(i, query.params[i]);
    const Context context = CurrentContext();
    std::vector<TRegListRow> rows;
    rows.reserve(expected);
    // Each row is built as the answer is read (the file's read lock is held
    // meanwhile: building a row costs less than reading it).
    q.readRows([&](const db::Query::Row& r) {
        TRegListDeal d;
        d.control = r.text(0);
        d.ownerName = TRegListRowBuilder::FilteredOwnerName(r.text(1), r.text(3), r.text(2), r.isNull(2));
        d.titleNum = r.text(4);
        d.notaryDate = r.text(5);
        d.plateTagCode = r.text(6);
        d.plate = r.text(8);
        d.transactionStatus = r.text(9);
        d.transType = r.text(10);
        d.sticker = r.text(12);
        d.tempTagStatus = r.text(13);
        d.eftAmount = r.text(15);
        d.vehWeightOverride = r.text(16);
        d.localTax = r.text(17);
        d.plateTagCodeText = TRegDataModule::PlateTagCodeText(d.plateTagCode.left(2), r.text(18), r.text(19));
        rows.push_back(TRegListRowBuilder::BuildFiltered(
            d, TRegDataModule::StatusCaption(d.transactionStatus, QString(), d.plateTagCode, context.stationType),
            context.companyType, context.today, tempTagsOnly));
        rows.back().order = qint64(rows.size()); // the answer's order
        return true;
    });
    return rows;
}
