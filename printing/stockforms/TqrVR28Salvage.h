#pragma once

#include "printing/stockforms/FormBoxMap.h"
#include "printing/stockforms/TStockFormPrintout.h"

#include <QImage>

// The salvage VR-28 (report kind 18): the whole form printed on plain paper
// in landscape, its picture filling the page with the deal's values, the
// damage boxes and the form's fixed texts over it. The form prints even over
// an empty selection when it runs by itself (the dispatcher prints nothing
// for an empty one).
class TqrVR28Salvage : public TStockFormPrintout {
public:
    explicit TqrVR28Salvage(TdmReport& hub);

    static const FormBoxMap& Boxes();
    // The file name of a site's own picture in the FormPictures folder.
    static QString PictureName() { return QStringLiteral("VR28Salvage"); }
    // The damage boxes and the plate-tag code each one marks.
    static const QList<QPair<QString, QString>>& DamageBoxes();
    // A four-character year prints its last two characters.
    static QString YearText(const QString& vehYear);

private:
    bool unboundForEmpty_ = false;
};
