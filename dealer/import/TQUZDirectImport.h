#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class DataSet;
class Table;
}
class TCacheValues;
class TQUZImportParser;

// What the import driver hands the direct import: where to stage the deals
// and the request's fixed values; the dialog adds the numbers, the key field
// and (in multi-store mode) the store.
struct TDealImportParams {
    db::Table* Table = nullptr;             // the staging table RegtImport of the company
    QStringList* ImportedControls = nullptr; // the driver's list (not written here)
    QString ApplicationCode = QStringLiteral("21");
    QString EnterpriseID;
    QString StoreID;
    QString CompanyCode;                     // the company's settings key (TCompany::SettingsKeyOf)
    QString DealNumbers;
    QString DmsType;
    QString SourceSystem = QStringLiteral("QEL");
    QString KeyField = QStringLiteral("StockNumber");
};

// One direct request: asks the deal-import service for the deals of the
// numbers and stages one row per returned deal, mapped by TQUZImportParser.
class TQUZDirectImport {
public:
    // Current line and the number of lines, after each staged deal.
    using ProgressHandler = std::function<void(int current, int total)>;

    TQUZDirectImport(TDealImportParams& params, TCacheValues& cache, ProgressHandler onProgress = {},
                     QString mapFile = {});

    // True when the service returned deals. Raises std::runtime_error before
    // anything is sent when the field map is missing (each deal would be
    // staged without its Control and dropped unseen).
    bool Run();

    // Stages the returned lines (numbered 1..N); a line that cannot be mapped
    // or posted is skipped and logged with its number and reason. Returns the
    // number of rows staged.
    int AppendDeals(const QStringList& resultList);

    // The fix-up of a staged row before it is posted; repeating it changes
    // nothing.
    static void FixStagedRow(db::DataSet& row);

    ProgressHandler OnProgress;

private:
    TDealImportParams& params_;
    TCacheValues& cache_;
    QString mapFile_;
};
