#include "printing/dmv/TReportFields.h"

#include "platform/UiServices.h"

namespace {

enum Column { GroupName, EFormFieldName, SubGroupName, Caption, TableName, DataName, StaticVal, FieldCode, Checked };

// "1" or "T" (first character of the trimmed value, upper-cased) means used.
bool checkedValue(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty())
        return false;
    const QChar c = t.at(0).toUpper();
    return c == QLatin1Char('1') || c == QLatin1Char('T');
}

} // namespace

int TRptFldGroups::IndexOf(const QString& name) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const QStringList& TReportFields::ColumnNames() {
    static const QStringList names{"GroupName", "EFormFieldName", "SubGroupName", "Caption", "TableName",
                                   "DataName",  "StaticVal",      "FieldCode",    "Checked"};
    return names;
}

void TReportFields::Clear() {
    root_.Clear();
    rows_.clear();
    groups_.Clear();
}

void TReportFields::LoadFromCSV(const TCSVReader& reader) {
    Clear();
    std::vector<int> columns;
    for (const QString& name : reader.Header()) {
        const int column = int(ColumnNames().indexOf(name));
        if (column < 0) {
            plat::ui().showMessage(QStringLiteral("Unknown report field name: ") + name +
                                       QStringLiteral("\rLoad aborted."),
                                   plat::MsgIcon::Error);
            return;
        }
        columns.push_back(column);
    }
    for (const QStringList& values : reader.Rows()) {
        auto record = std::make_unique<TRptFieldRecord>();
        // Values beyond the header's columns have no column and are ignored.
        const int n = std::min(int(values.size()), int(columns.size()));
        for (int i = 0; i < n; ++i) {
            const QString& v = values[i];
            switch (columns[std::size_t(i)]) {
            case GroupName: record->SetGroupName(v); break;
            case EFormFieldName: record->SetEFormFieldName(v); break;
            case SubGroupName: record->SetSubGroupName(v); break;
            case Caption: record->SetCaption(v); break;
            case TableName: record->SetTableName(v); break;
            case DataName: record->SetDataName(v); break;
            case StaticVal: record->SetStaticVal(v); break;
            case FieldCode: record->SetFieldCodeName(v); break;
            case Checked: record->SetChecked(checkedValue(v)); break;
            }
        }
        if (groups_.IndexOf(record->GroupName()) < 0)
            groups_.Add(record->GroupName(), int(rows_.size()));
        rows_.push_back(std::move(record));
    }
}

void TReportFields::BuildTree() {
    root_.Clear();
    for (int g = 0; g < groups_.Count(); ++g) {
        auto group = std::make_unique<TRptFieldRecord>();
        group->SetEFormFieldName(groups_.Items(g).Name);
        root_.AddChild(std::move(group));
    }
    // Top-level rows first, so a sub-row may stand before its parent.
    for (const auto& row : rows_) {
        if (!row->SubGroupName().isEmpty())
            continue;
        const int g = root_.IndexOf(row->GroupName());
        if (g >= 0)
            root_.Child(g)->AddChild(row.get());
    }
    for (const auto& row : rows_) {
        if (row->SubGroupName().isEmpty())
            continue;
        const int g = root_.IndexOf(row->GroupName());
        if (g < 0)
            continue;
        TTreeList* group = root_.Child(g);
        const int parent = group->IndexOf(row->SubGroupName());
        if (parent >= 0)
            group->Child(parent)->AddChild(row.get());
    }
}
