#pragma once

#include "entry/model/rules/DealPredicates.h"

#include <QString>
#include <array>

// A text of at most N characters: a longer value is cut when it is assigned
// (N = 0: no limit).
template <int N>
class CutString {
public:
    CutString() = default;
    CutString(const QString& v) { *this = v; } // NOLINT: assignment from text is the point
    CutString& operator=(const QString& v) {
        value_ = N > 0 ? v.left(N) : v;
        return *this;
    }
    operator const QString&() const { return value_; }
    const QString& str() const { return value_; }
    bool isEmpty() const { return value_.isEmpty(); }
    bool operator==(const QString& other) const { return value_ == other; }
    static constexpr int width = N;

private:
    QString value_;
};

// The deal's transaction kind by its TransType.
enum class TransTypeKind : quint8 { Pend = 0, Regt = 1, Reni = 2, Renc = 3 };

// The entry form's record of the shown deal's key fields, filled when a
// deal loads and written back when it is saved. Every text has the width of
// its field and is cut when assigned.
struct DealSnapshot {
    CutString<8> Control;
    CutString<1> TransactionStatus;
    CutString<4> TransType;
    CutString<2> PlateTagCode;
    CutString<3> PrevVehEmptyWeight;
    CutString<8> PlateIssueDate;    // "yyyymmdd"
    CutString<8> NewExpirationDate; // "yyyymmdd", written by the transmit checks
    CutString<1> ExemptCode;
    CutString<30> Own1Name;         // individual: first and middle joined; other owner types: Own1LastName
    CutString<30> Own1LastName;     // individual: Own1LastName; other types: Own2LastName (continuation)
    CutString<1> Own1Type;
    CutString<30> Own2FirstMiddle;
    CutString<0> Own2LastName;
    CutString<0> VehMake;
    CutString<30> InsCo;
    CutString<8> InsCode;
    CutString<1> EmisInspInd;
    int PlateId = 0;
    int StickerId = 0;
    int UnstickerId = 0;
    CutString<0> Plate;
    CutString<0> Sticker;   // the sticker number (DealColumns::Sticker)
    CutString<0> Unsticker;
    CutString<0> PlateType; // class code of the plate series (Regt2.PlateType)
    CutString<0> PrevGrossWeight; // "3700" shown as "-3700", "3701" as "+3700"
    int SalvageCertId = 0;
    CutString<0> SalvageCertNumber;
    std::array<CutString<80>, 10> Msg;
    // RepPlateType characters 1 to 5; the 4th holds the acquisition relation code.
    std::array<CutString<1>, 5> RepPlateType{QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("N"),
                                             QStringLiteral(" "), QStringLiteral(" ")};
    TransTypeKind Kind = TransTypeKind::Pend;
    quint8 DealKind = DealPredicates::KindNone; // taken from PlateTagCode by SetDealKind

    // Sets Kind from a TransType: PEND 0, REGT 1, RENI 2, RENC 3; any other
    // value leaves it as it was. Returns whether it was one of the four.
    bool setTransTypeKind(const QString& transType);
    // True for the two renewal kinds.
    bool isRenewal() const { return Kind == TransTypeKind::Reni || Kind == TransTypeKind::Renc; }

    // The RepPlateType characters from the field (blank beyond its length);
    // an empty field leaves the set as it was.
    void setRepPlateType(const QString& field);
    QString repPlateType() const;

    // The previous gross weight as the form keeps it.
    static QString prevGrossWeightShown(const QString& stored);
    static QString prevGrossWeightStored(const QString& shown);
};
