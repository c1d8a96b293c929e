#pragma once

#include "platform/db/Schema.h"

#include <QChar>
#include <QString>

// The registry of the system's tables: fifty fixed ids, each with its file
// name, its home folder, its seed separator and its upkeep, and the field list
// of every table, written once as data. TGenTable creates and upkeeps the
// tables from these definitions.
namespace TableDefs {

// Table ids (the registry order is fixed; ids are stored nowhere but code).
enum TableId : int {
    tiBody = 0,
    tiBusDays = 1,
    tiCounty = 2,
    tiMake = 3,
    tiPlate = 4,
    tiPlateXfr = 5,
    tiProcDays = 6,
    tiVehicleClass = 7,
    tiUsetype = 8,
    tiBodyUseClassWeightMapping = 9,
    tiCompany = 10,
    tiInsco = 11,
    tiOwner = 12,
    tiDealer = 13,
    tiLien = 14,
    tiRlst = 15,
    tiInvu = 16,
    tiInvulist = 17,
    tiIvSelect = 18,
    tiLookup = 19,
    tiOldToNewIVSelectIDMapping = 20,
    tiCMFDMVMAPPING = 21,
    tiRegt = 22,
    tiRegt2 = 23,
    tiRegtComm = 24,
    tiRegtPurge = 25,
    tiRegtCorr = 26,
    tiRegtImport = 27,
    tiBilling = 28,
    tiInquiry = 29,
    tiInquiryReg = 30,
    tiInquiryArch = 31,
    tiDefTemplate = 32,
    tiDefault = 33,
    tiRegRepeats = 34,
    tiIvMaster = 35,
    tiIvDetail = 36,
    tiStations = 37,
    tiVuroPos = 38,
    tiVuroPosWip = 39,
    tiVuroInvPos = 40,
    tiVuroPosTmp = 41,
    tiVuroInvxlist = 42,
    tiInvPoComm = 43,
    tiAdpAcctgIntrfc = 44,
    tiRrAcctgIntrfc = 45,
    tiAIPostTmpltDef = 46,
    tiAIPostTmpltHdr = 47,
    tiAIPostTmpltDtl = 48,
    tiAIPostStatus = 49,
};

constexpr int TableCount = 50;
// Ids 0 to LastBaseId also keep a copy in DATA/BASE.
constexpr int LastBaseId = 43;
// The first and last id of the company folders' tables.
constexpr int FirstCompanyId = 22;
constexpr int LastCompanyId = 49;
// Ids from here on are the accounting tables: created only when missing, no marker.
constexpr int FirstAccountingId = 44;

// The marker column every table but the accounting ones ends in.
inline constexpr const char* MarkerColumn = "Ver001";

enum class Home { Tbls, Data, Company };

struct TableInfo {
    const char* fileName; // as the registry spells it ("Usetype.DB")
    Home home;
    char seedSeparator;   // 0: not seeded at creation
    bool updateFile;      // replaced when UPDATES/<name>.txt arrives
    bool rebuiltFromSeed; // rebuilt from its seed file on every visit (plate tables)
    bool marker;          // ends in Ver001
};

// The registry entry of an id (0..49); throws std::out_of_range otherwise.
const TableInfo& Info(int id);
// "Body.db", "Usetype.DB" ...
QString FileName(int id);
// The table name inside a folder's database: the file name without extension.
QString TableName(int id);
// "Body.txt", "Usetype.txt": the seed and update file name of a table file.
QString SeedFileName(const QString& tableFile);
// The id of a table file or table name ("regt.db", "REGT", "Regt.DB"), matched
// without regard to case, among ids 0..lastId; -1 when none.
int IdOfName(const QString& nameOrFile, int lastId = TableCount - 1);

// True when the id has a field list (all but County.db).
bool HasDefinition(int id);
// The table definition of an id: its fields in order (with the marker column
// appended when withMarker and the table has one) and its indexes. The name is
// TableName(id). An id without definition gives an empty definition.
db::TableDef Definition(int id, bool withMarker = true);
// The same layout under another table name (the deal and inquiry records
// serve several ids).
db::TableDef DefinitionNamed(int id, const QString& tableName, bool withMarker = true);
// Names of the required fields of an id (only AIPostTmpltDef.SeqNo).
QStringList RequiredFields(int id);

// Two reference tables the program reads that have no registry id: the
// county list and the ZIP code table, both in TBLS, seeded with ",". They are
// the first entries of the open list of extra start-up tables (ExtraTableDef,
// RegisterExtraTable in TGenTable.h), to which later subsystems add theirs.
enum class ExtraTable { County, ZipCity };
QString ExtraFileName(ExtraTable t); // "County.db", "ZipCity.db"
db::TableDef ExtraDefinition(ExtraTable t, bool withMarker = true);

} // namespace TableDefs
