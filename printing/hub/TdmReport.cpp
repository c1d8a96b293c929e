/*
 * Turns a report kind and an output mode into pages on the screen, in a file or on a printer.
 * PrintReport opens the shared Query, makes the form or takes a dealer report's external one, sets
 * its options and printer, and hands it to output. The forms read Query itself, so its SQL, its
 * current row and the plate types loaded beside it are shared state. Print runs nest and keep one
 * answer to what happens without a printer. Other methods select the rows of a report or format
 * dates, money and barcode text for the forms.
 */
#include "printing/hub/TdmReport.h"

#include "core/config/EConvertError.h"
#include "core/data/DealColumns.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELIniFile.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "printing/printers/PrinterCatalogue.h"
#include "printing/hub/DailyReportSet.h"
#include "printing/printers/PdfFilePrinter.h"
#include "printing/printers/TWOXPrinterSetting.h"
#include "printing/printers/ReportError.h"
#include "printing/engine/ReportPreview.h"
#include "printing/engine/ReportRenderer.h"

#include <QFile>
#include <QRegularExpression>

// Points at the hub made last. The destructor clears it only while it still points at that hub, so
// the end of an earlier hub leaves a later one in place.
TdmReport* dmReport = nullptr;

const QStringList TdmReport::CourtesyClasses = {QStringLiteral("B"), QStringLiteral("C")};
const QStringList TdmReport::ListedPlateTagCodes = {QStringLiteral("N"), QStringLiteral("T"), QStringLiteral("W"),
                                                    QStringLiteral("L"), QStringLiteral("LD")};

namespace {

const QString kGenerationError = QStringLiteral("Exception occurred during report generation!");

// The map is made on first use, so a print-out may register itself during static initialisation,
// whatever order the units start in.
std::map<std::pair<int, int>, TdmReport::Factory>& registry() {
    static std::map<std::pair<int, int>, TdmReport::Factory> forms;
    return forms;
}

// Without settings the certificate counts as the laser one. The form variant, the printer kind and
// the sticker prompt all follow this one answer and so stay in step.
bool laserRegCert() { return Settings ? Settings->LaserRegCert() : true; }

// The printer slot of a printer kind; 0 for kinds without one.
int slotOf(TReportPrinterKind kind) {
    // The slot is not simply the kind plus one: kind 2 uses slot 4 and kind 3 uses slot 3. Slot 0
    // means there is no printer setting to read.
    switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 3;
    case 4: return 5;
    case 5: return 6;
    default: return 0;
    }
}

TReportPrinterKind printerKindOf(TReportKind kind, TReportOutput output) {
    switch (kind) {
    case rkRegCert:
        // The laser certificate takes kind 2 (slot 4) in mode 1 and kind 0 (slot 1) in the other
        // modes. The older one takes kind 1 (slot 2), which it shares with the renewal notice.
        return laserRegCert() ? (output == 1 ? 2 : 0) : 1;
    case rkTitle:
        return 3;
    case rkRenewal:
        return 1;
    case rk60dayTempTagAuto:
    case rk60dayTempTagMC:
    case rkInTransitAuto:
    case rkInTransitMC:
        return 4;
    case rkSalvageCertificate:
        return 5;
    default:
        return 0;
    }
}

// The column naming the deal (or order, or inquiry) of a print-out's row.
QString keyColumnOf(TReportKind kind) {
    switch (kind) {
    case rkInquiry: return QStringLiteral("Reference");
    case rkPurchaseOrder: return QStringLiteral("IvPoNumber");
    default: return QStringLiteral("Control");
    }
}

// A kind 0..36 that has a print-out (3 has none).
bool isPrintoutKind(TReportKind kind) { return kind <= 36 && kind != 3; }

// Runs the busy cursor around a print and puts it back also after a failure.
struct BusyCursor {
    BusyCursor() { plat::ui().setBusy(true); }
    ~BusyCursor() { plat::ui().setBusy(false); }
};

// One print run of the hub for the scope's life (runs nest).
class HubPrintRun {
public:
    // The destructor ends the run on every way out of the scope, exceptions included, so the depth
    // goes back down with each begin. Copying is ruled out because a copy would end the same run
    // twice.
    explicit HubPrintRun(TdmReport& hub) : hub_(hub) { hub_.BeginPrintRun(); }
    ~HubPrintRun() { hub_.EndPrintRun(); }
    HubPrintRun(const HubPrintRun&) = delete;
    HubPrintRun& operator=(const HubPrintRun&) = delete;

private:
    TdmReport& hub_;
};

} // namespace

TdmReport::TdmReport() : Query(QString::fromLatin1(db::Database::CompanyAlias)),
                         Query1(QString::fromLatin1(db::Database::CompanyAlias)) {
    Query.setSql(QStringList{QStringLiteral("select * from Regt"), QStringLiteral("order by PlateIssueDate")});
    Query1.setSql(QStringLiteral("select * from Regt2 where Control = :Control"));
    // Opening and scrolling both reload the Regt2 values, so PlateType and OldPlateType follow the
    // row while a form moves Query.
    Query.afterOpen = [this](db::DataSet&) { LoadRegt2Values(); };
    Query.afterScroll = [this](db::DataSet&) { LoadRegt2Values(); };
    // A closed query forgets its mark: the next caller marks its own SQL.
    Query.afterClose = [this](db::DataSet&) { QueryReadsRegt = false; };
    // Forms and other units reach the hub through this pointer as soon as it is constructed.
    dmReport = this;
    if (ActiveCompany)
        ActiveCompany->SetLoadListener(TCompany::LoadListener::ReportHeader, [this](TCompany&) { LoadCompanyHeader(); });
}

TdmReport::~TdmReport() {
    // The listener captured this hub, so it has to come off before the hub is gone; a later
    // company load would otherwise call into freed memory.
    if (ActiveCompany)
        ActiveCompany->SetLoadListener(TCompany::LoadListener::ReportHeader, nullptr);
    if (dmReport == this)
        dmReport = nullptr;
}

// ---- registry -------------------------------------------------------------------------

void TdmReport::RegisterPrintout(TReportKind kind, Factory factory, Variant variant) {
    registry()[{kind, int(variant)}] = std::move(factory);
}

void TdmReport::UnregisterPrintout(TReportKind kind, Variant variant) { registry().erase({kind, int(variant)}); }

// The form is kept as a plain pointer and not freed here. Its owner has to pass nullptr before the
// form goes, since PrintReport uses whatever is stored; with nullptr the kind prints nothing.
// Kinds outside the dealer range are ignored.
void TdmReport::SetExternalPrintout(TReportKind kind, TPrintoutForm* form) {
    if (kind >= rkDlrSummary && kind <= rkCrossTab)
        external_[kind] = form;
}

// An empty name means the kind cannot be saved, and output raises an error for it. The two
// complete reports share one name, so saving one replaces the other in the same folder.
QString TdmReport::SaveNameOf(TReportKind kind) {
    switch (kind) {
    case rkComplete:
    case rkCompleteSalvage: return QStringLiteral("Complete.rpt");
    case rkWrapup: return QStringLiteral("Wrapup.rpt");
    case rkPendDetail: return QStringLiteral("Pending.rpt");
    case rkTagReturn: return QStringLiteral("TagReturn.rpt");
    case rkTagReturnReceipt: return QStringLiteral("TagReturnReceipt.rpt");
    case rkMissing: return QStringLiteral("Missing.rpt");
    case rkReserved: return QStringLiteral("Reserved.rpt");
    case rkRecovery: return QStringLiteral("Recover.rpt");
    case rkMVAReceipt: return QStringLiteral("MVAReceipt.rpt");
    case rkSoundex: return QStringLiteral("Soundex.rpt");
    case rkVoid: return QStringLiteral("Void.rpt");
    case rkTempTag: return QStringLiteral("TempTag.rpt");
    case rkSummary: return QStringLiteral("Summary.rpt");
    default: return QString();
    }
}

QString TdmReport::DocumentName(TReportKind kind) {
    switch (kind) {
    case rkFull: return QStringLiteral("Full Report");
    case rkRegCert: return QStringLiteral("Registration Certificate");
    case rkTitle: return QStringLiteral("Title Application");
    case rkComplete:
    case rkCompleteSalvage: return QStringLiteral("Complete Transaction Report");
    case rkWrapup: return QStringLiteral("Bundle Report Summary");
    case rkPendDetail: return QStringLiteral("Pending Transaction Report");
    case rkTagReturn: return QStringLiteral("Tag Return Report");
    case rkTagReturnReceipt: return QStringLiteral("Tag Return Receipt");
    case rkInquiry: return QStringLiteral("Inquiry");
    case rkMissing: return QStringLiteral("Missing-Damaged-Returned Report");
    case rkReserved: return QStringLiteral("Reserved Transaction Report");
    case rkPullTicket: return QStringLiteral("Pull Ticket");
    case rkRenewal: return QStringLiteral("Renewal Notice");
    case rkVR9: return QStringLiteral("VR-9");
    case rkVR18:
    case rkVR18Salvage: return QStringLiteral("VR-18");
    case rkVR3: return QStringLiteral("VR-3");
    case rkVR28Salvage: return QStringLiteral("VR-28");
    case rkPurchaseOrder: return QStringLiteral("Purchase Order");
    case rkRecovery: return QStringLiteral("Recovery List");
    case rkMVAReceipt: return QStringLiteral("Receipt");
    case rkSoundex: return QStringLiteral("Customer ID Notice");
    case rkVoid: return QStringLiteral("Void Report");
    case rkTempTag: return QStringLiteral("Temporary Tag Report");
    case rkSummary: return QStringLiteral("Summary Report");
    case rk60dayTempTagAuto:
    case rk60dayTempTagMC: return QStringLiteral("60-Day Temp Tag");
    case rkInTransitAuto:
    case rkInTransitMC: return QStringLiteral("In-Transit Tag");
    case rkTempRegistration: return QStringLiteral("Temporary Registration");
    case rkSalvageCertificate: return QStringLiteral("Salvage Certificate");
    default: return QString();
    }
}

// The title is the document name followed by the day or by the keys of the rows. Up to three
// different keys are listed in full; with the five keys A to E it ends in "A, B and 3 more". An
// empty title leaves the one the form gave itself.
QString TdmReport::JobTitle(TReportKind kind, TReportOutput output, bool currentRowOnly) {
    const QString document = DocumentName(kind);
    // A day of eight characters is turned round and its slashes replaced: "20240305" becomes
    // "03-05-2024". A day of another length is left out of the title.
    const QString day = ReportDay.size() == 8 ? FormatDate(ReportDay).replace(QLatin1Char('/'), QLatin1Char('-'))
                                              : QString();
    const auto byDay = [&] { return day.isEmpty() ? document : document + QLatin1Char(' ') + day; };
    // The dealer inventory reports read their own queries and carry their
    // own titles.
    if (kind >= rkDlrSummary)
        return QString();
    // A day's report saved into the bundle is the day's, whatever deals it lists.
    if (output == 2)
        return byDay();
    const QString column = keyColumnOf(kind);
    // A query without the key column still gets a usable title, the document name alone.
    if (!Query.active() || !Query.findField(column))
        return document;
    // A purchase order is known by the state's order number, as every window
    // shows it; the internal number only while the state has given none.
    const bool stateNumber = kind == rkPurchaseOrder && Query.findField(QStringLiteral("IvDMVPoNumber"));
    const auto keyOf = [&] {
        const QString own = stateNumber ? Query.fieldByName(QStringLiteral("IvDMVPoNumber")).asString().trimmed()
                                        : QString();
        return own.isEmpty() ? Query.fieldByName(column).asString().trimmed() : own;
    };
    QStringList keys;
    int count = 0;
    // The row-by-row loops ask for the current row only. Their loop is already moving Query, and a
    // title over all rows would name deals that are not on this print.
    if (currentRowOnly || Query.eof()) {
        if (!Query.eof())
            keys << keyOf();
        count = keys.size();
    } else {
        // The scan moves the cursor the form is about to read, so the row is marked here and
        // restored after the loop. It starts at the current row, which PrintReport has set to the
        // first.
        const db::Bookmark here = Query.bookmark();
        for (; !Query.eof(); Query.next()) {
            const QString key = keyOf();
            if (key.isEmpty() || keys.contains(key))
                continue;
            ++count;
            // Three keys are kept because a title with exactly three lists them all; from the
            // fourth on only the count matters.
            if (keys.size() < 3)
                keys << key;
        }
        Query.gotoBookmark(here);
    }
    // In current-row mode the key may be empty. It is dropped here so the title does not end in a
    // blank.
    keys.removeAll(QString());
    if (keys.isEmpty())
        return document;
    QString title = document + QLatin1Char(' ');
    if (count <= 3)
        return title + keys.join(QStringLiteral(", "));
    return title + keys.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(count - 2);
}

std::unique_ptr<TPrintoutForm> TdmReport::createForm(TReportKind kind, bool& notBuilt) {
    notBuilt = false;
    // The older certificate is looked up under its own variant only; when it is not registered,
    // the laser form is not taken in its place.
    const Variant variant = (kind == rkRegCert && !laserRegCert()) ? Variant::OlderRegCert : Variant::Default;
    const auto it = registry().find({kind, int(variant)});
    if (it == registry().end() || !it->second) {
        notBuilt = true;
        return nullptr;
    }
    return it->second(*this);
}

// ---- dispatcher -------------------------------------------------------------------------

int TdmReport::PrintReport(TReportKind kind, TReportOutput output) {
    // What the last call left is cleared before anything can return, so LastReportSaved and
    // PrintedRows describe this call even when it prints nothing.
    current_ = nullptr;
    jobTitle_.clear();
    LastReportSaved = false;
    PrintedRows.clear();
    // A call outside a run is a run of its own.
    const HubPrintRun run(*this);
    // A query that is already open is printed as it stands. A caller chooses the rows by setting
    // the SQL and opening Query beforehand.
    if (!Query.active())
        Query.open();
    Query.first();
    // The result 2 says that the query has no row. Every later way out gives 0, a refused kind and
    // a failure among them, so 0 is no proof that something was printed.
    if (Query.eof())
        return 2;
    if (!isPrintoutKind(kind))
        return 0;

    // owned keeps a form from the registry alive until the method ends, while a dealer report's
    // form is only borrowed. The rest of the method works through form and need not tell them
    // apart.
    std::unique_ptr<TPrintoutForm> owned;
    TPrintoutForm* form = nullptr;
    if (kind >= rkDlrSummary) {
        const auto it = external_.find(kind);
        form = it == external_.end() ? nullptr : it->second;
        if (!form)
            return 0;
    } else {
        // The pending report does not use the caller's selection: HasPending puts its own SQL into
        // Query and leaves it on the first pending deal.
        if (kind == rkPendDetail && !HasPending())
            return 0;
        bool notBuilt = false;
        owned = createForm(kind, notBuilt);
        if (notBuilt) {
            plat::ui().showMessage(
                QStringLiteral("The print-out of report kind %1 is not available in this version.").arg(kind),
                plat::MsgIcon::Information);
            return 0;
        }
        form = owned.get();
    }
    // The guard below is declared after owned and so is destroyed before it: current_ is null
    // again by the time the form is freed, also after an exception.
    current_ = form;
    struct ClearCurrent {
        TPrintoutForm*& ref;
        ~ClearCurrent() { ref = nullptr; }
    } clear{current_};

    // Per kind, as the dispatcher table has it.
    switch (kind) {
    case rkRegCert:
        // The laser form is told the output mode. The older one is moved by the margins and the
        // paper length of slot 2 instead, the slot printerKindOf leads it to.
        if (laserRegCert())
            form->OutputMode = output;
        else if (TWOXPrinterSetting* s = GetPrinterSetting(2))
            form->page.adjust(s->LeftMargin(), s->TopMargin(), s->PaperLength());
        break;
    case rkSalvageCertificate:
        // Slot 6 is the one printer kind 5 of this certificate maps to, so margins and printer
        // come from the same setting.
        if (TWOXPrinterSetting* s = GetPrinterSetting(6))
            form->page.adjust(s->LeftMargin(), s->TopMargin(), s->PaperLength());
        break;
    case rkPullTicket:
        form->printer.copies = Settings ? Settings->PullTicketCopies() : 1;
        break;
    case rkVR28Salvage:
        form->printer.copies = Settings ? Settings->VR28Copies() : 1;
        break;
    case rkMVAReceipt:
        form->printer.copies = Settings ? Settings->ReceiptCopies() : 1;
        break;
    case rkVR18Salvage:
        form->printer.copies = Settings ? Settings->VR18Copies() : 1;
        break;
    case rkRenewal:
        form->Side = RenewalSides;
        form->bindToQuery();
        // A preview keeps the binding and lays out the whole query as one document.
        if (output != 0)
            form->setUnbound(); // each print run prints the current row only
        break;
    default:
        break;
    }

    ApplyPrinterKind(printerKindOf(kind, output), *form);

    try {
        // The title is made inside the try because it reads fields and moves the cursor, and can
        // fail like the print itself.
        jobTitle_ = JobTitle(kind, output);
        this->output(kind, output, *form);
    } catch (const db::Abort&) {
        // The user has been told already.
    } catch (const std::exception& e) {
        reportFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        reportFailure(QStringLiteral("unknown failure"));
    }
    return 0;
}

// The detail goes to OnReportError alone and the clerk sees one general text. The busy state is
// taken off first, so the message does not come up under a busy cursor.
void TdmReport::reportFailure(const QString& detail) {
    plat::ui().setBusy(false);
    if (OnReportError)
        OnReportError(detail);
    plat::ui().showMessage(kGenerationError, plat::MsgIcon::Error);
}

rpt::PreparedReport TdmReport::prepared(TPrintoutForm& form) {
    rpt::PreparedReport pages = form.prepare();
    // Dealer reports have an empty job title, and the title set by the form itself stands.
    if (!jobTitle_.isEmpty())
        pages.title = jobTitle_;
    // What the run printed without (a barcode it could not encode) is logged;
    // the print-out itself goes on.
    if (OnReportError)
        for (const QString& w : pages.warnings)
            OnReportError(w);
    return pages;
}

void TdmReport::printOnce(TPrintoutForm& form) {
    // The cursor covers the layout of the pages as well as the printing, and its destructor
    // restores it before PrintReport's handlers show a failure.
    BusyCursor busy;
    const rpt::PreparedReport pages = prepared(form);
    rpt::ReportRenderer::print(pages, form.printer);
}

// Records the keys of the rows that went out. With allRows the walk leaves Query at its end, so it
// has to come after the pages are laid out.
void TdmReport::notePrinted(TReportKind kind, bool allRows) {
    // A print-out over rows without a key (a dealer report's) names none.
    const db::Field* key = Query.active() ? Query.findField(keyColumnOf(kind)) : nullptr;
    if (!key)
        return;
    if (!allRows) {
        PrintedRows << key->asString();
        return;
    }
    for (Query.first(); !Query.eof(); Query.next())
        PrintedRows << Query.fieldByName(keyColumnOf(kind)).asString();
}

void TdmReport::printRowByRow(TReportKind kind, TReportOutput out, TPrintoutForm& form,
                              const std::function<bool()>& prompt) {
    // An unbound form prints the row Query stands on, and the loop below is what moves it. prompt
    // is called on each row before its title and pages are made; when it answers false, the row is
    // neither printed nor recorded.
    form.setUnbound();
    for (Query.first(); !Query.eof(); Query.next()) {
        if (prompt && !prompt())
            continue;
        jobTitle_ = JobTitle(kind, out, true);
        printOnce(form);
        // Recorded after printOnce has returned, so when a later row fails, PrintedRows still
        // names those that went out before it.
        notePrinted(kind, false);
    }
}

// Mode 0 shows a preview and mode 2 saves to the report folder. Modes 1 and 3 print, or follow the
// station's answer when there is no printer; another mode does nothing. Failures leave as
// exceptions, which PrintReport reports.
void TdmReport::output(TReportKind kind, TReportOutput out, TPrintoutForm& form) {
    switch (out) {
    case 0: {
        const rpt::PreparedReport pages = prepared(form);
        // The rows count as printed only when showPreview answers true; afterPreview is called
        // either way.
        if (rpt::showPreview(pages, form.printer))
            notePrinted(kind, true);
        if (form.afterPreview)
            form.afterPreview(form);
        return;
    }
    case 2: {
        const QString saveName = SaveNameOf(kind);
        if (saveName.isEmpty())
            throw rpt::ReportError(QStringLiteral("Report kind %1 cannot be saved").arg(kind));
        // The name and the folder are both checked before the pages are laid out, so a report with
        // nowhere to go fails early.
        if (ReportFolder.trimmed().isEmpty())
            throw rpt::ReportError(
                QStringLiteral("No report folder is set: report kind %1 (%2) was not saved").arg(kind).arg(saveName));
        const rpt::PreparedReport pages = prepared(form);
        // The two parts are joined without a separator, so ReportFolder has to end in one.
        const QString path = ReportFolder + saveName;
        // The new pages are ready at this point, so a failure during layout leaves the earlier
        // file in place.
        if (QFile::exists(path)) {
            if (!QFile::remove(path))
                throw rpt::ReportError(QStringLiteral("Cannot replace %1").arg(path));
        }
        pages.saveToFile(path);
        // Set only after the file is written; an exception before this leaves it false.
        LastReportSaved = true;
        return;
    }
    case 1:
    case 3:
        // The name tested is the one ApplyPrinterKind put on the form. When it is empty, the
        // default printer counts, and after that the answer of the run.
        switch (destinationOf(printerKindOf(kind, out), form.printer.printerName)) {
        case Destination::Screen:
            if (kind == rkRenewal)
                form.bindToQuery(); // unbound above for printing row by row
            // Runs the preview branch with the same form and job title, so recording the rows and
            // afterPreview work as for a preview the clerk asked for.
            this->output(kind, 0, form);
            return;
        case Destination::PdfFile:
            // The form takes the file printer's name and goes on like a paper print, but paper
            // below becomes false and the prompts for stock stay away.
            form.printer.printerName = QString::fromLatin1(PdfFilePrinter::Name);
            break;
        case Destination::Printer:
            break;
        }
        break;
    default:
        return;
    }

    // The prompts that ask for stock in the printer are for paper only.
    const bool paper = !PdfFilePrinter::Is(form.printer.printerName);
    switch (kind) {
    case rkRegCert:
        // Each certificate goes out on the stock the clerk was just asked to
        // insert: one run a row, a row without a sticker number prints nothing.
        printRowByRow(kind, out, form, [this, out, paper] {
            const QString unsticker = Query.fieldByName(QStringLiteral("Unsticker")).asString();
            QString number, prompt;
            // An Unsticker value decides both the number and the wording. When it is empty or
            // "Unassigned" in any capitals, the deal's sticker number is used.
            if (!unsticker.isEmpty() && unsticker.compare(QStringLiteral("Unassigned"), Qt::CaseInsensitive) != 0) {
                number = unsticker;
                prompt = QStringLiteral("Insert Unsticker #");
            } else {
                number = Query.fieldByName(QString::fromLatin1(DealColumns::Sticker)).asString();
                prompt = QStringLiteral("Insert Sticker #");
            }
            // Returning false makes printRowByRow pass over this row, before any prompt is shown
            // for it.
            if (number.isEmpty())
                return false;
            // The prompt is for the older certificate on paper in mode 1; the laser form and the
            // PDF file print without it.
            if (out == 1 && !laserRegCert() && paper)
                plat::ui().showMessage(prompt + number, plat::MsgIcon::Information);
            return true;
        });
        return;
    case rkRenewal:
        // All the wanted sides of one notice go out before the next row. With RenewalSides 2 each
        // row gives two print jobs, first with Side 0 and then with Side 1.
        for (Query.first(); !Query.eof(); Query.next()) {
            jobTitle_ = JobTitle(kind, out, true);
            if (RenewalSides == 0 || RenewalSides == 2) {
                // OK is the only button and the answer is not read, so the box gives time to
                // change the stock but cannot skip the side.
                if (paper)
                    plat::ui().ask(QStringLiteral("Insert Front of VR-1B Renewal Notice"), plat::MsgIcon::Confirmation,
                                   plat::BtnOk, plat::BtnOk);
                form.Side = 0;
                printOnce(form);
            }
            if (RenewalSides == 1 || RenewalSides == 2) {
                if (paper)
                    plat::ui().ask(QStringLiteral("Insert Back of VR-1B Renewal Notice"), plat::MsgIcon::Confirmation,
                                   plat::BtnOk, plat::BtnOk);
                form.Side = 1;
                printOnce(form);
            }
            // Once per notice, whether one side was printed or both.
            notePrinted(kind, false);
        }
        return;
    case rk60dayTempTagAuto:
    case rk60dayTempTagMC:
    case rkInTransitAuto:
    case rkInTransitMC: {
        // One tag a run, each after the prompt naming its plate: the clerk
        // puts that tag's stock into the slot before it prints.
        const bool prompt = out == 1 && paper && Settings && Settings->TempTagPrinterPrompt();
        printRowByRow(kind, out, form, [this, prompt] {
            if (prompt)
                plat::ui().showMessage(
                    QStringLiteral("Insert Temp Tag #") + Query.fieldByName(QStringLiteral("Plate")).asString(),
                    plat::MsgIcon::Information);
            return true;
        });
        return;
    }
    case rkSalvageCertificate: {
        // One certificate a run, each after the prompt naming its number.
        const bool prompt = out == 1 && paper && Settings && Settings->SalvCertPrinterPrompt();
        printRowByRow(kind, out, form, [this, prompt] {
            if (prompt)
                plat::ui().showMessage(QStringLiteral("Insert Salvage Certificate #") +
                                           Query.fieldByName(QStringLiteral("TitleNum")).asString(),
                                       plat::MsgIcon::Information);
            return true;
        });
        return;
    }
    default:
        // Kinds without stock of their own print the whole query as one job, and all its rows are
        // then recorded.
        printOnce(form);
        notePrinted(kind, true);
        return;
    }
}

void TdmReport::BeginPrintRun() { ++runDepth_; }

void TdmReport::EndPrintRun() {
    // Only the end of the outermost run drops the answer, so inner runs share it. An end without a
    // begin is ignored and cannot make the depth negative.
    if (runDepth_ > 0 && --runDepth_ == 0)
        runAnswer_.reset();
}

const PrintWithoutPrinter& TdmReport::runAnswer() {
    // The first print that needs the answer settles it, and later ones in the run get the same.
    // The reference points into runAnswer_ and must not be kept beyond the end of the run.
    if (runAnswer_)
        return *runAnswer_;
    PrintWithoutPrinter question = PrintWithoutPrinter::OfStation();
    bool taken = true;
    // Answered once per station: the kept answers hold until the clerk
    // changes them in Printer Settings.
    if (question.NeedsQuestion()) {
        // A window that can ask the clerk installs AskWithoutPrinter. Without it Take settles the
        // question, and a ReportError from it goes to OnReportError.
        if (AskWithoutPrinter) {
            taken = AskWithoutPrinter(question);
        } else {
            try {
                question.Take();
            } catch (const rpt::ReportError& e) {
                if (OnReportError)
                    OnReportError(e.message());
                taken = false;
            }
        }
    }
    // When the answer was declined or failed, every slot is set to the screen. That is stored as
    // the run's answer, so the question does not come back for each report.
    if (!taken)
        for (PrintWithoutPrinter::SlotChoice& choice : question.Slots)
            choice.output = PrintWithoutPrinter::Output::Screen;
    runAnswer_ = std::move(question);
    return *runAnswer_;
}

TdmReport::Destination TdmReport::destinationOf(TReportPrinterKind printerKind, const QString& printerName) {
    // A printer named for the kind decides alone. The default printer is looked at only when no
    // name is set, and the run's answer only when there is no default printer either, so a station
    // with printers is not asked.
    if (!printerName.isEmpty())
        return PdfFilePrinter::Is(printerName) ? Destination::PdfFile : Destination::Printer;
    if (!printerCatalogue().defaultPrinter().isEmpty())
        return Destination::Printer;
    return runAnswer().OutputOf(slotOf(printerKind)) == PrintWithoutPrinter::Output::PdfFile ? Destination::PdfFile
                                                                                              : Destination::Screen;
}

std::optional<PrintWithoutPrinter::Output> TdmReport::OutputWithoutPrinter(int slot) {
    // No value means the slot has a printer and the question does not arise.
    if (PrintWithoutPrinter::HasPrinter(slot))
        return std::nullopt;
    // Outside a run this scope makes one, and the answer is dropped again on return. Inside a
    // caller's run it is kept for the prints that follow. The result is copied out before the
    // scope ends.
    const HubPrintRun run(*this);
    return runAnswer().OutputOf(slot);
}

bool TdmReport::PrintsOnPaper(TReportKind kind, TReportOutput output) {
    const int slot = slotOf(printerKindOf(kind, output));
    // A kind without a slot has no setting to consult, so the default printer alone decides.
    if (slot == 0)
        return !printerCatalogue().defaultPrinter().isEmpty();
    // Asked before HasPrinter so that a slot set to write a PDF file is not taken for paper.
    if (PrintWithoutPrinter::WritesPdfFile(slot))
        return false;
    if (PrintWithoutPrinter::HasPrinter(slot))
        return true;
    // Settles the question now, and inside an open run the print that follows reuses it. The
    // result is false whatever the answer, since neither a screen nor a PDF file is paper.
    runAnswer();
    return false;
}

int TdmReport::PrinterIndexOf(TReportPrinterKind printerKind) {
    // Without a slot there is no setting, and -1 makes targetOf leave the printer name empty.
    const int slot = slotOf(printerKind);
    if (slot == 0)
        return -1;
    return GetPrinterSetting(slot)->PrinterIndex();
}

rpt::PrintTarget TdmReport::targetOf(TReportPrinterKind printerKind) {
    rpt::PrintTarget target;
    target.slot = slotOf(printerKind);
    const int index = PrinterIndexOf(printerKind);
    const QStringList printers = printerCatalogue().printers();
    // The setting holds a place in the catalogue's list. A place outside the list gives an empty
    // name, and destinationOf then goes on to the default printer or the run's answer.
    target.printerName = (index >= 0 && index < printers.size()) ? printers[index] : QString();
    target.paperBin = target.slot ? GetPrinterSetting(target.slot)->PaperIndex() : 7;
    target.outputBin = target.paperBin;
    return target;
}

void TdmReport::ApplyPrinterKind(TReportPrinterKind printerKind, rpt::ReportForm& report) {
    // The form's copies and collation stay as the print-out set them.
    const rpt::PrintTarget target = targetOf(printerKind);
    report.printer.printerName = target.printerName;
    report.printer.slot = target.slot;
    report.printer.paperBin = target.paperBin;
    report.printer.outputBin = target.outputBin;
}

// Prints pages that are already laid out, such as a saved report. Unlike PrintReport it lets
// exceptions through, so the caller has to report them.
void TdmReport::PrintPages(const rpt::PreparedReport& pages, TReportPrinterKind printerKind, TReportOutput output) {
    const HubPrintRun run(*this);
    // A copy for this call: writing the PDF printer's name into it further down leaves the
    // station's settings as they are.
    rpt::PrintTarget target = targetOf(printerKind);
    const Destination destination =
        output == 0 ? Destination::Screen : destinationOf(printerKind, target.printerName);
    if (destination == Destination::Screen) {
        rpt::showPreview(pages, target);
        return;
    }
    if (destination == Destination::PdfFile)
        target.printerName = QString::fromLatin1(PdfFilePrinter::Name);
    BusyCursor busy;
    rpt::ReportRenderer::print(pages, target);
}

void TdmReport::PrintSavedReport(TReportOutput output, const QString& fileName) {
    // A file that does not exist and a mode other than 0 or 1 are passed over without a message.
    if (!QFile::exists(fileName) || (output != 0 && output != 1))
        return;
    try {
        // Saved reports go out through printer kind 0, which is slot 1, whatever kind they were
        // made from.
        PrintPages(rpt::PreparedReport::loadFromFile(fileName), 0, output);
    } catch (const db::Abort&) {
        // The clerk chose no folder for the PDF file and was told.
    } catch (const std::exception& e) {
        reportFailure(QString::fromUtf8(e.what()));
    }
}

void TdmReport::DailyReports(TReportOutput mode, const QString& day) {
    DailyReportSet set(*this);
    // Mode 2 makes the day's files; modes 0 and 1 show or print them.
    if (mode == 2) {
        set.build(day);
    } else if (mode == 0 || mode == 1) {
        // The day's files are one run: a station without a printer is asked once.
        const HubPrintRun run(*this);
        set.replay(mode, day);
    }
}

bool TdmReport::HasTransmitted() {
    Query.close();
    // Stands between the close and the open on purpose: closing clears the mark, and the handler
    // that runs on opening already reads it.
    QueryReadsRegt = true;
    Query.setSql(QStringLiteral("select * from Regt where (TransactionStatus = 'T')"));
    Query.open();
    Query.first();
    // Query is left open on its first row, so a PrintReport that follows prints this selection
    // without opening it again.
    return !Query.eof();
}

void TdmReport::LoadCompanyHeader() {
    // Without an active company the header keeps its last values.
    if (!ActiveCompany)
        return;
    CompanyName = ActiveCompany->Name1.left(30);
    CompanyDMVLicense = ActiveCompany->DMVLicense.left(11);
    CompanyDMVCode = ActiveCompany->DMVCode.left(9);
}

void TdmReport::LoadRegt2Values() {
    // Only a query over the deal table itself carries a Control whose Regt2
    // row belongs to the printed deal; its caller says so.
    if (!QueryReadsRegt)
        return;
    // An empty result has no Control to read, and PlateType and OldPlateType then keep their
    // values.
    if (!Query.active() || Query.isEmpty())
        return;
    // The look-up has a query of its own, so the row of Query the form is printing stays where it
    // is. It is closed before the new Control is set, so the open reads the row of this deal.
    Query1.close();
    Query1.setParam(QStringLiteral("Control"), Query.fieldByName(QStringLiteral("Control")).asString());
    Query1.open();
    // A deal without a Regt2 row has no plate types: the previous deal's
    // must not print on this one.
    const bool found = !Query1.isEmpty();
    PlateType = found ? Query1.fieldByName(QStringLiteral("PlateType")).asString() : QString();
    OldPlateType = found ? Query1.fieldByName(QStringLiteral("OldPlateType")).asString() : QString();
    Query1.close();
}

bool TdmReport::HasPending() {
    // Replaces whatever selection Query held, so a caller that needs the old one has to set it
    // again. The true result leaves the query open on the first pending deal.
    Query.close();
    QueryReadsRegt = true; // the pending report prints the deals' plate types from Regt2
    Query.setSql(QStringList{
        QStringLiteral("select * from Regt where ((TransactionStatus = 'P') OR (TransactionStatus = 'R') OR "
                       "(TransactionStatus = 'V') OR (TransactionStatus = 'O') OR (TransactionStatus = 'W'))"),
        companyType() == ctSalvage ? QStringLiteral("order by Own1LastName, Control")
                                   : QStringLiteral("order by TransType, Control")});
    Query.open();
    Query.first();
    return !Query.eof();
}

bool TdmReport::SelectPostingStatus(const QStringList& voucherDates) {
    QStringList dates;
    for (const QString& d : voucherDates) {
        // Each entry loses its blanks and one matching pair of quotes. Empty and repeated dates
        // are dropped, so the entries "'20240105'" and "20240105" give one date.
        QString date = d.trimmed();
        // The length test keeps a lone quote from being taken for both ends of a pair.
        if (date.size() >= 2 && (date.front() == QLatin1Char('\'') || date.front() == QLatin1Char('"')) &&
            date.back() == date.front())
            date = date.mid(1, date.size() - 2);
        if (!date.isEmpty() && !dates.contains(date))
            dates.push_back(date);
    }
    // One parameter name per date, such as ":VoucherDate0, :VoucherDate1" for two. Only these
    // names go into the SQL text; the dates themselves are bound.
    QStringList names;
    for (int i = 0; i < dates.size(); ++i)
        names.push_back(QStringLiteral(":VoucherDate%1").arg(i));
    // The close drops the Regt mark, and this selection does not set it again, since its rows come
    // from AIPostStatus and not from the deal table.
    Query.close();
    Query.setSql(QStringList{
        QStringLiteral("Select * from AIPostStatus"),
        // No dates: an empty IN list is no valid SQL, and selects nothing.
        dates.isEmpty() ? QStringLiteral("Where 1 = 0")
                        : QStringLiteral("Where VoucherDate in (%1)").arg(names.join(QStringLiteral(", "))),
        QStringLiteral("order by VoucherDate, TransactionDate")});
    for (int i = 0; i < dates.size(); ++i)
        Query.setParam(names[i].mid(1), dates[i]);
    Query.open();
    Query.first();
    return !Query.eof();
}

bool TdmReport::SelectPostingStatus(const QString& selection) {
    // Takes the dates as one comma-separated text, quoted or not; the list version cleans each
    // part.
    return SelectPostingStatus(selection.split(QLatin1Char(','), Qt::SkipEmptyParts));
}

// ---- shared routines -------------------------------------------------------------------

QString TdmReport::FormatDate(const QString& t) {
    // Works on character positions without checking the date: "20240305" gives "03/05/2024". Parts
    // missing from a short text are filled with blanks, so the slashes keep their places.
    if (t.isEmpty())
        return QString();
    return QStringLiteral("%1/%2/%3").arg(t.mid(4, 2), 2).arg(t.mid(6, 2), 2).arg(t.mid(0, 4), 4);
}

QString TdmReport::FormatMoney(const QString& centsText, bool withDollar, bool withComma, bool zeroPad) {
    bool ok = false;
    qint64 cents = centsText.trimmed().toLongLong(&ok);
    if (!ok)
        cents = 0;
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    if (cents < 0)
        cents = -cents;
    const QString prefix = sign + (withDollar ? QStringLiteral("$") : QString());
    const QString sep = withComma ? QStringLiteral(",") : QString();
    // The amount is split into thousands, the three digits below them and the cents. For "1234567"
    // these are 12, 345 and 67, printed as "12,345.67" with the comma.
    const qint64 thousands = cents / 100000;
    const qint64 dollars = (cents / 100) % 1000;
    const qint64 rest = cents % 100;
    const QString centsPart = QStringLiteral(".%1").arg(rest, 2, 10, QLatin1Char('0'));
    // Both groups are filled to three digits, so five cents print as "000,000.05" with the comma
    // and amounts line up in a column.
    if (zeroPad)
        return prefix + QStringLiteral("%1").arg(thousands, 3, 10, QLatin1Char('0')) + sep +
               QStringLiteral("%1").arg(dollars, 3, 10, QLatin1Char('0')) + centsPart;
    // Below a full thousand the dollars are printed without leading zeros; above it they need
    // three digits, or 12 thousand and 5 dollars would read "12,5".
    if (thousands > 0)
        return prefix + QString::number(thousands) + sep + QStringLiteral("%1").arg(dollars, 3, 10, QLatin1Char('0')) +
               centsPart;
    return prefix + QString::number(dollars) + centsPart;
}

QString TdmReport::OwnerName(const QString& typeField, const QString& lastField, const QString& firstField,
                             const QString& middleField) const {
    auto text = [this](const QString& f) { return Query.fieldByName(f).asString(); };
    // Only type "I" has its name put together from three columns. For any other type the last-name
    // column is taken as the whole name.
    if (text(typeField) == QLatin1String("I"))
        return TRegDataModule::JoinNamesLastFirst(text(lastField), text(firstField), text(middleField));
    return text(lastField).trimmed();
}

int TdmReport::companyType() const {
    // The loaded company goes before the one named in the settings; with neither the result is -1.
    if (ActiveCompany)
        return ActiveCompany->CompType;
    if (Settings)
        return Settings->ActiveCompany().CompanyType;
    return -1;
}

int TdmReport::DealerTaxAllowance(int netTaxCents) const {
    // Rounding is done on the size of the number and the sign put back after it, so negative taxes
    // round like positive ones. A tax of 100000 cents gives 600000 / 994 = 603 with 618 over, and
    // since twice 618 is more than 994 the result is 604. The product is 64 bits wide, as six
    // times a large int would overflow.
    auto allowance = [](qint64 netTax) {
        // NetTax * 6 / 994, to the nearest cent, halves to the even cent.
        const qint64 num = netTax * 6;
        const qint64 size = num < 0 ? -num : num;
        qint64 q = size / 994;
        const qint64 r2 = (size % 994) * 2;
        if (r2 > 994 || (r2 == 994 && (q % 2) == 1))
            ++q;
        const qint64 v = num < 0 ? -q : q;
        // At most 1200 cents, which a tax of 198800 cents just reaches. There is no lower limit.
        return static_cast<int>(qMin<qint64>(v, 1200));
    };
    switch (companyType()) {
    case ctTitleService:
        return allowance(netTaxCents);
    case ctDealer: {
        // For a dealer the allowance depends on the date that stands before the slash in
        // TradeBody. Without a slash, or with nothing before it, there is none.
        const QString tradeBody = Query.fieldByName(QStringLiteral("TradeBody")).asString();
        const int slash = tradeBody.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            return 0;
        const QString p = tradeBody.left(slash);
        QDate date;
        try {
            // The stored yyyymmdd order is rearranged to mm/dd/yyyy for StrToDate, which raises
            // EConvertError for text that is no date.
            date = progfmt::StrToDate(p.mid(4, 2) + QLatin1Char('/') + p.mid(6, 2) + QLatin1Char('/') + p.mid(0, 4));
        } catch (const EConvertError&) {
            // A deal whose trade-in date cannot be read gets no allowance; the
            // report goes on and the deal is named in the error log.
            if (OnReportError)
                OnReportError(QStringLiteral("Control %1: trade-in date \"%2\" is not a date; no dealer tax allowance")
                                  .arg(Query.fieldByName(QStringLiteral("Control")).asString(), p));
            return 0;
        }
        // The day itself is excluded: "20200531" still gets the allowance, "20200601" does not.
        return date < QDate(2020, 6, 1) ? allowance(netTaxCents) : 0;
    }
    default:
        return 0;
    }
}

QString TdmReport::FeeClassCode(const QString& transactionCode, const QString& oldValue) {
    static const QStringList b1 = {"AF", "DT", "DU", "NR", "RT", "SA", "SR", "SS", "ST", "TD", "TM"};
    QString cls;
    // Listed codes become "B1", "T1" to "T5" become "A1" to "A5", and everything else becomes
    // "ZZ".
    if (b1.contains(transactionCode))
        cls = QStringLiteral("B1");
    else if (transactionCode.size() == 2 && transactionCode[0] == QLatin1Char('T') && transactionCode[1] >= '1' &&
             transactionCode[1] <= '5')
        cls = QStringLiteral("A") + transactionCode[1];
    else
        cls = QStringLiteral("ZZ");
    // The third character of the old value is carried over, so "T3" with the old value "A1X" gives
    // "A3X".
    if (oldValue.size() > 2)
        cls += oldValue[2];
    return cls;
}

bool TdmReport::IsCourtesyClass(const QString& vehicleClass) { return CourtesyClasses.contains(vehicleClass); }

bool TdmReport::IsListedPlateTagCode(const QString& plateTagCode) {
    return ListedPlateTagCodes.contains(plateTagCode);
}

bool TdmReport::PlateExpiresSoon() const {
    try {
        const QString text = Query.fieldByName(QStringLiteral("PlateExpDate")).asString().trimmed();
        QDate expiry = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        // A missing or unreadable date becomes one far in the past, so such a plate counts as
        // expiring soon.
        if (!expiry.isValid())
            expiry = QDate(1899, 12, 30);
        // Fourteen days left count as soon and fifteen do not. An expired plate has a negative
        // number of days and counts too.
        return plat::clock().today().daysTo(expiry) < 15;
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
        // A failure, such as a query without the column, is shown here and answered with false, so
        // the caller has no exception to handle.
        return false;
    }
}

QString TdmReport::CheckFileNamePart(const QString& part) {
    // Refuses what could lead a joined path into another folder or cut it short, and hands any
    // other text back unchanged.
    if (part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) || part == QLatin1String(".") ||
        part == QLatin1String("..") || part.contains(QChar(0)))
        throw rpt::ReportError(QStringLiteral("'%1' cannot be part of a file name").arg(part));
    return part;
}

QString TdmReport::DmvBodyCode(const QString& polkBodyCode) {
    if (polkBodyCode.isEmpty())
        return QString();
    // A query of its own keeps the deal's row in place while the barcode is put together. A
    // database failure passes through unchanged, without the deal's name that BodyValue adds.
    db::Query q(QString::fromLatin1(db::Database::TblsAlias));
    q.setSql(QStringLiteral("select DMVBodyCode from Body where POLKBodyCode = :code"));
    q.setParam(QStringLiteral("code"), polkBodyCode);
    q.open();
    q.first();
    return q.eof() ? QString() : q.fieldByName(QStringLiteral("DMVBodyCode")).asString();
}

QByteArray TdmReport::RegistrationBarcodeText() const {
    auto value = [this](const char* field) { return Query.fieldByName(QString::fromLatin1(field)).asString(); };
    // Fills with blanks on the right up to the width; a longer value comes back whole.
    auto padded = [](const QString& v, int width) {
        return v.size() >= width ? v : v + QString(width - v.size(), QLatin1Char(' '));
    };
    // Header: compliance indicator "@", data element separator (LF), record
    // separator (28), segment terminator (CR), file type, issuer number 636003,
    // AAMVA version 01, jurisdiction version 01, one subfile "RG" at offset
    // 0029 of length 0328.
    QString text = QStringLiteral("@") + QChar(10) + QChar(28) + QChar(13) + QStringLiteral("AAMVA ") +
                   QStringLiteral("636003") + QStringLiteral("01") + QStringLiteral("01") + QStringLiteral("RG") +
                   QStringLiteral("0029") + QStringLiteral("0328");
    const QString body = DmvBodyCode(value("VehBody"));
    // The widths make up the length 0328 given in the header. Fifteen elements with a three-letter
    // code and one closing character take 60, and the values, with dates of eight characters, take
    // 268, together 328. Adding an element or changing a width means changing that length too.
    const std::pair<const char*, QString> elements[] = {
        {"RBB", value("PlateIssueDate")},
        {"RAG", value("PlateExpDate")},
        {"RAM", padded(value("Plate"), 9)},
        {"RBD", padded(value("Own1LastName"), 40)},
        // A first name the entry form cut at its 20th character goes whole.
        {"RBE", padded(TRegDataModule::FirstAndMiddle(value("Own1FirstName"), value("Own1MiddleName")).first, 80)},
        {"RBI", padded(value("OwnAddress1"), 35)},
        {"RBK", padded(value("OwnCity"), 20)},
        {"RBL", padded(value("OwnState"), 2)},
        {"RBM", padded(value("OwnZip"), 11)},
        {"VAD", padded(value("VehVin"), 17)},
        {"VAK", padded(value("VehMake"), 4)},
        {"VAL", padded(value("VehYear"), 4)},
        {"VAO", padded(body, 2)},
        {"RBT", value("PlateExpDate")},
        {"RBU", padded(value(DealColumns::Sticker), 20)},
    };
    const int count = static_cast<int>(std::size(elements));
    // Elements are separated by a line feed, and the last one ends with the carriage return that
    // closes the segment.
    for (int i = 0; i < count; ++i)
        text += QString::fromLatin1(elements[i].first) + elements[i].second + QChar(i + 1 < count ? 10 : 13);
    // Latin-1 uses one byte per character, so the lengths counted in characters also hold for the
    // bytes of the barcode.
    return text.toLatin1();
}
