#pragma once

#include "printing/dmv/TKVBuilder2.h"

#include <QDate>
#include <QString>

// The field codes' rules, one short function a code, grouped by family
// (plain values, owners and lessees, company, addresses, vehicle, dates,
// fees, check boxes, character boxes, groups) and reached through one table
// indexed by the code. Private to TKVBuilder2: only the builder and the
// rules include this header.
//
// One object serves one checked row of the definition: it holds the row's
// texts (T = table name, D = data name, S = static value, N = the table name
// "N", which negates a check), its sub-rows and the list its pairs go to, and
// lends the rules the builder's look-ups.
class KVFieldRules {
public:
    KVFieldRules(TKVBuilder2& builder, const TRptFieldRecord& row, const TTreeList& node, TKVList& list);

    // Adds the row's pairs by its code's rule; a code without a rule adds none.
    void Apply();

    TKVBuilder2& b;
    const QString key, T, D, S;
    const int code;
    const TTreeList& node;
    TKVList& list;

    bool N() const { return T == QLatin1String("N"); }
    QString codeName() const;
    // The deal's field `name` (see TKVBuilder2::DealField).
    QString f(const QString& name) const { return b.DealField(name); }
    void add(const QString& value) const;
    void add(const QString& key, const QString& value) const;

    // The builder's own rules, lent to the code rules.
    void error(const QString& msg) const { b.error(msg); }
    QString ownerType() const { return b.ownerType(); }
    QStringList lessees() const { return b.lessees(); }
    int lienCount() const { return b.lienCount(); }
    QDate readYmd(const QString& text, const QString& field) const { return b.readYmd(text, codeName(), field); }
    QString dateOfField(const QString& field) const { return b.dateOfField(field, codeName()); }
    QString ifCompTitleTradeVehInfo(const QString& dataName) const { return b.ifCompTitleTradeVehInfo(dataName); }
    QString plateSeries(int series, const QString& fieldName) const { return b.plateSeries(series, fieldName); }
    QString tradeMake(const QString& vin) const { return b.tradeMake(vin); }
    const QString& tradeYear() const { return b.tradeYear_; }
    const TFeeBreakdown& fees() const { return b.fees_; }
    db::Query* deal() const { return b.deal_; }
    static QString showDate(const QDate& d) { return TKVBuilder2::showDate(d); }
    static QString afterCustomerMark(const QString& v) { return TKVBuilder2::afterCustomerMark(v); }
};
