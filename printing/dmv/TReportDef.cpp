#include "printing/dmv/TReportDef.h"

bool TReportDef::Load(const TCSVReader& reader) {
    fields_.LoadFromCSV(reader);
    if (fields_.Count() == 0)
        return false;
    fields_.BuildTree();
    return true;
}
