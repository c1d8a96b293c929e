#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TLogFile;

// Tools > Rebuild All: the active company's tables checked and rebuilt against
// DATA/BASE (TTableRepair), with the lookup, inventory, order and accounting
// tables closed around it and reopened afterwards also after an error; an
// error goes to the error log. The clerk is told what was checked and
// rebuilt, or why the run stopped (RebuildAllOutcome).
void RebuildAllTables(TLogFile& errorLog);
// The closing message of Rebuild All: the tables of `company` checked, those
// rebuilt, the rows whose over-long values were cut and those set aside
// (TTableRepair::MendedRows, SetAsideRows), and the failure that stopped it
// (empty: none).
QString RebuildAllOutcome(const QString& company, int checked, const QStringList& repaired, const QString& failure,
                          const QStringList& mended = {}, const QStringList& setAside = {});

// Registers the Tools commands built here (Rebuild All, Export) as command
// targets; `errorLog` is the main window's error log. Unregister at the main
// window's end.
void RegisterToolsCommands(TLogFile& errorLog);
void UnregisterToolsCommands();
