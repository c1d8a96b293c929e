#pragma once

#include <QString>

class TLogFile;

// The reference-data and ZIP-code updaters as the program runs them.
class ReferenceUpdates {
public:
    // <data root>/AppData/ (with the trailing "/").
    static QString AppDataDir();
    // Copies the shipped descriptors ("QelFiles_j.ini", "ZIPUpdates.ini") from
    // the program folder into AppData where missing. Returns the count copied.
    static int SeedAppData(const QString& programDir, const QString& appDataDir);
    static void RunDataUpdater(bool fullCheck, TLogFile& log);
    static void RunZipCodeUpdater(TLogFile& log);
    // Registers both with the nightly run and the data updater with the
    // log-on's run after a new version.
    static void Install();

    // Writes a published set of the transfer service into `folder`, made from
    // the reference seed files of `tblsDir`: the descriptors "MD_QelFiles_j.ini"
    // (types Make and Lien, fixed-width) and "ZIPUpdates.ini" (type ZipCodes),
    // the files "MakeCodes.txt" and "LienHolders.txt" and the archive
    // "ZipCodes.zip" holding "ZipCity.txt". False with `error` set on failure.
    // For a demonstration: fills the host stand-in's hand-published folder
    // with the sample set when it holds no file yet.
    static void PublishSamplesToStandIn();
    static bool WriteSamplePublication(const QString& tblsDir, const QString& folder, QString& error);
};
