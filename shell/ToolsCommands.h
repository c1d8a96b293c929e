#pragma once

class QWidget;
class TLogFile;

// Tools > Rebuild All: the active company's tables checked and rebuilt against
// DATA/BASE (TTableRepair), with the lookup, inventory, order and accounting
// tables closed around it and reopened afterwards also after an error; an
// error goes to the error log. The result is not shown.
void RebuildAllTables(TLogFile& errorLog);

// Registers the Tools commands built here (Rebuild All, Export) as command
// targets; `errorLog` is the main window's error log. Unregister at the main
// window's end.
void RegisterToolsCommands(TLogFile& errorLog);
void UnregisterToolsCommands();
