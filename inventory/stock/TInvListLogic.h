#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The table work and texts of the inventory window, without the window.
namespace invlist {

using Station = QPair<int, QString>; // id, name

// Every station of Stations.db in id order.
QList<Station> ReadStations();

// The counts of one batch's items by status letter, and its S items by station.
struct BatchCounts {
    QMap<QString, int> byStatus;
    QMap<int, int> assignedByStation;
};
BatchCounts CountBatch(int masterId);

// The batch status summary: lines "%3d" + tab + label joined by carriage
// returns (no break after the last). On the central title clerk's station
// (type 2) it begins with Unassigned and one "Assigned to <name>" line for
// every station other than id 1, even with a count of 0.
QString SummaryText(const BatchCounts& counts, int stationType, const QList<Station>& stations);

// The text of the station assignment of an item.
QString AssignmentText(int detailId);

// Whether a batch holds only available and unassigned items by its counters
// (the window offers Delete and Return then, else only the return).
bool CountersShowUnused(int masterId);

// Deletes a batch with its items in one immediate transaction, re-reading
// the items there: only while every item is still A or U. False (nothing
// deleted) when an item has moved on, e.g. another station reserved it.
bool DeleteUnusedBatch(int masterId);

} // namespace invlist
