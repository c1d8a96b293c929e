/*
 * Forwards free functions one to one to the current HostLink. Each wrapper first takes the guard
 * and only then asks for hostLink(), so the lookup as well as the call runs under the lock. The
 * guard lives to the end of the function, by which time a returned value has already been built. A
 * new wrapper must keep this order, or its call can overlap one from another thread.
 */
#pragma once

#include "host/exchange/HostLink.h"

// The host-communication library under its own names: each call goes to the
// installed HostLink (hostLink()) while holding HostCallLock(), so calls from
// different threads never overlap. Errors the library raises pass through as
// HostLinkError.

inline quint8 VorcomQelHostOpen(quint8 mode, const QString& userId, const QString& appCredential) { HostCallGuard guard; return hostLink().QelHostOpen(mode, userId, appCredential); }
// The buffer carries the request in and the reply out, and `length` changes with it, so both must
// be variables of the caller. The lock is held for the whole exchange: a call from another thread
// waits until the reply is there.
inline quint8 VorcomQelHostSendRcv(QByteArray& buffer, quint16& length, const QString& hostCode, const QString& messageType) { HostCallGuard guard; return hostLink().QelHostSendRcv(buffer, length, hostCode, messageType); }
inline void VorcomQelHostClose() { HostCallGuard guard; hostLink().QelHostClose(); }
inline bool VorcomMessagePending() { HostCallGuard guard; return hostLink().MessagePending(); }
inline void VorcomViewMsg() { HostCallGuard guard; hostLink().ViewMsg(); }
// The lock stays held until the link's call returns, including whatever the link shows the user in
// it.
inline void VorcomViewLog() { HostCallGuard guard; hostLink().ViewLog(); }
inline void VorcomConfiguration() { HostCallGuard guard; hostLink().Configuration(); }
inline void VorcomQelAuthPref() { HostCallGuard guard; hostLink().QelAuthPref(); }
inline bool VorcomIsAuthPrefExist() { HostCallGuard guard; return hostLink().IsAuthPrefExist(); }
// The three extra values may be left out and then reach the link as empty strings. The order of
// the arguments is company, user, password, credential, key; they are all strings, so a swapped
// pair still compiles.
inline bool VorcomPreAuthenticate(const QString& cmf, const QString& userId, const QString& password, const QString& appCredential, const QString& registryKey, const QString& extra1 = {}, const QString& extra2 = {}, const QString& extra3 = {}) { HostCallGuard guard; return hostLink().PreAuthenticate(cmf, userId, password, appCredential, registryKey, extra1, extra2, extra3); }
inline QString VorcomGetLastPassword() { HostCallGuard guard; return hostLink().GetLastPassword(); }
inline QString VorcomGetCMF() { HostCallGuard guard; return hostLink().GetCMF(); }
inline QString VorcomGetJurisdiction() { HostCallGuard guard; return hostLink().GetJurisdiction(); }
inline QString VorcomGetRegion() { HostCallGuard guard; return hostLink().GetRegion(); }
inline QString VorcomGetRole() { HostCallGuard guard; return hostLink().GetRole(); }
inline QString VorcomGetUserName() { HostCallGuard guard; return hostLink().GetUserName(); }
inline QString VorcomGetCode3() { HostCallGuard guard; return hostLink().GetCode3(); }
inline QString VorcomGetCode4() { HostCallGuard guard; return hostLink().GetCode4(); }
inline QString VorcomPCID() { HostCallGuard guard; return hostLink().PCID(); }
inline void VorcomSetTerminalID(const QString& terminalId) { HostCallGuard guard; hostLink().SetTerminalID(terminalId); }
// Here the credential stands between company and user, unlike in VorcomPreAuthenticate, where the
// user comes second.
inline QString VorcomGetToken(const QString& cmf, const QString& appCredential, const QString& userId) { HostCallGuard guard; return hostLink().GetToken(cmf, appCredential, userId); }
inline QString VorcomGetTicket(const QString& serviceName) { HostCallGuard guard; return hostLink().GetTicket(serviceName); }
inline void VorcomClearToken() { HostCallGuard guard; hostLink().ClearToken(); }
inline bool VorcomGetUseProxyServer() { HostCallGuard guard; return hostLink().GetUseProxyServer(); }
inline int VorcomGetProxyPort() { HostCallGuard guard; return hostLink().GetProxyPort(); }
inline QString VorcomGetProxyServer() { HostCallGuard guard; return hostLink().GetProxyServer(); }
inline QString VorcomGetProxyUser() { HostCallGuard guard; return hostLink().GetProxyUser(); }
inline QString VorcomGetProxyPassword() { HostCallGuard guard; return hostLink().GetProxyPassword(); }
// Takes the credential before the user, as VorcomGetToken does. No new password is passed; the
// link has to know it already.
inline quint8 VorcomQelHostUpdatePw(const QString& companyCode, const QString& appCredential, const QString& userId) { HostCallGuard guard; return hostLink().QelHostUpdatePw(companyCode, appCredential, userId); }
inline void VorcomInitialize(const QString& registryKey, const QString& extra1 = {}, const QString& extra2 = {}) { HostCallGuard guard; hostLink().Initialize(registryKey, extra1, extra2); }
// All arguments must be given, with no defaults for the extra ones. `message` is filled by the
// link and can carry the reason when the result is false.
inline bool VorcomQelResetPassword(const QString& mode, const QString& cmf, const QString& userId, const QString& extra, const QString& appCredential, const QString& registryKey, const QString& extra1, const QString& extra2, const QString& extra3, QString& message) { HostCallGuard guard; return hostLink().QelResetPassword(mode, cmf, userId, extra, appCredential, registryKey, extra1, extra2, extra3, message); }
inline int VorcomGetRemoteFile(const QString& companyCode, const QString& remoteName, const QString& localPath) { HostCallGuard guard; return hostLink().GetRemoteFile(companyCode, remoteName, localPath); }
inline QString VorcomGetFile(const QString& remoteAddress, const QString& localFile) { HostCallGuard guard; return hostLink().GetFile(remoteAddress, localFile); }
inline QString VorcomGetFileDateTimeString(const QString& remoteAddress) { HostCallGuard guard; return hostLink().GetFileDateTimeString(remoteAddress); }
// The three update calls lock separately, so another thread's call can come between asking for the
// update, reading its message and acknowledging it.
inline QString VorcomUpdatePending() { HostCallGuard guard; return hostLink().UpdatePending(); }
inline QString VorcomUpdateMessage() { HostCallGuard guard; return hostLink().UpdateMessage(); }
inline void VorcomUpdateComplete() { HostCallGuard guard; hostLink().UpdateComplete(); }
// In the accounting calls the outcome comes back twice, as the returned number and as a text in
// `errorText`.
inline int VorcomSendAcctTable(const QString& companyCode, const QString& tag, const QString& file, QString& errorText) { HostCallGuard guard; return hostLink().SendAcctTable(companyCode, tag, file, errorText); }
inline int VorcomGetAcctTable(const QString& companyCode, const QString& tag, const QString& file, QString& errorText) { HostCallGuard guard; return hostLink().GetAcctTable(companyCode, tag, file, errorText); }
// Nine strings in a row before the error text: the six file names must keep the order validation,
// header, detail, document, commit, error, since the compiler cannot tell them apart.
inline int VorcomGeneratePosting(const QString& companyCode, const QString& date, const QString& system, const QString& userValidationFile, const QString& headerFile, const QString& detailFile, const QString& documentFile, const QString& commitFile, const QString& errorFile, QString& errorText) { HostCallGuard guard; return hostLink().GeneratePosting(companyCode, date, system, userValidationFile, headerFile, detailFile, documentFile, commitFile, errorFile, errorText); }
inline bool VorcomSocketOpen(const QString& ipAddress, const QString& port) { HostCallGuard guard; return hostLink().SocketOpen(ipAddress, port); }
inline bool VorcomSocketWriteFromFileDelim(const QString& file, const QString& delimiter) { HostCallGuard guard; return hostLink().SocketWriteFromFileDelim(file, delimiter); }
// Can block up to its time-out with the lock held, which keeps other threads out of every wrapper
// here for that time.
inline bool VorcomSocketReadUntilToFileDelim(const QString& file, const QString& delimiter, int timeoutSeconds, const QString& delimiter2) { HostCallGuard guard; return hostLink().SocketReadUntilToFileDelim(file, delimiter, timeoutSeconds, delimiter2); }
// SocketAbort has no wrapper: taking the guard, it would wait for the very read it is meant to
// end. It has to be called on the link itself.
inline void VorcomSocketClose() { HostCallGuard guard; hostLink().SocketClose(); }
