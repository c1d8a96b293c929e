#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QStringList>

// The pull ticket (report kind 13): the clerk's work sheet of which plate to
// take off or transfer, which new tag, decals and certificate to issue and
// which fees were collected; one ticket a row. For a title-only deal
// (plate-tag code "L") the tag, decal and certificate section is hidden and
// keeps its space.
class TqrPullTicket : public TPrintoutForm {
public:
    explicit TqrPullTicket(TdmReport& hub);

    // The elements of the tag, decal and certificate section.
    static const QStringList& TagSection();

private:
    QString field(const char* name) const;
};
