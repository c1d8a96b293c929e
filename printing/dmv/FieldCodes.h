#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The rules a state-form report definition can name in its `FieldCode`
// column. A row stores its rule as the index in this table (0 to 86); the
// names are spelled exactly as the definition files spell them (case counts).
enum class TFieldCode : std::uint8_t {
    Normal, Default, Static, SttNotXmpt, SttNotXmpt2, FuelName, FullName, FullName2, FullName3, FullName4,
    FullName5, FullNameLessee, CompanyFld, MainFld, IfLease, IfLiens, IfResident, IfBody, IfInSet, LookupIfInset,
    CompIfInSet, IfCompTitleTradeVehInfo, Decrypt, DecryptDate, DecryptDLGDOB, FullAddr, DwellAddr, CompAddr, Money,
    ParseVIN, ParseDL, ParseODO, ParseOdoDate, ParseDate, ParseRS, ParseAnd, ParseOr, ParseName, ParseState,
    ParsePhone, ParseZip, ParseOwnNameFld, ParseCoOwnNameFld, ParseDOBFld, ParseCoownerSoundex, CheckGrp, RadioGrp,
    SwitchGrp, CheckBox, CheckIf2, CheckIfLiens, CheckIfSet, CheckPasngr, CheckIfExempt, CheckIFTransTag,
    CheckIFDCTempTag, YearMake, WeightStd, CustomerNo, SalesTax, StateName, Acquired, CompTaxablePrice, CompGrossTax,
    CompCollectablefee, CompNetTaxColl, CompType, County, Lessee, Trailer, VehBody, VehMake, VehClass, DateDOB,
    DateStd, DateSold, CurrentDate, CurrDTEParse, Combineflds, CombOwnCoOwn, SubString, BayPlateSeries,
    AgriPlateSeries, ParseShortDate, TradeVehMake, TradeVehYear, MaxTradeAmount,
};

inline constexpr int FieldCodeCount = 87;

// The names by index.
extern const std::array<const char*, FieldCodeCount> FieldCodeNames;

// The index of a name compared exactly; -1 for an unknown name.
int FieldCodeIndex(const QString& name);
// The name of an index; empty outside 0 to 86.
QString FieldCodeName(int index);
