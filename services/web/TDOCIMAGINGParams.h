#pragma once

#include "services/web/TCachedIdentityParams.h"

#include <QList>
#include <QStringList>

class TCacheValues;

// The document-image bundle of a deal at the document-image service
// (operation DocImageService): query, upload, download. Also used from the
// entry form's document-loading thread.
class TDOCIMAGINGParams : public TCachedIdentityParams<36> {
public:
    explicit TDOCIMAGINGParams(TCacheValues& cache);

    PLOVAN_WS_SLOT(ErrorText, 19)
    PLOVAN_WS_SLOT(DocumentIdList, 20)
    PLOVAN_WS_SLOT(PageInfoList, 21)
    PLOVAN_WS_SLOT(FileList, 22)
    PLOVAN_WS_SLOT(Folder, 23)
    PLOVAN_WS_SLOT(BundleID, 24)
    PLOVAN_WS_SLOT(Control, 29)
    PLOVAN_WS_SLOT(Status, 33)
    PLOVAN_WS_SLOT(BundleTime, 34)
    PLOVAN_WS_SLOT(FileCount, 35)

    enum : quint8 { OpDownload = 0, OpUpload = 2, OpPreUpload = 3, OpQuery = 5 };
    quint8 Operation = 0;
    bool Success = false;

    // The outer wrapper with its report; returns the library calls made.
    int Execute();
    int QueryBundle();
    int Upload();
    int Download();
    int PreUpload();

private:
    int run(quint8 operation);
};

// A deal's bundle at the service.
struct DocBundleInfo {
    bool ok = false; // Status "0"
    QString bundleId;
    QString bundleTime;
    QString fileCount;
    QString errorText;
};
DocBundleInfo QueryDocumentBundle(TCacheValues& cache, const QString& control);

struct DocDownloadResult {
    bool ok = false;
    QStringList files;       // written into the folder
    QStringList documentIds; // in the same order
    QString errorText;
};
// Downloads the bundle `bundleId` of the deal into `folder`.
DocDownloadResult DownloadDocumentBundle(TCacheValues& cache, const QString& control, const QString& bundleId,
                                         const QString& folder);

struct DocPage {
    QString fileName; // a file in the folder
    QString docType;  // the page's document type
};
struct DocUploadResult {
    bool ok = false;
    QString errorMessage; // "Image save failed " CR LF + the service's text
    QStringList documentIds;
    QString bundleId;
};
// Uploads the pages of `folder`; a known bundle id is announced first.
DocUploadResult UploadDocumentBundle(TCacheValues& cache, const QString& control, const QString& folder,
                                     const QString& knownBundleId, const QList<DocPage>& pages);

// Registers the core's hook for a deal's bundle (the registration data
// module's document list): it throws when the query failed.
void InstallDocumentBundleHook();
