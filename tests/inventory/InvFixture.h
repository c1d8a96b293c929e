#pragma once

#include "inventory/stock/InvShell.h"
#include "inventory/stock/TInvDM.h"
#include "platform/Clock.h"
#include "platform/db/Connection.h"
#include "tests/common/RegFixture.h"

#include <QVariantMap>

// A data root as at start-up (RegFixture) with the series list and the
// inventory data module made, the clerk CLERK1 logged on and the clock fixed
// at 2026-03-10 10:00. Series:
//   1 plates "PASS" (aa999)        2 stickers "Y"/"2027" (######)   3 unstickers "X"/"VR1A" (######)
//   4 permits "VR"/"VRP" (######)  5 permits "VR"/"VRPIV" (######)  6 salvage "SA"/"SALV" (#######)
//   7 plates "TRUCK" (no template) 8 plates "RANGE" (A0999 .. C0999)
class InvFixture : public RegFixture {
protected:
    void prepareDataRoot() override {
        createAll(AppPaths->DataDir, {TableDefs::Definition(TableDefs::tiIvSelect)});
        db::Database& base = db::Database::atPath(AppPaths->DataDir);
        const struct {
            int id;
            const char *type, *code, *desc, *begin, *end;
        } series[] = {
            {1, "P", "PASS", "PASSENGER", "aa999", "aa999"},
            {2, "Y", "2027", "STICKER 2027", "######", ""},
            {3, "X", "VR1A", "UNSTICKER", "######", ""},
            {4, "VR", "VRP", "PERMIT", "######", ""},
            {5, "VR", "VRPIV", "PERMIT LIEN", "######", ""},
            {6, "SA", "SALV", "SALVAGE", "#######", ""},
            {7, "P", "TRUCK", "TRUCK", "", ""},
            {8, "P", "RANGE", "RANGE", "A0999", "C0999"},
        };
        for (const auto& s : series)
            base.execSql(
                "insert into IvSelect (IvSelectIdCode, IvTagType, IvTagCode, IvDescription, IvCounty, "
                "IvbeginTemplate, IvEndTemplate) values (?, ?, ?, ?, '03', ?, ?)",
                {s.id, s.type, s.code, s.desc, s.begin, s.end});
    }

    void SetUp() override {
        RegFixture::SetUp();
        Settings->SetUserID("CLERK1");
        Settings->SetStationType(0);
        InvHooks() = InvShell();
        InvHooks().postResMessage = [this](int type, int id) { posted_ << id; };
        dm_ = std::make_unique<TInvDM>();
        dm_->SetDatabasePath();
        dm_->OpenInventoryTables();
        dm_->OpenOrderTables();
    }

    void TearDown() override {
        dm_.reset();
        InvHooks() = InvShell();
        RegFixture::TearDown();
    }

    db::Database& inv() { return db::Database::inventory(); }

    // A batch of a series received on a day; returns its id.
    int batch(int seriesId, const QString& low, int count, const QDate& rcvd = QDate(2026, 1, 5)) {
        QString high = low;
        const int id = dm_->AddSeriesBatch(seriesId, low, high, count);
        inv().execSql(
            "update IvMaster set IvRcvdDate = ?, IvSerialHigh = (select max(IvSerial) from IvDetail "
            "where IvMasterID = ?) where MasterIdCode = ?",
            {rcvd, id, id});
        return id;
    }
    // The item of a serial in a batch.
    int item(int masterId, const QString& serial) {
        return inv()
            .scalar("select DetailIdCode from IvDetail where IvMasterID = ? and IvSerial = ?",
                    {masterId, serial})
            .toInt();
    }
    // Sets an item's fields directly (test set-up, no counters moved).
    void setItem(int id, const QVariantMap& fields) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            inv().execSql("update IvDetail set " + it.key() + " = ? where DetailIdCode = ?",
                          {it.value(), id});
    }
    QString field(int id, const QString& name) {
        const QVariant v = inv().scalar("select " + name + " from IvDetail where DetailIdCode = ?", {id});
        return v.isNull() ? QString() : v.toString();
    }
    // Available, unassigned, assigned, count of a batch.
    std::array<int, 4> counters(int masterId) {
        db::Stmt st = inv().connection().prepare(
            "select IvAvailable, IvUnassigned, IvAssigned, IvCount from IvMaster where MasterIdCode = ?");
        st.bindAll({masterId});
        if (!st.step()) return {-1, -1, -1, -1};
        return {int(st.int64(0)), int(st.int64(1)), int(st.int64(2)), int(st.int64(3))};
    }
    // All counters of all batches, for before/after comparisons.
    QList<QVariantList> allCounters() {
        QList<QVariantList> rows;
        db::Stmt st = inv().connection().prepare("select MasterIdCode, IvAvailable, IvUnassigned, "
                                                 "IvAssigned, IvCount from IvMaster order by MasterIdCode");
        while (st.step())
            rows << QVariantList{st.raw(0), st.raw(1), st.raw(2), st.raw(3), st.raw(4)};
        return rows;
    }

    plat::ScopedFixedClock clock_{QDateTime(QDate(2026, 3, 10), QTime(10, 0))};
    std::unique_ptr<TInvDM> dm_;
    QList<int> posted_;
};
