#pragma once

#include <QString>
#include <QStringList>

// Extracts a ZIP archive of reference files into a work folder. Only plain
// files at the archive's top level are taken: an entry with a folder part,
// "..", an absolute path or a link is refused and named in Refused().
class TArchiveExceed {
public:
    // True when the archive could be read and every accepted entry written
    // (refused entries do not make it fail).
    bool Extract(const QString& archiveFile, const QString& folder);
    const QStringList& Refused() const { return refused_; }
    const QString& Error() const { return error_; }

private:
    QStringList refused_;
    QString error_;
};
