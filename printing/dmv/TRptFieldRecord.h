#pragma once

#include "printing/dmv/FieldCodes.h"
#include "printing/dmv/TTreeList.h"

#include <QString>
#include <cstdint>

// One row of a report definition: which PDF field it fills (the key), where
// the value comes from and by which rule. It names itself by its
// `EFormFieldName`, so sub-rows find their parent row by that name. Every
// setter does nothing once the record is in a tree.
class TRptFieldRecord : public TTreeListData {
public:
    const QString& GroupName() const { return groupName_; }
    const QString& EFormFieldName() const { return eFormFieldName_; }
    const QString& SubGroupName() const { return subGroupName_; }
    const QString& TableName() const { return tableName_; }
    const QString& DataName() const { return dataName_; }
    const QString& StaticVal() const { return staticVal_; }
    std::uint8_t FieldCode() const { return fieldCode_; }

    void SetGroupName(const QString& v) { set(groupName_, v); }
    // Also sets the caption (the definition's column order decides whether
    // the `Caption` column overrides it).
    void SetEFormFieldName(const QString& v);
    void SetSubGroupName(const QString& v) { set(subGroupName_, v); }
    void SetTableName(const QString& v) { set(tableName_, v); }
    void SetDataName(const QString& v) { set(dataName_, v); }
    void SetStaticVal(const QString& v) { set(staticVal_, v); }
    // An empty or unknown name means `Normal` (names compare exactly).
    void SetFieldCodeName(const QString& name);
    void SetFieldCode(std::uint8_t code) {
        if (!attached_)
            fieldCode_ = code;
    }

    // The row answers to its `EFormFieldName`, ignoring case.
    bool Matches(const QString& text) const override;

private:
    void set(QString& member, const QString& v) {
        if (!attached_)
            member = v;
    }

    QString groupName_, eFormFieldName_, subGroupName_, tableName_, dataName_, staticVal_;
    std::uint8_t fieldCode_ = 0;
};
