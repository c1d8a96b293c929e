#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// Whether a deal's salvage certificate has been printed. The certificate is a
// numbered state form from the dealer's stock that the deal's data is printed
// on once the host accepted the deal: printed again, the same number would
// make a second certificate. It counts as printed only when it went to a
// printer or into the station's PDF file; one that failed or was only shown
// on the screen is not, and is printed at the deal's next accepted send or by
// the clerk's reprint.
//
// The mark is kept on the deal record in the spare column QEL2: the
// transmit's reply takes it from the deal before it is copied over the deal,
// the host's message does not carry it, and a recovery keeps the station's
// (the host cannot have it). It names the certificate printed: its stock
// item's id (TradeTitle) when the deal holds one, else its number (TitleNum),
// at most the column's 8 characters. A deal given another certificate since
// holds a mark that no longer names its own, which so counts as not printed.
namespace SalvageCertificateMark {

inline constexpr const char* Column = "QEL2";

// The mark naming the certificate of a deal holding `tradeTitle` (its stock
// item's id) and `titleNum` (its number).
QString Of(const QString& tradeTitle, const QString& titleNum);

// True when `mark` names the certificate of the deal (`tradeTitle`, `titleNum`).
bool Printed(const QString& mark, const QString& tradeTitle, const QString& titleNum);

// The deal `control` of the current deals (Regt) or the archived ones
// (RegtPurge, `archive`) in `company`, read by key: true when its certificate
// is marked printed; false when it is not, or there is no such deal.
bool IsMarked(db::Database& company, bool archive, const QString& control);

// Marks the certificate of each deal of `controls` printed, by key, each
// with its own certificate as the deal holds it now, in one transaction.
void MarkPrinted(db::Database& company, bool archive, const QStringList& controls);

} // namespace SalvageCertificateMark
