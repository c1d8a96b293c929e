#pragma once

#include "tests/inventory/InvFixture.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// The inventory fixture with three stations (1 FRONT/T1, 2 BACK/T2, 3 LOT/T3)
// and stock made item by item: a batch whose items take the letters given,
// N items waiting with a requested letter.
class StockFixture : public InvFixture {
protected:
    void SetUp() override {
        InvFixture::SetUp();
        inv().execSql("insert into Stations (IvStationIdCode, Name, IvSecurityCode, IvTerminalId) values "
                      "(1, 'FRONT', 'S1', 'T1'), (2, 'BACK', 'S2', 'T2'), (3, 'LOT', 'S3', 'T3')");
    }

    // A sticker batch (series 2, "2027") from `low` with one item per letter of
    // `letters`; N items get `police` as their requested letter and station
    // `station` (0: none). Counters recounted.
    int stock(const QString& low, const QString& letters, const QString& police = "M", int station = 0,
              int seriesId = 2) {
        const int b = batch(seriesId, low, letters.size());
        QString serial = low;
        db::Stmt st = inv().connection().prepare(
            "select DetailIdCode from IvDetail where IvMasterID = ? order by IvSerial");
        st.bindAll({b});
        int i = 0;
        QList<int> ids;
        while (st.step()) ids << int(st.int64(0));
        for (int id : ids) {
            const QString letter = letters.mid(i++, 1);
            QVariantMap f{{"IvStat", letter}};
            if (letter == "N") f.insert("IvPoliceID", police);
            if (station > 0) f.insert("StationID", station);
            setItem(id, f);
        }
        EXPECT_FALSE(dm_->Resync());
        return b;
    }
    QList<int> items(int masterId) {
        QList<int> ids;
        db::Stmt st = inv().connection().prepare(
            "select DetailIdCode from IvDetail where IvMasterID = ? order by IvSerial");
        st.bindAll({masterId});
        while (st.step()) ids << int(st.int64(0));
        return ids;
    }
    int count(const QString& sql, const QVariantList& params = {}) { return inv().scalar(sql, params).toInt(); }
};

// Acts on the next modal dialog of type T once the event loop shows it
// (polled, so the dialog's own exec() runs the real event loop).
template <class T>
void WhenShown(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
}
