#pragma once

#include "printing/dmv/TCSVReader.h"
#include "printing/dmv/TReportFields.h"

// A state form's report definition: its rows and their tree.
class TReportDef {
public:
    // Loads the rows and, when there is at least one, builds the tree.
    // False when the definition has no rows.
    bool Load(const TCSVReader& reader);
    TReportFields& Fields() { return fields_; }
    const TReportFields& Fields() const { return fields_; }

private:
    TReportFields fields_;
};
