/*
 * Reads plate stock by SQL from two databases: the base database tells which tag codes are plate
 * series, the company database which batches are held of them. A caller takes the code list from
 * the first query and passes it to the two stock queries. A query whose database is not found, has
 * no path or lacks the table gives an empty list, so the caller cannot tell that from empty stock.
 * The hint is built from lists alone.
 */
#include "entry/model/pages/PlateClassStock.h"

#include "core/data/TRegDataModule.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

const char* const PlateClassStock::kNoStock =
    "No plates are in stock: no plate class has been received. Receive plates in Inventory > Purchase Order > "
    "Receive PO, then choose the class.";

QStringList PlateClassStock::AllowedTagCodes() {
    db::Database* base = db::Database::findAlias(QString::fromLatin1(db::Database::BaseAlias));
    if (!base || base->path().isEmpty() || !base->tableExists(QStringLiteral("IvSelect")))
        return {};
    // Every plate series, the boxes of plates a purchase order delivers (kind
    // "B") among them; never the stickers (ST, Y), unstickers, temporary tags,
    // permits (PM, VR) and salvage certificates, nor the kinds C and AT.
    db::Query q(*base);
    q.addSql(QStringLiteral("select IvTagType, IvTagCode from IvSelect"));
    // Each kind is bound to a marker of its own name, so this list and the loop's below must stay
    // the same. A row with a null IvTagType is left out too, since not in is unknown for it.
    q.addSql(QStringLiteral("where IvTagType not in (:ST, :Y, :X, :TT, :PM, :VR, :SA, :C, :AT)"));
    for (const char* kind : {"ST", "Y", "X", "TT", "PM", "VR", "SA", "C", "AT"})
        q.setParam(QString::fromLatin1(kind), QString::fromLatin1(kind));
    q.open();
    QStringList codes;
    for (q.first(); !q.eof(); q.next()) {
        const QString code = q["IvTagCode"].asString();
        // Rows may share a code; the first one keeps its place.
        if (!code.isEmpty() && !codes.contains(code))
            codes << code;
    }
    q.close();
    return codes;
}

QList<PlateClassStock::ClassStock> PlateClassStock::PlateStock(const QStringList& tagCodes) {
    QList<ClassStock> out;
    db::Database* company = db::Database::findAlias(QString::fromLatin1(db::Database::CompanyAlias));
    // Without codes the statement would read in (), which standard SQL does not accept.
    if (tagCodes.isEmpty() || !company || company->path().isEmpty()
        || !company->tableExists(QStringLiteral("IvMaster")))
        return out;
    db::Query q(*company);
    // A null count adds 0, and min() picks one description where the batches of a code differ.
    q.addSql(QStringLiteral("select IvTagCode, min(IvDescription) as IvDescription,"
                            " sum(coalesce(IvAvailable, 0)) as Available"
                            " from IvMaster"));
    QStringList marks;
    for (int i = 0; i < tagCodes.size(); ++i)
        marks << QStringLiteral(":c%1").arg(i);
    // Three codes give in (:c0,:c1,:c2). The 2 is the second selected column, the description, so
    // moving the columns changes the order.
    q.addSql(QStringLiteral("where IvTagCode in (%1) group by IvTagCode order by 2").arg(marks.join(u',')));
    for (int i = 0; i < tagCodes.size(); ++i)
        q.setParam(QStringLiteral("c%1").arg(i), tagCodes.at(i));
    q.open();
    for (q.first(); !q.eof(); q.next())
        out.append({q["IvTagCode"].asString(), q["IvDescription"].asString(), q["Available"].asInteger()});
    q.close();
    return out;
}

QString PlateClassStock::StockHint(const QList<ClassStock>& stock, const QStringList& offered) {
    QStringList empty;
    // With A at 5 and B at 0 in stock and A offered, only B is named. A negative sum reads as 0.
    for (const ClassStock& c : stock)
        if (!offered.contains(c.code))
            empty << QStringLiteral("%1 %2: %3 available").arg(c.code, c.description).arg(qMax(0, c.available));
    if (!offered.isEmpty())
        return empty.isEmpty() ? QString()
                               : QStringLiteral("Not offered, none available: %1.").arg(empty.join(QStringLiteral("; ")));
    // Nothing is offered here, so each stock row would have been listed: an empty list means no
    // stock rows at all.
    if (empty.isEmpty())
        return QString::fromLatin1(kNoStock);
    return QStringLiteral("No plates are available to issue: %1. Receive plates in Inventory > Purchase Order > "
                          "Receive PO, or give back plates held by deals that no longer need them, then choose "
                          "the class.")
        .arg(empty.join(QStringLiteral("; ")));
}

QList<PlateClassStock::Series> PlateClassStock::PlateSeries(const QStringList& tagCodes, bool availableOnly, int heldBatchId) {
    QList<Series> out;
    db::Database* company = db::Database::findAlias(QString::fromLatin1(db::Database::CompanyAlias));
    if (tagCodes.isEmpty() || !company || company->path().isEmpty()
        || !company->tableExists(QStringLiteral("IvMaster")))
        return out;
    db::Query q(*company);
    // Batches alike in description, code and series id fold into one row.
    q.addSql(QStringLiteral("select distinct IvDescription, IvTagCode, IvSelectID from IvMaster"));
    QStringList marks;
    for (int i = 0; i < tagCodes.size(); ++i)
        marks << QStringLiteral(":c%1").arg(i);
    QString where = QStringLiteral("where (IvTagCode in (%1))").arg(marks.join(u','));
    // The held batch counts even at 0 available, so the deal's own class stays in the list. The
    // Held marker exists only with this clause, hence the second test before it is bound.
    if (availableOnly)
        where += QStringLiteral(" and ((IvAvailable > 0) or (MasterIdCode = :Held))");
    q.addSql(where);
    q.addSql(QStringLiteral("order by IvDescription"));
    for (int i = 0; i < tagCodes.size(); ++i)
        q.setParam(QStringLiteral("c%1").arg(i), tagCodes.at(i));
    if (availableOnly)
        q.setParam(QStringLiteral("Held"), heldBatchId);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString code = q["IvTagCode"].asString();
        // The code stands twice: padded for the eye, and after the bar for the program to read
        // back.
        out.append({TRegDataModule::PadCode(code) + u' ' + q["IvDescription"].asString() + u'|' + code,
                    q["IvSelectID"].asInteger()});
    }
    q.close();
    return out;
}
