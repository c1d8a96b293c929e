#pragma once

class QWidget;

// The hand-made parts of the vehicle page's layout: the trade-in group (the
// two trade-ins side by side, row by row), the insurance and inspection
// groups side by side, the salvage type with its certificate, and the HOV
// permit with the permit box on one line; and the Safety Inspection page
// (its vehicle and station groups side by side, each in the order the clerk
// fills it in). Laid over the widgets the window generated from the
// registry; a moved label shows exactly while its field does.
class VehiclePageLayout {
public:
    static void Arrange(QWidget* window);
};
