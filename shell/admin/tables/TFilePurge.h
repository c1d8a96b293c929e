#pragma once

#include <QString>

class TCompany;
class TLogFile;

// The nightly removal of old dated files (the daily archives <yyyymmdd>pre.zip
// and post.zip, saved reports) from a company's Backup and Printer folders.
// A file goes when its name begins with a valid date "yyyymmdd" and now minus
// Days is later than that date's midnight; other names are never touched. Only
// regular files go; links are never followed. A missing folder has nothing to
// purge.
class TFilePurge {
public:
    explicit TFilePurge(TLogFile& log);

    // Purges <company>/Backup and <company>/Printer by FilePurgeDays (60 when
    // the key is absent).
    void DoPurge(const TCompany& company);
    // Deletes the dated files of one folder; returns how many went.
    int PurgeDatedFiles(const QString& folder, int days);

private:
    TLogFile& log_;
};
