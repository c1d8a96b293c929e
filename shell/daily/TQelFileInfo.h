#pragma once

#include <QString>

// What one downloaded file type carries from the download to its install.
struct TQelFileInfo {
    QString BypassFieldName;
    QString SourceFileDateTime; // the remote stamp of the downloaded file
    QString LastUpdate;
    QString OldFileNameExtension; // ".old" or the like: the installed file's kept name
};

// One field of a fixed-width record line, read from its descriptor section.
struct TQelFieldInfo {
    QString SectionName;  // "Make_DMVMakeCode"
    QString FieldName;    // the table column: "DMVMakeCode" (empty: fills nothing)
    QString DataType;     // BOOLEAN, CURRENCY, DATETIME, FLOAT, INTEGER, STRING
    QString DefaultValue;
    int StartsAt = 0;     // first character, counting from 1
    int Length = 0;
    bool IsKeyValue = false;
};
