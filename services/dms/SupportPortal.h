#pragma once

#include <QString>

// The support portal of the dealer-system vendor, opened signed on: the
// program writes the launch token's inputs as NAME=VALUE lines and the
// companion library signs the token and opens the portal.

inline constexpr char SupportPortalProdUrl[] = "https://serviceconnect.plovan.example/sc/launch?token=";
inline constexpr char SupportPortalTestUrl[] = "https://serviceconnect-test.plovan.example/sc/launch?token=";
// The product's application identifier at the portal.
inline constexpr char SupportPortalAppId[] = "plovanmd";
// The site number used outside production.
inline constexpr char SupportPortalTestSite[] = "40017325";

// The parameter text: NAME=VALUE lines ended by CR LF; lines with an empty
// value are left out. KEY is the setting "ServiceConnectKey" ([APPLICATION];
// there is no built-in key, so an unset key leaves the line out).
QString BuildSupportPortalParams();
// The same for a given company host code and user ID.
QString BuildSupportPortalParams(const QString& qelCode, const QString& userId);

// How a launch ended.
enum class SupportPortalResult { Launched, MissingLibrary, MissingExport, NoKey };

// Shown when the portal is asked for on a station without a signing key.
inline constexpr char SupportPortalNoKeyText[] =
    "The support portal is not set up on this station: its signing key (ServiceConnectKey in section "
    "[APPLICATION] of PLCONFIG.INI) is not set. Ask your support for the key.";

// The "Service Connect" command: loads the companion library, hands it the
// parameter text and unloads it. Without a signing key the portal is not
// opened and the clerk is told why; a missing library or export does nothing
// (no message). `programDir` empty: the running program's folder.
SupportPortalResult OpenSupportPortal(const QString& programDir = QString());
