#pragma once

#include <QByteArray>
#include <QString>

namespace companion_fixtures {

// A PDF of `pages` pages drawn with QPdfWriter, each page showing
// "Page N of M" in large type.
QByteArray plainPdf(int pages);

// A two-page form written object by object: page 1 holds the text field
// "OwnerName" (value "Jane Roe"), a web link, a link to a local file and the
// text "Visit the portal", the check box "Lienholder" (off) and the combo
// box "Fuel" (Gas, Diesel, Electric; "Gas" chosen); page 2 the text "Vehicle page". Bookmarks
// "Owner" (page 1) and "Vehicle" (page 2).
QByteArray formPdf();

// A valid one-page form whose AcroForm has no default resources (/DR is
// optional): the text field "Plate" (value "ABC123", /DA naming /Helv) and the
// check box "Paid" (off).
QByteArray formWithoutResourcesPdf();

// A one-page PDF of the given page size in points, with a black square.
QByteArray pageOfSizePdf(double widthPt, double heightPt);

// Where the links of formPdf() sit on page 1, in points from the top left.
inline constexpr double kWebLinkX = 150, kWebLinkY = 287;   // https://example.com/help
inline constexpr double kFileLinkX = 150, kFileLinkY = 377;  // file:///etc/passwd
// The text field's box on page 1, in points from the top left.
inline constexpr double kFieldLeft = 100, kFieldTop = 112, kFieldRight = 400, kFieldBottom = 142;

} // namespace companion_fixtures
