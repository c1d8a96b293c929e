/*
 * Imports deals by a service call that leaves its results in two text files, which are read back
 * as lists of lines. The constructor deletes old files, ImportDeals makes the call and reads the
 * new ones, and ImportDealsDirect fills the request and shows the messages. Use a new object for
 * each import, because the files are deleted in the constructor and not before each call.
 */
#include "services/web/TQuzParams.h"

#include "host/exchange/TCacheValues.h"
#include "services/web/WebServices.h"

#include <QFile>

// The result files of an earlier import go first.
TQuzParams::TQuzParams(TCacheValues& cache) : TCachedIdentityParams(cache) {
    std::lock_guard lock(WebServiceLock());
    QFile::remove(WebServiceResultFile(QLatin1String(ResultListFileName)));
    QFile::remove(WebServiceResultFile(QLatin1String(QuzMessageFileName)));
    ShowXML() = QStringLiteral("0");
}

int TQuzParams::ImportDeals() {
    // Held until the files are read: the constructor of another TQuzParams takes the same lock
    // before it deletes them.
    std::lock_guard lock(WebServiceLock());
    WrappedCall call;
    call.id = IdentitySlotsOf(*this);
    call.status = &Status();
    call.innerReply = &ReplyMessage();
    call.innerTrigger = TriggerFailedToAuthenticate;
    call.outerReply = &ReplyMessage();
    call.outerTrigger = TriggerFailedToAuthenticate;
    call.successFlag = &Success;
    call.call = [this] { webServices().QuzDealImport(*this); };
    RunOuterWrapper(cache_, call);

    ReportCallOutcome(Success, Status(), ReplyMessage());

    const QString results = WebServiceResultFile(QLatin1String(ResultListFileName));
    const QString messages = WebServiceResultFile(QLatin1String(QuzMessageFileName));
    // The files are read after a failed call too, since the messages may tell why it failed; a
    // missing file leaves its list as it was.
    if (QFile::exists(results))
        ResultList = ReadResultLines(results);
    if (QFile::exists(messages))
        MessageList = ReadResultLines(messages);
    return call.calls;
}

DirectImportResult ImportDealsDirect(TCacheValues& cache, const DirectImportRequest& request) {
    DirectImportResult result;
    TQuzParams params(cache);
    params.ShowXML() = QStringLiteral("0");
    params.DmsType() = request.dmsType;
    params.EnterpriseID() = request.enterpriseId;
    params.StoreID() = request.storeId;
    params.SourceSystem() = QStringLiteral("QEL");
    params.ServiceFlag() = QStringLiteral("True");
    params.DealNumbers() = request.dealNumbers;
    params.KeyField() = request.keyField;
    params.ApplicationCode() = QStringLiteral("21");
    params.ImportDeals();
    result.success = params.Success;
    result.messages = params.MessageList;
    if (params.Success)
        result.deals = params.ResultList;
    // ReportCallOutcome has emptied the reply after a success or status "3", so this box appears
    // just for a failure with a reply text.
    if (!params.ReplyMessage().trimmed().isEmpty())
        ShowWebServiceMessage(params.ReplyMessage(), WebBox::Information);
    if (!params.MessageList.isEmpty())
        ShowWebServiceMessage(params.MessageList.join(QLatin1Char('\n')), WebBox::Information);
    return result;
}
