#include "printing/dmv/FieldCodes.h"

#include <QHash>

const std::array<const char*, FieldCodeCount> FieldCodeNames = {
    "Normal", "Default", "Static", "SttNotXmpt", "SttNotXmpt2", "FuelName", "FullName", "FullName2", "FullName3",
    "FullName4", "FullName5", "FullNameLessee", "CompanyFld", "MainFld", "IfLease", "IfLiens", "IfResident", "IfBody",
    "IfInSet", "LookupIfInset", "CompIfInSet", "IfCompTitleTradeVehInfo", "Decrypt", "DecryptDate", "DecryptDLGDOB",
    "FullAddr", "DwellAddr", "CompAddr", "Money", "ParseVIN", "ParseDL", "ParseODO", "ParseOdoDate", "ParseDate",
    "ParseRS", "ParseAnd", "ParseOr", "ParseName", "ParseState", "ParsePhone", "ParseZip", "ParseOwnNameFld",
    "ParseCoOwnNameFld", "ParseDOBFld", "ParseCoownerSoundex", "CheckGrp", "RadioGrp", "SwitchGrp", "CheckBox",
    "CheckIf2", "CheckIfLiens", "CheckIfSet", "CheckPasngr", "CheckIfExempt", "CheckIFTransTag", "CheckIFDCTempTag",
    "YearMake", "WeightStd", "CustomerNo", "SalesTax", "StateName", "Acquired", "CompTaxablePrice", "CompGrossTax",
    "CompCollectablefee", "CompNetTaxColl", "CompType", "County", "Lessee", "Trailer", "VehBody", "VehMake",
    "VehClass", "DateDOB", "DateStd", "DateSold", "CurrentDate", "CurrDTEParse", "Combineflds", "CombOwnCoOwn",
    "SubString", "BayPlateSeries", "AgriPlateSeries", "ParseShortDate", "TradeVehMake", "TradeVehYear",
    "MaxTradeAmount",
};

static_assert(int(TFieldCode::MaxTradeAmount) == FieldCodeCount - 1);

int FieldCodeIndex(const QString& name) {
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        for (int i = 0; i < FieldCodeCount; ++i)
            h.insert(QString::fromLatin1(FieldCodeNames[i]), i);
        return h;
    }();
    return byName.value(name, -1);
}

QString FieldCodeName(int index) {
    if (index < 0 || index >= FieldCodeCount)
        return {};
    return QString::fromLatin1(FieldCodeNames[index]);
}
