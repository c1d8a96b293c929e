#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QString>

// The temporary tags issued with the day's completed deals (report kind 24,
// "TempTag.rpt", letter portrait): two lines a deal, ordered by plate,
// printed also without rows.
class TqrTempTag : public TPrintoutForm {
public:
    explicit TqrTempTag(TdmReport& hub);

    // "LAST, FIRST MIDDLE"; the last name alone when first and middle name
    // are empty; cut to 23 characters.
    static QString OwnerText(const QString& first, const QString& middle, const QString& last);

private:
    QString field(const QString& name) const;
};
