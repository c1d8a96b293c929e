#include "printing/dmv/TRptFieldRecord.h"

void TRptFieldRecord::SetEFormFieldName(const QString& v) {
    set(eFormFieldName_, v);
    SetCaption(v);
}

void TRptFieldRecord::SetFieldCodeName(const QString& name) {
    const int index = FieldCodeIndex(name);
    SetFieldCode(std::uint8_t(index < 0 ? 0 : index));
}

bool TRptFieldRecord::Matches(const QString& text) const {
    return eFormFieldName_.compare(text, Qt::CaseInsensitive) == 0;
}
