/*
 * Ties the controls of the options dialog to settings through a table of rows, each with a load
 * function, a store function and a rule for when it is written. The constructor fills the table,
 * Load reads the settings into the shown values and keeps a copy, SetValue changes one shown
 * value, and WriteOk walks the table in order and stores by rule. Load has to run before WriteOk,
 * or rows of rule Ok would store false, 0 or empty text. The static helpers convert and check day
 * counts, times, the accounting choice and the log size.
 */
#include "shell/admin/options/OptionsModel.h"

#include "shell/admin/AccountingServices.h"

#include "core/MainWindowServices.h"
#include "core/config/OptionsRegistry.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <QRegularExpression>

namespace {
using G = TGlobal;

// Only the member pointer is captured; Settings is read when the function is called, so a row
// built once returns the setting as it stands at that moment.
std::function<QVariant()> getB(bool (G::*f)() const) {
    return [f] { return QVariant((Settings->*f)()); };
}
std::function<void(const QVariant&)> setB(void (G::*f)(bool)) {
    return [f](const QVariant& v) { (Settings->*f)(v.toBool()); };
}
std::function<QVariant()> getI(int (G::*f)() const) {
    return [f] { return QVariant((Settings->*f)()); };
}
// QVariant::toInt gives 0 for an empty value or for text that is not a number, and that 0 is
// passed on as it is.
std::function<void(const QVariant&)> setI(void (G::*f)(int)) {
    return [f](const QVariant& v) { (Settings->*f)(v.toInt()); };
}
std::function<QVariant()> getS(QString (G::*f)() const) {
    return [f] { return QVariant((Settings->*f)()); };
}
std::function<void(const QVariant&)> setS(void (G::*f)(const QString&)) {
    return [f](const QVariant& v) { (Settings->*f)(v.toString()); };
}

// The fixed column list of the import registration list.
const char kImportColumns[] =
    "Control,Own1Type,Own1LastName,Own1FirstName,Own2LastName,Own2FirstName,VehVin,PlateTagCode";

// The end is included when a step lands on it: steps(10, 45, 5) gives eight items, 10 to 45. The
// step has to be positive, because the loop ends only once v has grown past `to`.
QList<int> steps(int from, int to, int step) {
    QList<int> items;
    for (int v = from; v <= to; v += step) items << v;
    return items;
}
} // namespace

// The order of the items matters: the second one is what DayBoxValue falls back to, so a new item
// put at the front changes what is shown for a stored number that is not in the list.
const std::vector<OptionsModel::DayBox>& OptionsModel::DayBoxes() {
    static const std::vector<DayBox> boxes = {
        {QStringLiteral("BackupCombo"), {30, 60, 90, 120, 150}},
        {QStringLiteral("CompletedCombo"), {30, 60, 90, 120, 150}},
        {QStringLiteral("InventoryCombo"), {0, 5, 10, 20, 30}},
        {QStringLiteral("ReportsCombo"), {30, 60, 90, 120}},
        {QStringLiteral("InquiryCombo"), {0, 30, 60, 90, 120, 150}},
        {QStringLiteral("AccountingCombo"), steps(10, 45, 5)},
        {QStringLiteral("LogPurgeCombo"), steps(10, 45, 5)},
        {QStringLiteral("TempTagPurgeCombo"), {30, 60, 90, 120}},
    };
    return boxes;
}

// The box can show only its own items. For BackupCombo a stored 90 stays 90, while a stored 45 is
// not listed and gives 60, the second item. A list of one item gives that item, and an empty list
// gives the stored number back.
int OptionsModel::DayBoxValue(const QList<int>& items, int stored) {
    if (items.contains(stored)) return stored;
    return items.size() > 1 ? items.at(1) : (items.isEmpty() ? stored : items.first());
}

void OptionsModel::add(QString control, QString setting, Rule rule, std::function<QVariant()> load,
                       std::function<void(const QVariant&)> store, QVariant fixed) {
    rows_.push_back({std::move(control), std::move(setting), rule, std::move(load), std::move(store),
                     std::move(fixed)});
}

// The order of the rows is the order in which WriteOk stores them. The control name is the key of
// the shown values, so it may stand in one row only: a second row of the same name would share the
// value, and row() would find just the first.
OptionsModel::OptionsModel() {
    using R = Rule;
    // Import settings written first on OK.
    add("cbFnIDealImport", "FnIImport", R::OkIfChanged, getB(&G::FnIImport), setB(&G::SetFnIImport));
    add("cbFnIExtension", "ImportExtension", R::OkIfChanged, getS(&G::ImportExtension),
        setS(&G::SetImportExtension));
    add("edtFnIDirectory", "ImportDir", R::OkIfChanged, getS(&G::ImportDir),
        [](const QVariant& v) { Settings->SetImportDir(AddBackslash(v.toString())); });
    // The bounds are applied before the narrowing to eight bits: -1 becomes 0 and 7 becomes 3,
    // where a bare cast would turn -1 into 255.
    add("rdoWeightImportGrp", "WeightImport", R::Ok, getI(&G::WeightImport),
        [](const QVariant& v) { Settings->SetWeightImport(std::uint8_t(qBound(0, v.toInt(), 3))); });
    // Retention: each box shows the stored number or its second item.
    const auto day = [this](const char* box, const char* key, int (G::*get)() const, void (G::*set)(int)) {
        // The box is found by its name in DayBoxes. A name that does not match leaves the list
        // empty, and DayBoxValue then passes the stored number through unchanged.
        QList<int> items;
        for (const DayBox& b : DayBoxes())
            if (b.control == QLatin1String(box)) items = b.items;
        // The list is captured by copy because the function outlives this constructor. Under rule
        // Ok the number shown is also the number written: a stored 45 in BackupCombo is shown as
        // 60, and OK stores 60 even when the box was not touched.
        add(box, key, R::Ok, [get, items] { return QVariant(DayBoxValue(items, (Settings->*get)())); },
            setI(set));
    };
    day("BackupCombo", "FilePurgeDays", &G::FilePurgeDays, &G::SetFilePurgeDays);
    day("CompletedCombo", "RegPurgeDays", &G::RegPurgeDays, &G::SetRegPurgeDays);
    // Not the clerk's to choose here (the box is off): it shows how long the
    // night keeps answered inquiries, and OK leaves that as it is.
    {
        QList<int> items;
        for (const DayBox& b : DayBoxes())
            if (b.control == QLatin1String("InquiryCombo")) items = b.items;
        // The fallback is in both the shown and the loaded value, so they compare equal: a stored
        // 45 is shown as 30 and still stays 45 on OK. Rule Ok would overwrite it with 30.
        add("InquiryCombo", "InquiryPurgeDays", R::OkIfChanged,
            [items] { return QVariant(DayBoxValue(items, Settings->InquiryPurgeDays())); },
            setI(&G::SetInquiryPurgeDays));
    }
    day("InventoryCombo", "InventoryPurgeDays", &G::InventoryPurgeDays, &G::SetInventoryPurgeDays);
    day("ReportsCombo", "ReportsPurgeDays", &G::ReportsPurgeDays, &G::SetReportsPurgeDays);
    day("AccountingCombo", "AcctPurgeDays", &G::AcctPurgeDays, &G::SetAcctPurgeDays);
    day("LogPurgeCombo", "LogsPurgeDays", &G::LogsPurgeDays, &G::SetLogsPurgeDays);
    day("TempTagPurgeCombo", "TempTagPurgeDays", &G::TempTagPurgeDays, &G::SetTempTagPurgeDays);
    add("edMaxLogSize", "MaxLogSize", R::Ok, getI(&G::MaxLogSize), setI(&G::SetMaxLogSize));
    add("TypeGroup", "StationType", R::OkIfChanged, getI(&G::StationType), setI(&G::SetStationType));
    add("RegProcGroup", "RegProcType_New", R::OkIfChanged, getI(&G::RegProcType_New),
        setI(&G::SetRegProcType_New));
    add("cbxPromptTempTagPrint", "TempTagPrinterPrompt", R::Ok, getB(&G::TempTagPrinterPrompt),
        setB(&G::SetTempTagPrinterPrompt));
    add("chkPromptSalvCertPrint", "SalvCertPrinterPrompt", R::Ok, getB(&G::SalvCertPrinterPrompt),
        setB(&G::SetSalvCertPrinterPrompt));
    // The agency's telephone numbers the receipt and the temporary
    // registration print (a line without a number is left out).
    add("edMVAFraudHotline", "MVAFraudHotline", R::Ok, getS(&G::MVAFraudHotline),
        [](const QVariant& v) { Settings->SetMVAFraudHotline(v.toString().trimmed()); });
    add("edMVACustomerAgentPhone", "MVACustomerAgentPhone", R::Ok, getS(&G::MVACustomerAgentPhone),
        [](const QVariant& v) { Settings->SetMVACustomerAgentPhone(v.toString().trimmed()); });
    add("edMVATtyPhone", "MVATtyPhone", R::Ok, getS(&G::MVATtyPhone),
        [](const QVariant& v) { Settings->SetMVATtyPhone(v.toString().trimmed()); });
    add("cbxHoverHelp", "HoverHelp", R::Ok, getB(&G::HoverHelp), setB(&G::SetHoverHelp));
    add("chkbxDisplayStickerColumn", "dispsticker", R::Ok, getB(&G::DispSticker), setB(&G::SetDispSticker));
    // Once on, the laser form cannot be switched off here (its box is hidden).
    add("cbxLaserRegCert", "LaserRegCert", R::Ok, getB(&G::LaserRegCert),
        [](const QVariant& v) { Settings->SetLaserRegCert(v.toBool() || Settings->LaserRegCert()); });
    add("mcbDefaultTransType", "DefaultImportTransType_New", R::Ok, getS(&G::DefaultImportTransType_New),
        setS(&G::SetDefaultImportTransType_New));
    add("mcbDirectImpDefaultTransType", "DirImpDefaultImportTransType", R::Ok,
        getS(&G::DirImpDefaultImportTransType), setS(&G::SetDirImpDefaultImportTransType));
    add("mcbImportBy", "DirImpDefaultImportBy", R::Ok, getS(&G::DirImpDefaultImportBy),
        setS(&G::SetDirImpDefaultImportBy));
    add("edtFnIXMLFile", "ImportXMLFile", R::Ok, getS(&G::ImportXMLFile), setS(&G::SetImportXMLFile));
    add("edtFnIXSLTFile", "ImportXSLTFile", R::Ok, getS(&G::ImportXSLTFile), setS(&G::SetImportXSLTFile));
    add("cbXMLLogging", "ImportXMLLogging", R::Ok, getB(&G::ImportXMLLogging), setB(&G::SetImportXMLLogging));
    // The stored list is loaded like any other value, but OK writes the fixed columns and ignores
    // what was loaded or set.
    add("ImportDialogSelection", "ImportDialogSelection", R::Fixed, getS(&G::ImportDialogSelection),
        setS(&G::SetImportDialogSelection), QString::fromLatin1(kImportColumns));
    add("cbSelectionList", "ImportDialogSetting", R::Ok, getB(&G::ImportDialogSetting),
        setB(&G::SetImportDialogSetting));
    // "Retain Deals" is the negation of ImportFlushAfter.
    add("cbRetainDeals", "ImportFlushAfter", R::Ok, [] { return QVariant(!Settings->ImportFlushAfter()); },
        [](const QVariant& v) { Settings->SetImportFlushAfter(!v.toBool()); });
    add("cbBodyClass", "UseEnhancedVehicleBodyClass", R::Ok, getB(&G::UseEnhancedVehicleBodyClass),
        setB(&G::SetUseEnhancedVehicleBodyClass));
    add("spinPullTicketCopies", "PullTicketCopies", R::Ok, getI(&G::PullTicketCopies),
        setI(&G::SetPullTicketCopies));
    add("spinReceipt", "ReceiptCopies", R::Ok, getI(&G::ReceiptCopies), setI(&G::SetReceiptCopies));
    add("spinVR18Copies", "VR18Copies", R::Ok, getI(&G::VR18Copies), setI(&G::SetVR18Copies));
    add("spinVR28Copies", "VR28Copies", R::Ok, getI(&G::VR28Copies), setI(&G::SetVR28Copies));
    add("cbxPrintPullTicket", "ReportPrinterPrintPullTicket", R::Ok, getB(&G::ReportPrinterPrintPullTicket),
        setB(&G::SetReportPrinterPrintPullTicket));
    add("chkbxreceipt", "ReportPrinterPrintReceipt", R::Ok, getB(&G::ReportPrinterPrintReceipt),
        setB(&G::SetReportPrinterPrintReceipt));
    add("cbBundleReceipt", "PrintBundleMVAReceipt", R::Ok, getB(&G::PrintBundleMVAReceipt),
        setB(&G::SetPrintBundleMVAReceipt));
    add("cb30daymetaltag", "PrintBundle30DayMetalTag", R::Ok, getB(&G::PrintBundle30DayMetalTag),
        setB(&G::SetPrintBundle30DayMetalTag));
    add("chkbxEnableRetain", "RetainTrans", R::Ok, getB(&G::RetainTrans), setB(&G::SetRetainTrans));
    add("cbxVR3", "ReportPrinterPrintVR3", R::Ok, getB(&G::ReportPrinterPrintVR3),
        setB(&G::SetReportPrinterPrintVR3));
    add("cbxVR5", "ReportPrinterPrintVR5", R::Ok, getB(&G::ReportPrinterPrintVR5),
        setB(&G::SetReportPrinterPrintVR5));
    // This row and the VR18 row write false on every OK, whatever value the model holds for them.
    add("cbxVR9", "ReportPrinterPrintVR9", R::Fixed, getB(&G::ReportPrinterPrintVR9),
        setB(&G::SetReportPrinterPrintVR9), false);
    add("cbxVR18", "ReportPrinterPrintVR18", R::Fixed, getB(&G::ReportPrinterPrintVR18),
        setB(&G::SetReportPrinterPrintVR18), false);
    add("cbxVR28", "ReportPrinterPrintVR28", R::Ok, getB(&G::ReportPrinterPrintVR28),
        setB(&G::SetReportPrinterPrintVR28));
    add("chkPrtDMVDealCompletion", "PrintOnCompletion", R::Ok, [] { return QVariant(StateFormPrintOnCompletion()); },
        [](const QVariant& v) { SetStateFormPrintOnCompletion(v.toBool()); });
    add("chkDMVFrmselDlg", "ShowConfigOnPrint", R::Ok, [] { return QVariant(StateFormShowConfigOnPrint()); },
        [](const QVariant& v) { SetStateFormShowConfigOnPrint(v.toBool()); });
    // The two temporary tag switches have two ways to the settings: SetTempTagSwitch stores a
    // confirmed change at once, and WriteOk stores the held value again when the station type
    // loaded was 1.
    add("cbkAllowTempTagExtn", "TempTagExtension", R::StationOne, getB(&G::TempTagExtension),
        setB(&G::SetTempTagExtension));
    add("cbkTmpTagFeeEst", "TempTagFeeEstimate", R::StationOne, getB(&G::TempTagFeeEstimate),
        setB(&G::SetTempTagFeeEstimate));
    // Written at once.
    add("AccountingRadios", "AcctIntrfcType", R::Now, [] { return QVariant(AccountingChoice()); },
        [](const QVariant& v) { SetAccountingChoice(v.toString()); });
    add("chkbxFWWS", "FWFWS", R::Now, getB(&G::FWFWS), setB(&G::SetFWFWS));
    add("chkbxEnCorr", "RemoveUnusedCorrection", R::Now, getB(&G::RemoveUnusedCorrection),
        setB(&G::SetRemoveUnusedCorrection));
    add("mcbTagStickerCurrentRegistrationPeriod", "LeaseRegPeriod", R::Now, getS(&G::LeaseRegPeriod),
        setS(&G::SetLeaseRegPeriod));
}

// Returns null for a control without a row, which callers have to test. The pointer goes into
// rows_, so it must not be kept across a call of add.
const OptionsModel::Row* OptionsModel::row(const QString& control) const {
    for (const Row& r : rows_)
        if (r.control == control) return &r;
    return nullptr;
}

// The copy is taken after the load functions have run, so it holds the values as shown, with their
// fallbacks and negations, and not the raw settings. OkIfChanged compares against this copy.
void OptionsModel::Load() {
    values_.clear();
    for (const Row& r : rows_) values_.insert(r.control, r.load());
    loaded_ = values_;
    storedStationType_ = Settings->StationType();
}

void OptionsModel::SetValue(const QString& control, const QVariant& value) {
    const Row* r = row(control);
    if (!r) return;
    // The comparison has to come before the insert, or the new value would be compared with itself
    // and a row of rule Now would never be stored.
    const bool changed = values_.value(control) != value;
    values_.insert(control, value);
    // A row of rule Now is stored here and does not wait for OK. Setting the value already held
    // stores nothing, so filling a control with its loaded value has no side effect.
    if (r->rule == Rule::Now && changed) r->store(value);
}

void OptionsModel::WriteOk() {
    for (const Row& r : rows_) {
        const QVariant v = values_.value(r.control);
        switch (r.rule) {
        case Rule::Ok:
            r.store(v);
            break;
        case Rule::OkIfChanged:
            // An untouched box is not written, so a setting changed elsewhere since Load is not
            // put back to its old value. The loaded copy is not renewed here; that takes another
            // Load.
            if (v != loaded_.value(r.control)) r.store(v);
            break;
        case Rule::Fixed:
            r.store(r.fixed);
            break;
        case Rule::StationOne:
            // Uses the type remembered by Load. The StationType row stands earlier in the table,
            // so by now the setting may already hold the newly chosen type; a station changed to
            // type 1 in this session does not write these rows.
            if (storedStationType_ == 1) r.store(v);
            break;
        case Rule::Now:
            break;
        }
    }
}

// Compares with the setting itself, read afresh, and not with the shown value. Returns true when
// the switch may stay as clicked and false when the caller has to show the stored state again.
bool OptionsModel::SetTempTagSwitch(const QString& control, bool checked, const std::function<bool()>& confirm) {
    const Row* r = row(control);
    if (!r) return false;
    const bool stored = r->load().toBool();
    // Going back to the stored state needs no question and no write; only the held value is
    // brought in line.
    if (checked == stored) {
        values_.insert(control, checked);
        return true;
    }
    // An absent confirm function counts as a No, so nothing is stored without an answer.
    if (confirm && confirm()) {
        r->store(checked);
        values_.insert(control, checked);
        return true;
    }
    // The held value goes back to the stored one, or WriteOk on a station of type 1 would store
    // the change just declined.
    values_.insert(control, stored);
    return false;
}

// Accepts one or two hour digits, two minute digits and an optional AM or PM in any case, with
// blanks around them. "2:30 pm" gives 14:30, "12:15 AM" gives 0:15, and "13:00" or "9:5" gives
// nullopt.
std::optional<QTime> OptionsModel::ParseTime12(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*([AaPp][Mm])?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour > 12 || minute > 59) return std::nullopt;
    const QString half = m.captured(3).toUpper();
    // 12 is the special hour: 12 PM stays 12 and 12 AM becomes 0. Without AM or PM the hour is
    // taken as typed, so "9:05" is in the morning and "12:15" just after noon.
    if (half == QLatin1String("PM") && hour < 12) hour += 12;
    if (half == QLatin1String("AM") && hour == 12) hour = 0;
    return QTime(hour, minute);
}

// Hour 0 and hour 12 both leave 0 after the modulo and are shown as 12: 0:05 gives "12:05 AM" and
// 13:07 gives "01:07 PM". ParseTime12 reads these texts back to the same hour and minute.
QString OptionsModel::FormatTime12(const QTime& time) {
    int hour = time.hour() % 12;
    if (hour == 0) hour = 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// Returns true only when something was written. The stored time is cut to the minute first, since
// the box text has no seconds: a stored 02:30:45 equals a given 02:30 on the same date, and its
// seconds are kept.
bool OptionsModel::StoreDailyTime(const QDate& shownDate, const QTime& time) {
    const QDateTime stored = Settings->NextDailyProcessingTime();
    const QTime storedMinute(stored.time().hour(), stored.time().minute());
    if (stored.date() == shownDate && storedMinute == time) return false;
    Settings->SetNextDailyProcessingTime(QDateTime(shownDate, time));
    return true;
}

// Trimmed and upper-cased, so the radios and the change test in SetValue do not depend on how the
// setting was spelled.
QString OptionsModel::AccountingChoice() { return Settings->AcctIntrfcType().trimmed().toUpper(); }

// The setting is written first and the tables follow, so a failing table does not hold back the
// choice. Only an empty choice touches the tables; any other leaves their Enabled fields alone.
void OptionsModel::SetAccountingChoice(const QString& choice) {
    Settings->SetAcctIntrfcType(choice);
    if (choice.isEmpty()) {
        for (const char* name : {"AdpAcctgIntrfc", "RrAcctgIntrfc"}) {
            // Each table has its own try block: when one cannot be opened or posted, the error is
            // logged and the loop goes on to the other. A table that does not exist is passed over
            // without a log entry.
            try {
                db::Table table{QLatin1String(db::Database::CompanyAlias), QLatin1String(name)};
                if (!table.exists()) continue;
                table.open();
                // The flag is set in the first record only. An empty table gets a new record, so
                // that there is one that says false.
                if (table.recordCount() == 0)
                    table.append();
                else {
                    table.first();
                    table.edit();
                }
                table.setValue(QStringLiteral("Enabled"), false);
                table.post();
                table.close();
            } catch (const std::exception& e) {
                MainWindow().LogError(QStringLiteral("Accounting interface %1 not switched off: %2")
                                          .arg(QLatin1String(name), QString::fromUtf8(e.what())));
            }
        }
    }
    // Runs for each choice, also after a logged failure, and last, so that it comes after the
    // setting and the table flags have been written.
    AccountingUpdateEnabled();
}

// Text that is not a whole number, or is too large for an int, counts as 5. Zero and negative
// numbers come back as they are and are left for MaxLogSizeRefusal to turn down.
int OptionsModel::MaxLogSizeOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 5;
}

// Empty when the text is acceptable. The point is tested first because MaxLogSizeOf cannot read
// "0.5" and would return 5, which would then pass the test for at least 1.
QString OptionsModel::MaxLogSizeRefusal(const QString& text) {
    // A part of a MB is not kept as some other size.
    if (text.contains(QLatin1Char('.')))
        return QStringLiteral("The log file size to retain is kept in whole MB: %1 MB cannot be kept. "
                              "Enter 1 MB or more, or use the Cancel button to keep the size stored.")
            .arg(text.trimmed());
    // "0" and "-2" are refused, while an empty text passes because it counts as 5.
    if (MaxLogSizeOf(text) >= 1)
        return {};
    return QStringLiteral("A log file size to retain of %1 MB would empty the logs at the next daily processing. "
                          "Enter 1 MB or more, or use the Cancel button to keep the size stored.")
        .arg(MaxLogSizeOf(text));
}
