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

std::vector<TRegListRow> TRegListReader::ReadDeals(db::Table& t, const std::vector<qint64>* ids,
                                                   std::size_t expected) {
    const Context context = CurrentContext();
    std::vector<TRegListRow> rows;
    rows.reserve(ids ? ids->size() : expected);
    // The fields once; the walk moves their values along.
    const db::Field& control = t["Control"];
    const db::Field& titleNum = t["TitleNum"];
    const db::Field& notaryDate = t["NotaryDate"];
    const db::Field& plate = t["Plate"];
    const db::Field& sticker = t["Lien1FirstName"];
    const db::Field& plateTagCode = t["PlateTagCode"];
    const db::Field& status = t["TransactionStatus"];
    const db::Field& transType = t["TransType"];
    const db::Field& eft = t["EFTAmount"];
    const db::Field& localTax = t["LocalTax"];
    const db::Field& docScan = t["VehWeightOverride"];
    const db::Field& tradeBody = t["TradeBody"];
    // The walk reads the deals in blocks, so another station's save waits at
    // most one block's read; the deal being listed is the current row while its
    // row is built. These are the fields the row and its helpers read.
    static const QStringList listed = {"Control",      "TitleNum",          "NotaryDate",     "Plate",
                                       "Lien1FirstName", "PlateTagCode",    "TransactionStatus", "TransType",
                                       "EFTAmount",    "LocalTax",          "VehWeightOverride", "TradeBody",
                                       "Own1Type",     "Own1LastName",      "Own1FirstName",  "Own1MiddleName",
                                       "PlateEmissionCode", "EmisTestType"};
    const auto visit = [&] {
        TRegListDeal d;
        d.control = control.asString();
        d.ownerName = RegDataModule->OwnerDisplayName();
        d.titleNum = titleNum.asString();
        d.notaryDate = notaryDate.asString();
        d.plate = plate.asString();
        d.lien1FirstName = sticker.asString();
        d.plateTagCode = plateTagCode.asString();
        d.plateTagCodeText = RegDataModule->PlateTagCodeText(d.plateTagCode.left(2));
        d.transactionStatus = status.asString();
        d.transType = transType.asString();
        d.eftAmount = eft.asString();
        d.localTax = localTax.asString();
        d.vehWeightOverride = docScan.asString();
        d.tradeBody = tradeBody.asString();
        TRegListRow row = TRegListRowBuilder::Build(
            d, TRegDataModule::StatusCaption(d.transactionStatus, QString(), d.plateTagCode, context.stationType),
            context.companyType, context.today);
        row.order = t.rowId(); // the deal table is in insertion order: its row ids
        rows.push_back(std::move(row));
        return true;
    };
    if (ids)
        t.walkRows(*ids, listed, visit);
    else
        t.walk(listed, visit);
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
