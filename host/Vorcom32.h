/*
 * Gives callers free functions that forward their arguments unchanged to the HostLink returned by
 * hostLink() and pass its result straight back. Nothing is cached or checked here, and the link is
 * looked up anew on each call, so a sequence such as open, send and close depends on the same link
 * staying installed throughout. The functions are inline so that several source files can include
 * their definitions.
 */
#pragma once

#include "host/HostLink.h"

// The host-communication library under its own names: each call goes to the
// installed HostLink (hostLink()). Errors the library raises pass through as
// HostLinkError.

inline quint8 VorcomQelHostOpen(quint8 mode, const QString& userId, const QString& appCredential) { return hostLink().QelHostOpen(mode, userId, appCredential); }
// Both buffer and length are passed by reference, so the link can change them in place; a caller
// that needs its request afterwards must keep a copy.
inline quint8 VorcomQelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode, const QString& messageType) { return hostLink().QelHostSendRcv(buffer, length, hostCode, messageType); }
// Takes no handle, as VorcomQelHostOpen returns only a status byte; which session is closed is up
// to the link.
inline void VorcomQelHostClose() { hostLink().QelHostClose(); }
inline bool VorcomMessagePending() { return hostLink().MessagePending(); }
inline void VorcomViewMsg() { hostLink().ViewMsg(); }
inline void VorcomViewLog() { hostLink().ViewLog(); }
inline void VorcomConfiguration() { hostLink().Configuration(); }
inline void VorcomQelAuthPref() { hostLink().QelAuthPref(); }
inline bool VorcomIsAuthPrefExist() { return hostLink().IsAuthPrefExist(); }
// The user ID comes before the credential here, while VorcomGetToken takes them the other way
// round. All are QString, so the compiler does not notice a swap. The three extras are empty
// strings unless given.
inline bool VorcomPreAuthenticate(const QString& cmf, const QString& userId, const QString& password, const QString& appCredential, const QString& registryKey, const QString& extra1 = {}, const QString& extra2 = {}, const QString& extra3 = {}) { return hostLink().PreAuthenticate(cmf, userId, password, appCredential, registryKey, extra1, extra2, extra3); }
inline QString VorcomGetLastPassword() { return hostLink().GetLastPassword(); }
inline QString VorcomGetCMF() { return hostLink().GetCMF(); }
inline QString VorcomGetJurisdiction() { return hostLink().GetJurisdiction(); }
inline QString VorcomGetRegion() { return hostLink().GetRegion(); }
inline QString VorcomGetRole() { return hostLink().GetRole(); }
inline QString VorcomGetUserName() { return hostLink().GetUserName(); }
inline QString VorcomGetCode3() { return hostLink().GetCode3(); }
inline QString VorcomGetCode4() { return hostLink().GetCode4(); }
inline QString VorcomPCID() { return hostLink().PCID(); }
inline void VorcomSetTerminalID(const QString& terminalId) { hostLink().SetTerminalID(terminalId); }
// Order is cmf, credential, user ID.
inline QString VorcomGetToken(const QString& cmf, const QString& appCredential, const QString& userId) { return hostLink().GetToken(cmf, appCredential, userId); }
inline QString VorcomGetTicket(const QString& serviceName) { return hostLink().GetTicket(serviceName); }
// Takes no arguments, so a caller cannot choose which token is cleared.
inline void VorcomClearToken() { hostLink().ClearToken(); }
// The proxy settings are read by separate calls, each of which looks up the link again; they
// belong together only while the same link stays installed.
inline bool VorcomGetUseProxyServer() { return hostLink().GetUseProxyServer(); }
inline int VorcomGetProxyPort() { return hostLink().GetProxyPort(); }
inline QString VorcomGetProxyServer() { return hostLink().GetProxyServer(); }
inline QString VorcomGetProxyUser() { return hostLink().GetProxyUser(); }
inline QString VorcomGetProxyPassword() { return hostLink().GetProxyPassword(); }
// The credential precedes the user ID, the reverse of VorcomQelHostOpen.
inline quint8 VorcomQelHostUpdatePw(const QString& companyCode, const QString& appCredential, const QString& userId) { return hostLink().QelHostUpdatePw(companyCode, appCredential, userId); }
inline void VorcomInitialize(const QString& registryKey, const QString& extra1 = {}, const QString& extra2 = {}) { hostLink().Initialize(registryKey, extra1, extra2); }
// Unlike in VorcomPreAuthenticate, the extras have no defaults, because the by-reference message
// follows them. The caller must supply a QString variable for it.
inline bool VorcomQelResetPassword(const QString& mode, const QString& cmf, const QString& userId, const QString& extra, const QString& appCredential, const QString& registryKey, const QString& extra1, const QString& extra2, const QString& extra3, QString& message) { return hostLink().QelResetPassword(mode, cmf, userId, extra, appCredential, registryKey, extra1, extra2, extra3, message); }
// Returns a number and takes a company code, whereas VorcomGetFile takes a remote address and
// returns text, so the two results cannot be tested the same way.
inline int VorcomGetRemoteFile(const QString& companyCode, const QString& remoteName, const QString& localPath) { return hostLink().GetRemoteFile(companyCode, remoteName, localPath); }
inline QString VorcomGetFile(const QString& remoteAddress, const QString& localFile) { return hostLink().GetFile(remoteAddress, localFile); }
inline QString VorcomGetFileDateTimeString(const QString& remoteAddress) { return hostLink().GetFileDateTimeString(remoteAddress); }
inline QString VorcomUpdatePending() { return hostLink().UpdatePending(); }
inline QString VorcomUpdateMessage() { return hostLink().UpdateMessage(); }
inline void VorcomUpdateComplete() { hostLink().UpdateComplete(); }
// Besides the returned number, errorText is an output the link may fill; the number is passed on
// without being interpreted here.
inline int VorcomSendAcctTable(const QString& companyCode, const QString& tag, const QString& file, QString& errorText) { return hostLink().SendAcctTable(companyCode, tag, file, errorText); }
inline int VorcomGetAcctTable(const QString& companyCode, const QString& tag, const QString& file, QString& errorText) { return hostLink().GetAcctTable(companyCode, tag, file, errorText); }
// Nine input texts of the same type stand in a row before the errorText output, so their order has
// to be checked by hand at each call.
inline int VorcomGeneratePosting(const QString& companyCode, const QString& date, const QString& system, const QString& userValidationFile, const QString& headerFile, const QString& detailFile, const QString& documentFile, const QString& commitFile, const QString& errorFile, QString& errorText) { return hostLink().GeneratePosting(companyCode, date, system, userValidationFile, headerFile, detailFile, documentFile, commitFile, errorFile, errorText); }
// The port is text here, although VorcomGetProxyPort returns an int. No socket handle is returned,
// so the later socket calls rely on state kept behind the link.
inline bool VorcomSocketOpen(const QString& ipAddress, const QString& port) { return hostLink().SocketOpen(ipAddress, port); }
inline bool VorcomSocketWriteFromFileDelim(const QString& file, const QString& delimiter) { return hostLink().SocketWriteFromFileDelim(file, delimiter); }
// The second delimiter comes after the timeout, not beside the first one.
inline bool VorcomSocketReadUntilToFileDelim(const QString& file, const QString& delimiter, int timeoutSeconds, const QString& delimiter2) { return hostLink().SocketReadUntilToFileDelim(file, delimiter, timeoutSeconds, delimiter2); }
inline void VorcomSocketClose() { hostLink().SocketClose(); }
