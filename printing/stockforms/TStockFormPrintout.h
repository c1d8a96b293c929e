#pragma once

#include "printing/hub/TPrintoutForm.h"

#include <QFont>
#include <QString>
#include <functional>

class FormBoxMap;

// A state form printed into the boxes of pre-printed stock or over the form's
// picture: a page without margins, measured in inches, nothing printed for an
// empty selection, and values read from the deal row of the hub's query.
//
// The duplicate title and registration applications (VR-18, its salvage
// form, VR-3) share their owner, lienholder and vehicle rows: they are
// written here once, each form naming only where it differs.
class TStockFormPrintout : public TPrintoutForm {
protected:
    using TPrintoutForm::TPrintoutForm;

    // Adds each value into the box of its name in the form's map, in one font.
    class BoxValues {
    public:
        BoxValues(const FormBoxMap& map, rpt::ReportBand* band, const QFont& font)
            : map_(map), band_(band), font_(font) {}
        void operator()(const char* box, std::function<QString()> value) const;

    private:
        const FormBoxMap& map_;
        rpt::ReportBand* band_;
        QFont font_;
    };

    // Sets the page up for the form's paper.
    void setUpStockPage(rpt::PaperKind paper);
    // The form's one detail band, `height` points tall: a page a deal.
    rpt::ReportBand* addFormBand(double height);
    // For a form printed over its picture on plain paper: the detail band
    // over the page but its last half inch, with an empty picture filling the
    // page behind the values; drawPicture fills it before each print.
    rpt::ReportBand* addPictureBand(const QString& bandName, const FormBoxMap& map);
    // The form's picture into the band's picture (see FormPictures).
    void drawPicture(const FormBoxMap& map, const QString& pictureName, const QString& title);

    // The current row's column `name` as text; empty without a row.
    QString field(const char* name) const;
    // Value sources for the box map: the column as stored, and a stored date
    // as the forms print it.
    std::function<QString()> column(const char* name) const;
    std::function<QString()> dateOf(const char* name) const;

    // ---- the rows the application forms share ----------------------------------------
    enum class OwnerNameBoxes {
        FirstMiddleAndLast, // first and middle name in one box, last name in the next
        Whole,              // the whole name in one box; the last name alone without a first name
    };
    // Owner 1 or 2: the name, the customer number and the date of birth.
    void addOwnerRows(const BoxValues& value, int owner, OwnerNameBoxes names) const;
    // The lienholder: the name, the street in its own box or ahead of
    // "city, state zip".
    void addLienholderRows(const BoxValues& value, bool streetInOwnBox) const;
    // Title number, make (its first `makeLength` characters; all for 0), year and VIN.
    void addVehicleRows(const BoxValues& value, int makeLength) const;
    // The owner's mailing address with county: "street city county state zip".
    QString mailingAddress() const;

private:
    rpt::ReportElement* picture_ = nullptr;
};
