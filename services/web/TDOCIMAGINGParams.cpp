/*
 * Runs the document-image operations on a deal's bundle and turns the replies into plain result
 * structs. Each operation passes through run(), which sets the operation code, and Execute(),
 * which calls the service through the shared wrapper and shows errors. The free functions fill a
 * new object's slots, run it and read the slots back; Status "0" marks success. The hook at the
 * end offers the bundle query to the core.
 */
#include "services/web/TDOCIMAGINGParams.h"

#include "core/CoreHooks.h"
#include "core/config/TQELApplication.h"
#include "host/exchange/TCacheValues.h"
#include "services/web/WebServices.h"

// The hourglass only while a request runs (run).
TDOCIMAGINGParams::TDOCIMAGINGParams(TCacheValues& cache) : TCachedIdentityParams(cache) { busy_.drop(); }

int TDOCIMAGINGParams::Execute() {
    std::lock_guard lock(WebServiceLock());
    WrappedCall call;
    // The wrapper works through pointers into this object's slots, so it sees the reply where the
    // service leaves it.
    call.id = IdentitySlotsOf(*this);
    call.status = &Status();
    call.innerReply = &ErrorText();
    call.innerTrigger = TriggerFailedToAuthenticate;
    call.outerReply = &ErrorText();
    call.outerTrigger = TriggerFailedToAuthenticate;
    call.successFlag = &Success;
    call.successIsEmptyReply = true;
    call.call = [this] { webServices().DocImageService(*this); };
    RunOuterWrapper(cache_, call);

    // Status "3" is not reported and its text is cleared, so an empty ErrorText does not prove
    // success; callers must check Status as well.
    if (!ErrorText().trimmed().isEmpty() && Status() != QLatin1String("3"))
        ShowWebServiceMessage(ErrorText(), WebBox::Error);
    else
        ErrorText().clear();
    return call.calls;
}

int TDOCIMAGINGParams::run(quint8 operation) {
    // The hourglass around the call only: the constructor gave its own back.
    WebServiceBusyLevel busy;
    busy.take();
    Operation = operation;
    return Execute();
}

int TDOCIMAGINGParams::QueryBundle() { return run(OpQuery); }
int TDOCIMAGINGParams::Upload() { return run(OpUpload); }
int TDOCIMAGINGParams::Download() { return run(OpDownload); }
int TDOCIMAGINGParams::PreUpload() { return run(OpPreUpload); }

namespace {

// Inner empty items stay, so file names and document ids still match by position: "a,,b," gives
// "a", "", "b".
QStringList commaList(const QString& text) {
    QStringList items = text.split(QLatin1Char(','));
    while (!items.isEmpty() && items.last().trimmed().isEmpty())
        items.removeLast();
    return items;
}

} // namespace

DocBundleInfo QueryDocumentBundle(TCacheValues& cache, const QString& control) {
    DocBundleInfo info;
    TDOCIMAGINGParams params(cache);
    params.Control() = control;
    params.QueryBundle();
    info.ok = params.Status() == QLatin1String("0");
    info.bundleId = params.BundleID();
    info.bundleTime = params.BundleTime();
    info.fileCount = params.FileCount();
    info.errorText = params.ErrorText();
    return info;
}

DocDownloadResult DownloadDocumentBundle(TCacheValues& cache, const QString& control, const QString& bundleId,
                                         const QString& folder) {
    DocDownloadResult result;
    TDOCIMAGINGParams params(cache);
    params.Control() = control;
    params.BundleID() = bundleId;
    params.Folder() = AddBackslash(folder);
    params.Download();
    result.ok = params.Status() == QLatin1String("0");
    result.errorText = params.ErrorText();
    // On failure both lists stay empty, whatever the slots hold.
    if (result.ok) {
        result.files = commaList(params.FileList());
        result.documentIds = commaList(params.DocumentIdList());
    }
    return result;
}

DocUploadResult UploadDocumentBundle(TCacheValues& cache, const QString& control, const QString& folder,
                                     const QString& knownBundleId, const QList<DocPage>& pages) {
    DocUploadResult result;
    TDOCIMAGINGParams params(cache);
    params.Control() = control;
    params.Folder() = AddBackslash(folder);
    if (!knownBundleId.trimmed().isEmpty()) {
        params.BundleID() = knownBundleId;
        // A failed announcement does not stop the upload. Its exception is swallowed, and its text
        // and status are cleared below so that they cannot pass for the upload's own result.
        try {
            params.PreUpload();
        } catch (...) {
        }
        params.ErrorText().clear();
        params.Status().clear();
    }
    QStringList files;
    QString pageInfo;
    for (const DocPage& page : pages) {
        files << page.fileName;
        // Each type is followed by a comma, the last one too: types A and B give "A,B,", in the
        // order of the file names.
        pageInfo += page.docType + QLatin1Char(',');
    }
    params.FileList() = files.join(QLatin1Char(','));
    params.PageInfoList() = pageInfo;
    params.Upload();
    // Execute() blanks the text for Status "3", so that failure is caught by the status and gets
    // the general text.
    if (!params.ErrorText().isEmpty() || params.Status() != QLatin1String("0")) {
        const QString text = params.ErrorText().isEmpty() ? WebServiceFailureText() : params.ErrorText();
        result.errorMessage = QStringLiteral("Image save failed ") + QLatin1Char('\r') + QLatin1Char('\n') + text;
        return result;
    }
    result.ok = true;
    result.documentIds = commaList(params.DocumentIdList());
    result.bundleId = params.BundleID();
    return result;
}

void InstallDocumentBundleHook() {
    Hooks().queryDocumentBundle = [](const QString& control) {
        const DocBundleInfo info = QueryDocumentBundle(CacheValues(), control);
        // The core gets a failed query as an exception, never as an empty bundle.
        if (!info.ok)
            throw WebServiceError(info.errorText.isEmpty() ? WebServiceFailureText() : info.errorText);
        return CoreHooks::Bundle{info.bundleId, info.fileCount};
    };
}
