/*
 * Asks the deal-import service for deals and turns the returned lines into rows of the staging
 * table. Run checks the field map, sends the request and passes a successful answer to
 * AppendDeals, where one TQUZImportParser maps line after line. A line that fails is logged and
 * left out while the rest go on. FixStagedRow makes the last changes to a row, by a direct call
 * and as the table's beforePost handler.
 */
#include "dealer/import/TQUZDirectImport.h"

#include "core/MainWindowServices.h"
#include "dealer/import/TQUZImportParser.h"
#include "platform/UiServices.h"
#include "platform/db/Table.h"
#include "services/web/TQuzParams.h"

#include <stdexcept>

namespace {

// The line number goes in before the reason, so a "%1" inside the reason text is left as it is.
void logSkipped(int line, const QString& reason) {
    MainWindow().LogError(QStringLiteral("Direct import: deal line %1 skipped: %2").arg(line).arg(reason));
}

} // namespace

// params and cache are kept by reference and must outlive this object; the request values are read
// from params only when Run is called.
TQUZDirectImport::TQUZDirectImport(TDealImportParams& params, TCacheValues& cache, ProgressHandler onProgress,
                                   QString mapFile)
    : OnProgress(std::move(onProgress)), params_(params), cache_(cache),
      mapFile_(mapFile.isEmpty() ? TQUZImportParser::DefaultIniFileName() : std::move(mapFile)) {}

bool TQUZDirectImport::Run() {
    {
        // Needed because Parse does not fail on a missing map, it just yields no mapped fields.
        // AppendDeals reads the map again with its own parser.
        const TQUZImportParser check(mapFile_);
        if (check.Missing())
            throw std::runtime_error(("The field map " + mapFile_ + " was not found.").toStdString());
    }
    TQuzParams quz(cache_);
    quz.ShowXML() = QStringLiteral("0");
    quz.DmsType() = params_.DmsType;
    quz.EnterpriseID() = params_.EnterpriseID;
    quz.StoreID() = params_.StoreID;
    quz.SourceSystem() = params_.SourceSystem;
    quz.DealNumbers() = params_.DealNumbers;
    quz.KeyField() = params_.KeyField;
    quz.ApplicationCode() = params_.ApplicationCode;
    quz.ServiceFlag() = QStringLiteral("True");
    quz.ImportDeals();
    const bool success = quz.Success;
    if (success)
        AppendDeals(quz.ResultList);
    // Both messages appear whether or not the request succeeded, and only after the rows are
    // staged.
    if (!quz.ReplyMessage().trimmed().isEmpty())
        plat::ui().showMessage(quz.ReplyMessage(), plat::MsgIcon::Information);
    if (!quz.MessageList.isEmpty())
        plat::ui().showMessage(quz.MessageList.join(QLatin1Char('\n')), plat::MsgIcon::Information);
    return success;
}

int TQUZDirectImport::AppendDeals(const QStringList& resultList) {
    db::Table* table = params_.Table;
    if (!table)
        return 0;
    TQUZImportParser parser(mapFile_);
    if (!table->active())
        table->open();
    const auto previous = table->beforePost;
    table->beforePost = [](db::DataSet& ds) { FixStagedRow(ds); };
    // Puts the earlier handler back and closes the table on every way out, even if the table was
    // open before. An exception from close stops here, since one leaving a destructor would end
    // the program.
    struct Restore {
        db::Table* t;
        db::DataSet::Handler h;
        ~Restore() {
            t->beforePost = h;
            try {
                t->close();
            } catch (...) {
            }
        }
    } restore{table, previous};

    const int total = int(resultList.size());
    int staged = 0;
    for (int i = 0; i < total; ++i) {
        const int number = i + 1;
        parser.SetDealLine(resultList.at(i));
        if (!parser.Parse()) {
            logSkipped(number, parser.Error());
            continue;
        }
        try {
            table->append();
            for (const auto& [field, value] : parser.FieldValues())
                table->fieldByName(field).setAsString(value);
            FixStagedRow(*table);
            table->post();
            ++staged;
            if (OnProgress)
                OnProgress(number, total);
        } catch (const std::exception& e) {
            // Drops the half-filled row; a failing cancel must not keep the next lines from being
            // staged.
            try {
                table->cancel();
            } catch (...) {
            }
            logSkipped(number, QString::fromUtf8(e.what()));
        }
    }
    return staged;
}

void TQUZDirectImport::FixStagedRow(db::DataSet& row) {
    if (!row[QStringLiteral("VehOdom")].asString().isEmpty() && row[QStringLiteral("VehOdomStatus")].asString().isEmpty())
        row[QStringLiteral("VehOdomStatus")].setAsString(QStringLiteral("A"));
    row[QStringLiteral("Lien1MiddleName")].setAsString(
        row[QStringLiteral("Lien2MiddleName")].asString().trimmed().toUpper() == QLatin1String("MD")
            ? QStringLiteral("MDOWN")
            : QStringLiteral("OST"));
    for (const char* field : {"OwnChg1", "OwnA1MiddleName", "OwnA2MiddleName", "OwnChg2", "Msg1", "Msg2", "Msg3",
                              "Msg4", "Msg5", "Msg7"})
        row[QLatin1String(field)].clear();
    // Apostrophes are taken out, so "PRINCE GEORGE'S" becomes "PRINCE GEORGES".
    for (const char* field : {"OwnCounty", "LeaseCounty", "OwnMailCity"}) {
        db::Field& f = row[QLatin1String(field)];
        if (!f.asString().isEmpty())
            f.setAsString(f.asString().remove(QLatin1Char('\'')));
    }
}
