#pragma once

#include <QString>

// Settings of the host exchange, read afresh from the configuration store
// (section [APPLICATION]) each time.

// Which host-communication library runs: "StandIn" (the default: the
// in-process stand-in of the library and the remote host) or "None" (no
// library: every operation reports that it is not available).
QString HostLinkKind();
void SetHostLinkKind(const QString& kind);
// True when the link made from the setting is the stand-in (every kind but "None").
bool HostLinkIsStandIn();

// The folder of the stand-in host's state (its own small database file), so
// that program instances on one data root share one host. Default: the host
// library's working folder + "StandIn".
QString HostStandInFolder();
void SetHostStandInFolder(const QString& folder);

// The application credential sent with the user ID at session open,
// pre-authentication and password change. Default: text 19003 of the
// message-text library (at most 16 characters).
QString HostAppCredential();
void SetHostAppCredential(const QString& value);

// The host user ID of the last log-on (key "UserID").
QString HostUserID();
