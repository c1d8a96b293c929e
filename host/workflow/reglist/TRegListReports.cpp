/*
 * Builds the two tool bars of report mode and turns the pressed type, the marked deals and the
 * Current/Archive choice into output. Display and Print both end in ReportOutput, which gets the
 * control numbers and the query from BuildReportQuery, then shows a registration card, hands the
 * deals to the salvage certificates, or opens the query and prints it through the report services.
 * The pressed buttons are the only record of type and archive choice. The deal table that
 * ShowArchive re-points is shared with other windows, so ReportExit puts it back on the current
 * deals before closing the window.
 */
#include "host/workflow/reglist/TRegListReports.h"

#include "core/MainWindowServices.h"
#include "core/config/TGlobal.h"
#include "core/data/TRegDataModule.h"
#include "core/forms/controls/TQELToolBar.h"
#include "core/shown/ShownDeal.h"
#include "host/ReportServices.h"
#include "host/workflow/reglist/TRegListMarks.h"
#include "host/workflow/reglist/TRegListReader.h"
#include "host/workflow/transmit/ReplyHandling.h"
#include "host/workflow/transmit/SalvageCertificates.h"
#include "host/workflow/transmit/THost.h"
#include "platform/UiServices.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QActionGroup>
#include <QVBoxLayout>

TRegListReports::TRegListReports(QWidget& parent, Window& list, const TRegListMarks& marks)
    : QWidget(&parent), list_(list), marks_(marks) {
    setObjectName(QStringLiteral("pnlReport"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    tbReportTypes = new TQELToolBar(this);
    tbReportTypes->setObjectName(QStringLiteral("tbReportTypes"));
    tbReportOptions = new TQELToolBar(this);
    tbReportOptions->setObjectName(QStringLiteral("tbReportOptions"));
    box->addWidget(tbReportTypes);
    box->addWidget(tbReportOptions);
    buildTypeBar();
    buildOptionBar();
}

void TRegListReports::buildTypeBar() {
    auto* types = new QActionGroup(this);
    types->setExclusive(true);
    const auto type = [this, types](const QString& caption, const QString& hint) {
        QAction* a = tbReportTypes->addAction(caption);
        a->setCheckable(true);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        types->addAction(a);
        return a;
    };
    btnPullTicket = type("P&ull Ticket", "Show pull ticket transaction information report");
    btnFullReport = type("&Full Report", "Show full transaction information report");
    btnReceipt = type("Rec&eipt", "Show MVA Receipt");
    btnRenewal = type("&Renewal", "Show VR-1B renewal notice");
    // Hidden, but still created and listed in reportTypeButtons, because the types after it depend
    // on their position there.
    btnRenewal->setVisible(false);
    btnVR9 = type("&Substitute", "Show VR-009 Application");
    btnVR18 = type("Dup&Ttl App", "Show VR-18 Application for Duplicate Title");
    btnVR3 = type("DupCert &Vr3", "Show VR-3 Application for Duplicate Certificate");
    btnVR28 = type("Salvage Vr2&8", "Show VR-28 Application for Salvage Certficate");
    btnRegCard = type("Reg Car&d", "Show Registration Card");
    btnTagReturn = type("Ta&g Return", "Show MVA Tag Return Receipt");
    btnSalvageCert = type("Sa&lvage Cert", "Show Salvage Certificate");
    // Checked in code so that the exclusive group has a pressed type from the start; tlbEFormLink
    // stays outside the group, so using it leaves the pressed type alone.
    btnPullTicket->setChecked(true);
    tlbEFormLink = tbReportTypes->addAction(QStringLiteral("D&MV Form"));
}

void TRegListReports::buildOptionBar() {
    auto* tables = new QActionGroup(this);
    tables->setExclusive(true);
    const auto option = [this](const QString& caption, const QString& hint) {
        QAction* a = tbReportOptions->addAction(caption);
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    btnCurrent = option("&Current", "Display transactions from currently active database");
    btnArchive = option("&Archive", "Display archived transactions");
    for (QAction* a : {btnCurrent, btnArchive}) {
        a->setCheckable(true);
        tables->addAction(a);
    }
    btnCurrent->setChecked(true);
    btnDisplay = option("Displa&y", "Display selected reports to the screen");
    btnPrint = option("&Print", "Print selected report");
    btnRptExit = option("E&xit", "Close report list");
    // triggered fires on a user's action but not on setChecked, so ShowArchive can press these
    // buttons itself without being called again.
    connect(btnCurrent, &QAction::triggered, this, [this] { ShowArchive(false); });
    connect(btnArchive, &QAction::triggered, this, [this] { ShowArchive(true); });
    connect(btnDisplay, &QAction::triggered, this, [this] { ReportOutput(0); });
    connect(btnPrint, &QAction::triggered, this, [this] { ReportOutput(1); });
    connect(btnRptExit, &QAction::triggered, this, &TRegListReports::ReportExit);
}

QList<QAction*> TRegListReports::reportTypeButtons() const {
    // The order must follow the values of RegReportType, because PressedReportType casts the
    // position straight to that enum: btnRegCard is at position 8 and so yields RegReportType(8).
    // Moving or dropping an entry changes which report the later buttons print.
    return {btnPullTicket, btnFullReport, btnReceipt, btnRenewal,   btnVR9,        btnVR18,
            btnVR3,        btnVR28,       btnRegCard, btnTagReturn, btnSalvageCert};
}

RegReportType TRegListReports::PressedReportType() const {
    const QList<QAction*> buttons = reportTypeButtons();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked()) return RegReportType(i);
    return RegReportType::PullTicket;
}

void TRegListReports::EnableRegCard(const QString& plateTagCode) {
    btnRegCard->setEnabled(plateTagCode != QLatin1String("X") && plateTagCode != QLatin1String("XI"));
}

bool TRegListReports::IsArchive() const {
    return btnArchive->isChecked();
}

// The button is pressed before the checks, so IsArchive answers the new choice even when there is
// no data module or the table already has the wanted name.
void TRegListReports::ShowArchive(bool archive) {
    (archive ? btnArchive : btnCurrent)->setChecked(true);
    if (!RegDataModule) return;
    db::Table& t = ShownDeal::Table(*RegDataModule);
    const QString wanted = archive ? QStringLiteral("RegtPurge") : QStringLiteral("Regt");
    if (t.tableName().compare(wanted, Qt::CaseInsensitive) == 0) return;
    // The table is closed before its name changes and opened again before the list reloads, since
    // the reload reads from it.
    t.close();
    t.setTableName(wanted);
    t.open();
    list_.ReloadSorted();
}

TRegReportQuery TRegListReports::BuildReportQuery(QStringList& controls) const {
    controls = marks_.Controls();
    return RegReportQuery(controls, IsArchive());
}

void TRegListReports::requestRegCard(const QString& control) {
    // Holds the flag up just for the length of the Transmit call; the destructor lowers it even
    // when Transmit throws, so later transmissions are not taken for card requests.
    struct CardRequest {
        CardRequest() {
            if (Settings) Settings->RegCardRequest = true;
        }
        ~CardRequest() {
            if (Settings) Settings->RegCardRequest = false;
        }
    } flag;
    QStringList one{control};
    THost::Transmit(one);
}

void TRegListReports::ReportOutput(int output) {
    btnDisplay->setEnabled(false);
    btnPrint->setEnabled(false);
    // Turns both buttons back on at every way out: no marked deals, a refused renewal choice, an
    // error or a finished report.
    struct Enable {
        TRegListReports* w;
        ~Enable() {
            w->btnDisplay->setEnabled(true);
            w->btnPrint->setEnabled(true);
        }
    } enable{this};
    QStringList controls;
    const TRegReportQuery query = BuildReportQuery(controls);
    if (controls.isEmpty()) return;
    const RegReportType type = PressedReportType();
    ReportServices& reports = reportServices();
    try {
        if (type == RegReportType::RegCard) {
            // Just the first marked deal counts here: with three deals marked, one card is shown,
            // and the host is asked for that one if ShowRegCard returns false.
            if (!ShowRegCard(controls.first())) requestRegCard(controls.first());
            return;
        }
        if (type == RegReportType::SalvageCert) {
            SalvageCertificates::PrintForDeals(controls, IsArchive(), ReportServices::Output(output));
            return;
        }
        // The side choice is put to the clerk for renewals alone, and before the query opens, so a
        // refusal leaves nothing to close.
        if (type == RegReportType::Renewal && !reports.ChooseRenewalSides(this)) return;
        reports.OpenReportQuery(query.sql, query.params);
        // Declared after OpenReportQuery, so it closes only a query that did open. When
        // PrintReport throws, the query is closed before the handler below shows its message.
        struct Closer {
            ReportServices& r;
            ~Closer() { r.CloseReportQuery(); }
        } closer{reports};
        reports.PrintReport(std::uint8_t(RegReportKindOf(type, TRegListReader::CompanyType())),
                            ReportServices::Output(output));
    } catch (const std::exception& e) {
        plat::ui().showMessage(QString::fromLocal8Bit(e.what()), plat::MsgIcon::Error);
    }
}

bool TRegListReports::ShowRegCard(const QString& control) {
    if (!RegDataModule) return false;
    db::Query cert(ShownDeal::Detail(*RegDataModule).database());
    cert.setSql(QStringLiteral("SELECT CertFile FROM Regt2 WHERE Control = :control"));
    cert.setParam(QStringLiteral("control"), control);
    cert.open();
    // A deal without a Regt2 row gives an empty file name, which is still passed on; it is the
    // empty path coming back that counts as not delivered.
    const QString certFile = cert.isEmpty() ? QString() : cert["CertFile"].asString().trimmed();
    cert.close();
    const QString path = FetchRegistrationCard(certFile);
    if (path.isEmpty()) return false;
    // A viewer failure is reported but still returns true: the card did arrive, so the caller must
    // not ask the host for it again.
    if (const QString why = ShowCardInViewer(path); !why.isEmpty())
        plat::ui().showMessage(QStringLiteral("The registration card of %1 cannot be shown: %2").arg(control, why),
                               plat::MsgIcon::Error);
    return true;
}

void TRegListReports::ReportExit() {
    // OpenChildForms is a bit set with one bit per ChildKind value; a kind of value 3, for
    // instance, would be tested with mask 8.
    if (MainWindow().OpenChildForms() & (1u << int(ChildKind::RegistrationEntry))) {
        list_.SetReportMode(false);
        return;
    }
    if (IsArchive()) ShowArchive(false);
    parentWidget()->close();
}
