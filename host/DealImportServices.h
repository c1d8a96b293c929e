#pragma once

#include <QStringList>

class QWidget;

// What the registration list needs of the deal import (Get Deals). The import
// window sits above the host layer and registers itself here
// (setDealImportServices); until then there is none and the list shows no Get
// Deals button.
class DealImportServices {
public:
    virtual ~DealImportServices() = default;
    // Runs the import window modally; the control numbers of the deals it
    // adds are appended to `importedControls`.
    virtual void Execute(QWidget* owner, QStringList& importedControls) = 0;
};

// The registered import, or nullptr when none is installed.
DealImportServices* dealImportServices();
// Registers `services` (not owned); nullptr removes it.
void setDealImportServices(DealImportServices* services);
