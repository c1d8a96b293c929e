#include "host/workflow/reglist/TRegListReader.h"

#include "core/config/TGlobal.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "platform/Clock.h"

#include <QHash>

TRegListReader::Context TRegListReader::CurrentContext() {
    return {RegDataModule ? RegDataModule->RegTbl.tableName().toLower() : QString(), plat::clock().today(),
            ActiveCompany ? int(ActiveCompany->CompType) : 0, Settings ? Settings->StationType() : 0};
}

namespace {

// The deal fields a row is built from, in the order they are read.
enum DealField : int {
    dfControl, dfTitleNum, dfNotaryDate, dfPlate, dfSticker, dfPlateTagCode, dfStatus, dfTransType, dfEft,
    dfLocalTax, dfDocScan, dfTradeBody, dfOwn1Type, dfOwn1LastName, dfOwn1FirstName, dfOwn1MiddleName,
    dfPlateEmissionCode, dfEmisTestType,
};
const QStringList& dealFields() {
    static const QStringList fields = {"Control",       "TitleNum",       "NotaryDate",       "Plate",
                                       "Lien1FirstName", "PlateTagCode",  "TransactionStatus", "TransType",
                                       "EFTAmount",     "LocalTax",       "VehWeightOverride", "TradeBody",
                                       "Own1Type",      "Own1LastName",   "Own1FirstName",    "Own1MiddleName",
                                       "PlateEmissionCode", "EmisTestType"};
    return fields;
}

// The few texts many rows share (a status caption, a type text), each made
// once per read: `make` runs for a key not met yet.
class SharedTexts {
public:
    template <typename Make>
    const QString& of(const QString& a, const QString& b, const QString& c, Make make) {
        for (const Entry& e : entries_)
            if (e.a == a && e.b == b && e.c == c) return e.text;
        if (entries_.size() >= Limit) entries_.clear(); // not a code: never mind sharing
        entries_.push_back({a, b, c, make()});
        return entries_.back().text;
    }

private:
    static constexpr std::size_t Limit = 64;
    struct Entry {
        QString a, b, c, text;
    };
    std::vector<Entry> entries_;
};

} // namespace

std::vector<TRegListRow> TRegListReader::ReadDeals(db::Table& t, const std::vector<qint64>* ids) {
    // The texts of the fields the row shows and is sorted by, first (the
    // deal table is in insertion order: its row ids are the rows' order);
    // then each row built in its place, so no row is moved as the list grows.
    std::vector<db::TextRow> read;
    if (ids)
        read.reserve(ids->size());
    const auto keep = [&](db::TextRow& r) {
        read.push_back(std::move(r));
        return true;
    };
    if (ids)
        t.readTexts(*ids, dealFields(), keep);
    else
        t.readTexts(dealFields(), keep);
    const Context context = CurrentContext();
    SharedTexts captions, typeTexts;
    std::vector<TRegListRow> rows;
    rows.reserve(read.size());
    for (db::TextRow& r : read) {
        std::vector<QString>& f = r.texts;
        TRegListDeal d;
        d.control = std::move(f[dfControl]);
        d.ownerName = TRegDataModule::OwnerDisplayName(f[dfOwn1Type], f[dfOwn1LastName], f[dfOwn1FirstName],
                                                       f[dfOwn1MiddleName]);
        d.titleNum = std::move(f[dfTitleNum]);
        d.notaryDate = std::move(f[dfNotaryDate]);
        d.plate = std::move(f[dfPlate]);
        d.lien1FirstName = std::move(f[dfSticker]);
        d.plateTagCode = std::move(f[dfPlateTagCode]);
        d.transactionStatus = std::move(f[dfStatus]);
        d.transType = std::move(f[dfTransType]);
        d.eftAmount = std::move(f[dfEft]);
        d.localTax = std::move(f[dfLocalTax]);
        d.vehWeightOverride = std::move(f[dfDocScan]);
        d.tradeBody = std::move(f[dfTradeBody]);
        d.plateTagCodeText = typeTexts.of(d.plateTagCode, f[dfPlateEmissionCode], f[dfEmisTestType], [&] {
            return TRegDataModule::PlateTagCodeText(d.plateTagCode.left(2), f[dfPlateEmissionCode],
                                                    f[dfEmisTestType]);
        });
        const QString& caption = captions.of(d.transactionStatus, d.plateTagCode, QString(), [&] {
            return TRegDataModule::StatusCaption(d.transactionStatus, QString(), d.plateTagCode, context.stationType);
        });
        rows.push_back(TRegListRowBuilder::Build(d, caption, context.companyType, context.today));
        rows.back().order = r.id;
        r.texts = {}; // given back as the rows are built
    }
    return rows;
}

namespace {

// `row`'s texts that equal those of `shown` become `shown`'s (shared).
void shareTexts(TRegListRow& row, const TRegListRow& shown) {
    if (row.caption == shown.caption) row.caption = shown.caption;
    for (std::size_t i = 0; i < row.sub.size(); ++i)
        if (row.sub[i] == shown.sub[i]) row.sub[i] = shown.sub[i];
}

} // namespace

std::vector<TRegListRow> TRegListReader::ReadFiltered(db::Query& q, const TRegFilterQuery& query, bool tempTagsOnly,
                                                      const std::vector<TRegListRow>& full) {
    QHash<QString, std::size_t> fullRowOf; // by control number
    fullRowOf.reserve(qsizetype(full.size()));
    for (std::size_t i = 0; i < full.size(); ++i) fullRowOf.insert(full[i].control(), i);
    q.close();
    q.clearParams();
    q.setSql(query.lines);
    for (int i = 0; i < query.params.size(); ++i)
        q.setParam(i, query.params[i]);
    const Context context = CurrentContext();
    std::vector<TRegListRow> rows;
    rows.reserve(full.size()); // the answer's size at most, often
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
        d.lien1FirstName = r.text(12);
        d.lease2NameType = r.text(13);
        d.eftAmount = r.text(15);
        d.vehWeightOverride = r.text(16);
        d.localTax = r.text(17);
        d.plateTagCodeText = TRegDataModule::PlateTagCodeText(d.plateTagCode.left(2), r.text(18), r.text(19));
        rows.push_back(TRegListRowBuilder::BuildFiltered(
            d, TRegDataModule::StatusCaption(d.transactionStatus, QString(), d.plateTagCode, context.stationType),
            context.companyType, context.today, tempTagsOnly));
        rows.back().order = qint64(rows.size()); // the answer's order
        if (const auto shown = fullRowOf.constFind(d.control); shown != fullRowOf.constEnd())
            shareTexts(rows.back(), full[*shown]);
        return true;
    });
    return rows;
}
