#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>
#include <QStringList>
#include <functional>

// The customer-ID notices of the daily report set (report kind 22,
// "Soundex.rpt"): one notice a page for every completed deal whose owner
// received a new customer number, addressed to the owner.
class TqrSoundex : public TPrintoutForm {
public:
    explicit TqrSoundex(TdmReport& hub);

    // The numbered texts of the program's text library that name the
    // state's electronic titling program on the notice's third heading line;
    // the wording below stands in when the library lacks them.
    static constexpr int DealerProgramTextId = 19010;
    static constexpr int SalvageProgramTextId = 19011;
    static QString ProgramLine(bool salvage);

    // The three address lines under the owner's name, by owner type
    // (Own1Type) and number of owners (OwnNames), from the row's columns.
    static QStringList AddressLines(const std::function<QString(const QString&)>& column);

private:
    QString field(const QString& name) const;
};
