#pragma once

#include <QString>

// The rules of the Documents page that need no widget: whether a shown deal's
// pages are loaded in the background, whether the page holds them, the text between two markers of a host
// reply, and the message of a successful document submission.
namespace DocumentLoadRules {

// Whether a load starts for a deal: document loading allowed for the window
// (`allowedTag` 1), not a station of type 1, status P, R or T, a deal type
// present and none of X, XI, XU, MA, and a control number not blank.
bool LoadAllowed(int allowedTag, int stationType, const QString& status, const QString& plateTagCode,
                 const QString& control);

// Whether the Documents page holds the shown deal's stored pages: the frame
// holds the deal shown (`frameControl` is the deal it loaded or saved last)
// and the image service's bundle of it (`bundleId` not blank). "Submit Docs"
// is enabled, and the tab marked stored, only then: a frame still holding
// another deal's pages (after New, a switch of deal, or a deal that loads
// nothing) holds none of the shown deal's.
bool DocumentsStored(const QString& frameControl, const QString& bundleId, const QString& shownControl);

// The text between the first `startMarker` and the first `endMarker` after
// it; empty when either is missing.
QString ExtractBetween(const QString& text, const QString& startMarker, const QString& endMarker);

// The message shown after "Submit Docs" passed, from the reply's Msg2
// ("... count: 7 successfull ..."): the count in front when it is a number
// above 0.
QString SubmittedMessage(const QString& msg2);

} // namespace DocumentLoadRules
