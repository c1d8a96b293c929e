#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

// The request and reply records of the VIN decoder library and the decode
// record the reply is cut into.

enum class TReturnInfo { riAlways, riIfNoErrors, riNever };

// The decoder library (its data files) could not be loaded.
class EDLLLoadError : public std::runtime_error {
public:
    explicit EDLLLoadError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

inline constexpr int PolkRequestSize = 26;
inline constexpr int PolkReplySize = 108;
// The VIN's place in the request record holds 17 characters: a longer text is cut.
inline constexpr int PolkVinWidth = 17;
inline constexpr char PolkNoMatchDescription[] = "00000000000000000000";

// One decode, cut from the reply. Widths in brackets.
struct TPolkDecodeRec {
    QString VehType;     // (1) "P", "T", "M" or other
    QString Make;        // (5)
    QString Year;        // (2)
    QString VIN;         // (17)
    QString Description; // (20) twenty "0": no match
    QString Text17;      // (17) kept, not read
    std::uint8_t Status = 0; // "B" 0, "X" 1, "N" 2
    QString Series;      // (3)
    QString Model;       // (3)
    QString Value5;      // (5)
    QString Weight;      // (5)
    QString Decimal1;    // (5)
    QString Decimal2;    // (5)
    QString Body;        // (2)
    QString Value4;      // (4)
    QString Value2;      // (2)
    QString Fuel;        // (1)
    QStringList Further; // the remaining reply values, not read
};

// The 26-byte request: type (1), make (5), two-digit year (2), VIN (17),
// each cut to its width and padded with blanks, then a 0 byte.
QByteArray BuildPolkRequest(const QString& vehType, const QString& vehMake, const QString& vehYear,
                            const QString& vehVin);

// The mode character of the call: "B", "X" or "N".
char PolkModeChar(TReturnInfo returnInfo);

// Cuts a reply buffer (108 bytes; a shorter one is padded with blanks) into
// the record. A status letter other than B, X and N leaves Rec.Status as it is.
void CutPolkReply(const QByteArray& reply, TPolkDecodeRec& rec);
