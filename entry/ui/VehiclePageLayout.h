#pragma once

class QWidget;

// The layout of the vehicle page's trade-in group (the two trade-ins side
// by side, row by row) and of the Safety Inspection page (its vehicle and
// station groups side by side, each in the order the clerk fills it in),
// laid over the widgets the window generated from the registry.
class VehiclePageLayout {
public:
    static void Arrange(QWidget* window);
};
