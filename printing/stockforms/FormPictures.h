#pragma once

#include "printing/stockforms/FormBoxMap.h"

#include <QImage>
#include <QString>
#include <functional>

// The pictures of the state forms that print as whole pages (the salvage
// VR-28 and VR-18 and the title application): the values are printed over
// them.
//
// A site puts its own picture of a form (PNG or TIFF, of the page's aspect)
// into the data root's "FormPictures" folder under the form's file name
// ("VR28Salvage.png", "VR18Salvage.tif", "TitleApplication.tiff", ...). When
// it is missing or cannot be used the form prints our sample, drawn from the
// form's box map and marked "SAMPLE - NOT A STATE FORM"; that is logged once
// per form and program run.
class FormPictures {
public:
    static const QString& SampleMark();
    // The folder searched (the data root's "FormPictures/"; tests point it
    // elsewhere).
    static QString Folder();
    static QString& FolderOverride();

    // The picture of the form `fileBase` laid out by `map`; `log` is told why
    // the sample is used (once per form and run).
    static QImage Picture(const FormBoxMap& map, const QString& fileBase, const QString& title,
                          const std::function<void(const QString&)>& log);
    // The sample picture drawn from the map: 1 bit a pixel at `dpi`, every box
    // outlined with its caption, the form's title and the sample mark.
    static QImage Sample(const FormBoxMap& map, const QString& title, int dpi = 150);

    // Forgets which forms were logged (tests).
    static void ResetLogged();
};
