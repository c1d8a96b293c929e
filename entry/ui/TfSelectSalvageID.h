#pragma once

#include "entry/ui/TfSelectID.h"

// The salvage company's "ID Selection": the saved customers with ID, name,
// address and city, sorted by name first.
class TfSelectSalvageID : public TfSelectID {
public:
    explicit TfSelectSalvageID(QWidget* parent = nullptr);
};
