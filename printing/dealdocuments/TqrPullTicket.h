#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QStringList>
#include <functional>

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
    // Places the ticket's elements in its one band.
    class Elements;

    QString field(const char* name) const;
    QString plateTagCode() const;
    std::function<QString()> moneyOf(const char* name) const;
    int localTax() const;

    // The ticket from the top.
    void addHeading(const Elements& e);
    void addVehicle(const Elements& e);
    void addTagSection(const Elements& e);
    void addTitleAndAdminFlags(const Elements& e);
    void addFees(const Elements& e);
    void addMessages(const Elements& e);
};
