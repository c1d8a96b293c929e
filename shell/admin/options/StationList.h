#pragma once

#include "core/data/TGenTable.h"
#include "platform/db/Table.h"

#include <QString>
#include <functional>

// The station list of the active company (Stations.db) as the options dialog
// edits it: the first row belongs to this PC ("THIS STATION" with the
// workstation identifier), names and terminal ids are unique, and a station
// that inventory rows reference is never deleted. Every post goes through
// the table layer's conflict check, so two stations editing the list never
// overwrite each other's rows.
class StationList {
public:
    // `hostPcId`: the workstation identifier of this PC.
    explicit StationList(QString hostPcId);

    // Opens the table and installs the post check; false when the company
    // has no station table.
    bool Open();
    db::Table& Table() { return table_; }

    // Whether the checks of the first row and of empty fields run (the
    // Station page is shown and its group is enabled); the uniqueness check
    // always runs.
    std::function<bool()> rowChecksActive;

    // The first row carries the workstation identifier as security code (it
    // is rewritten when it differs) and an empty terminal id is filled with
    // the security code; the row is posted at once.
    void ApplyFirstRowRule();
    // A pending edit is posted when the row has a name, else cancelled.
    // Returns false when the post was refused (the row stays in edit).
    bool PostOrCancel();
    // Deletes the current row after the checks and the confirmation.
    bool DeleteCurrent();

    static constexpr const char* FirstStationName = TGenTable::FirstStationName;

private:
    void checkBeforePost(db::DataSet& ds);
    [[noreturn]] void refuse(const QString& text);

    QString hostPcId_;
    db::Table table_;
};
