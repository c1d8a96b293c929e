#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <QStringList>
#include <functional>

// The full transaction log of one or more deals (report kind 0): one block
// per deal, in the order of the caller's query, with the owner, addresses,
// lienholders, vehicle, insurance and registration values, the transfer or
// reserve band of the plate-tag code, and the host's messages 2 to 10.
class TqrFull : public TPrintoutForm {
public:
    explicit TqrFull(TdmReport& hub);

    // The plate-tag code of the current row (its first two characters; an
    // empty code is held as one blank) and the fee-inquiry flag of the run.
    QString PlateTagCode;
    bool FeeInquiry = false;

    // ---- value rules ----------------------------------------------------------------
    static QString StatusWord(const QString& transactionStatus);
    static QString SurvivorshipSuffix(const QString& ownSurvivor);
    static QString BusinessPrefix(const QString& ownSurvivor);
    // "%s/%s" of the title number ("NO TITLE" when empty) and the log number
    // (the last four characters of QELRef; empty when it has fewer).
    static QString TitleAndLog(const QString& titleNum, const QString& qelRef);
    static QString IssueStatus(const QString& plateTagCode);
    // Caption and value of the first and second date pair:
    // {caption1, date1, caption2, date2}, dates as stored.
    static QStringList DatePairs(const QString& plateTagCode, const QString& plateExpDate,
                                 const QString& plateIssueDate);
    static QString PlateNumber(const QString& plateTagCode, const QString& plate, const QString& plateReserved);
    // The form field's copy of a plate-tag code.
    static QString HeldPlateTagCode(const QString& plateTagCode);
    // The gross weight as the log prints it ("00N/A" when empty or "0").
    static QString GrossWeightText(const QString& grossWeight);

private:
    // Places captions and values line by line in one band.
    class Layout;

    QString field(const QString& name) const;
    QString field(const char* name) const { return field(QString::fromLatin1(name)); }
    std::function<QString()> moneyOf(const char* name) const;
    std::function<QString()> dateOf(const char* name) const;

    // The deal's block, section by section from the top.
    void buildMain();
    void addHeading(Layout& l, rpt::ReportBand* main);
    void addOwners(Layout& l, rpt::ReportBand* main);
    void addAddresses(Layout& l);
    void addLienholders(Layout& l, rpt::ReportBand* main);
    void addVehicle(Layout& l);
    double addRegistration(Layout& l, rpt::ReportBand* main);
    // The transfer and reserve bands and the host's messages below it.
    void buildFollowers();
};
