/*
 * Unpacks each archive with a fresh extractor, then keeps its refusals and error text until the
 * next call.
 */
#include "shell/daily/TArchiveExceed.h"

bool TArchiveExceed::Extract(const QString& archiveFile, const QString& folder) {
    plat::ArchiveExtractor extractor(ReferenceLimits);
    const bool ok = extractor.extract(archiveFile, folder);
    refused_ = extractor.refused();
    error_ = extractor.error();
    return ok;
}
