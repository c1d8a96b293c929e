#pragma once

#include "host/ReportServices.h"

#include <QString>
#include <QStringList>

// The salvage certificate of a parts-only salvage deal (PlateTagCode "UN"):
// the state's numbered form from the dealer's stock that the deal's data is
// printed on (print-out kind 32, on the salvage-certificate slot, each after
// the prompt naming its number) once the host accepted the deal. It counts as
// printed only when it went to a printer or into the station's PDF file
// (SalvageCertificateMark, written from the report services' PrintedRows).
// The print after an accepted send leaves out a certificate printed before,
// so no number is printed twice, and prints one whose print failed or was
// only shown; the clerk prints a deal's certificate again from Registration
// Reports ("Salvage Cert"). GUI thread; the questions and messages go
// through the UI services.
namespace SalvageCertificates {

// The print after a transmit run, over the run's replies (RegtComm): the
// certificates of the parts-only deals the host accepted (not a preliminary
// answer) that were not printed before. Each deal whose certificate was
// printed before is named to the clerk in one box, and so, in another, is
// each certificate that did not print, with where to print it. The deals
// whose certificate printed are marked in Regt, by key. Errors reach the
// caller; the report query is left open for the caller to close.
void PrintAfterSend();

// The clerk's Display (output 0) or Print (1) of the certificates of the
// deals `controls` among the current deals (Regt) or the archived ones
// (RegtPurge, `archive`). Only a parts-only deal the host accepted has one:
// with none among them the clerk is told so and nothing is shown. With
// Print, a certificate printed before prints again only when the clerk
// answers Yes for it. The deals whose certificate printed, from the
// preview's Print too, are marked. The report query is closed at the end.
void PrintForDeals(const QStringList& controls, bool archive, ReportServices::Output output);

// The clerk's texts.
inline constexpr const char* PrintedBeforeText =
    "Salvage certificate %1 of deal %2 was printed before; it is not printed a second time.";
inline constexpr const char* NotPrintedText = "Salvage certificate %1 of deal %2 was not printed.";
inline constexpr const char* WhereToPrintText =
    "To print a salvage certificate, select its deal in Reports > Registration, choose Salvage Cert and Print.";
inline constexpr const char* NextSendText = "It is printed at the deal's next accepted send.";
inline constexpr const char* PrintAgainText =
    "Salvage certificate %1 of deal %2 was printed before. Print the same number again?\n\n"
    "Answer Yes only when the certificate printed before is spoiled or lost.";
inline constexpr const char* NoneToPrintText =
    "None of the selected deals has a salvage certificate: a certificate is printed for a parts-only salvage "
    "deal the host has accepted.";

} // namespace SalvageCertificates
