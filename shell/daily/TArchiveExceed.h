#pragma once

#include "platform/ArchiveExtractor.h"

#include <QString>
#include <QStringList>

// Extracts a ZIP archive of reference files into a work folder through
// plat::ArchiveExtractor under the bounds of reference updates: only plain
// files at the archive's top level are taken (an entry with a folder part,
// "..", an absolute path or a link is refused and named in Refused()), none
// larger than ReferenceLimits allows.
class TArchiveExceed {
public:
    // A reference file is a code list of a few megabytes: a bound far above
    // that still stops an archive that would fill the data root's disk.
    static inline const plat::ArchiveLimits ReferenceLimits{
        QStringLiteral("reference update"), 64LL * 1024 * 1024, 256LL * 1024 * 1024, false};

    // True when the archive could be read and every accepted entry written
    // (refused entries do not make it fail).
    bool Extract(const QString& archiveFile, const QString& folder);
    const QStringList& Refused() const { return refused_; }
    const QString& Error() const { return error_; }

private:
    QStringList refused_;
    QString error_;
};
