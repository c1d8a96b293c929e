#pragma once

#include "host/workflow/reglist/RegReportRules.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QAction;
class QToolBar;
class TRegListMarks;

// The registration list's report mode ("Registration Reports"): the bar of
// report types, Current/Archive, Display, Print and Exit over the list. The
// selected deals' print-outs go out through the report services; "Reg Card"
// fetches the deal's registration card and shows it, or asks the host for it
// again; "Salvage Cert" shows or prints the deals' salvage certificates, a
// certificate printed before only when the clerk says so. While "&Archive" is pressed the list shows the archived deals
// (the windows' deal cursor, ShownDeal, re-pointed at RegtPurge), and the reports and state forms read them.
// "D&MV Form" (tlbEFormLink) is the list's own command, wired by the window.
class TRegListReports : public QWidget {
    Q_OBJECT
public:
    // What report mode asks of the list window it belongs to.
    class Window {
    public:
        // The list read again in its sort order (the deal table re-pointed).
        virtual void ReloadSorted() = 0;
        virtual void SetReportMode(bool value) = 0;

    protected:
        ~Window() = default;
    };

    // The bars in `parent` (closed by Exit) over the rows `marks` marks.
    TRegListReports(QWidget& parent, Window& list, const TRegListMarks& marks);

    // The report query over the marked deals (their numbers into
    // `controls`, row order), on the archive while "&Archive" is pressed.
    TRegReportQuery BuildReportQuery(QStringList& controls) const;
    // Re-points the windows' deal cursor (ShownDeal) at the current ("Regt") or archived ("RegtPurge")
    // deals and rebuilds the list; nothing when it already points there.
    void ShowArchive(bool archive);
    bool IsArchive() const;
    // Display (output 0) and Print (output 1) of the pressed report type.
    void ReportOutput(int output);
    // Fetches the registration card of `control` and shows it in the
    // program's PDF viewer (or says why it cannot); false when the host did
    // not deliver it (the caller then asks the host for it).
    bool ShowRegCard(const QString& control);
    // Exit: back to list mode while the entry form is open, else the window
    // closes (on the current deals).
    void ReportExit();
    // The pressed report type.
    RegReportType PressedReportType() const;
    // "Reg Card" is off for a temporary tag (`plateTagCode` of the first
    // selected deal).
    void EnableRegCard(const QString& plateTagCode);

    QToolBar* tbReportTypes = nullptr;
    QToolBar* tbReportOptions = nullptr;
    QAction* btnPullTicket = nullptr;
    QAction* btnFullReport = nullptr;
    QAction* btnReceipt = nullptr;
    QAction* btnRenewal = nullptr;
    QAction* btnVR9 = nullptr;
    QAction* btnVR18 = nullptr;
    QAction* btnVR3 = nullptr;
    QAction* btnVR28 = nullptr;
    QAction* btnRegCard = nullptr;
    QAction* btnTagReturn = nullptr;
    // The salvage certificate of the selected parts-only deals the host
    // accepted (SalvageCertificates); a salvage company's only.
    QAction* btnSalvageCert = nullptr;
    QAction* tlbEFormLink = nullptr;
    QAction* btnCurrent = nullptr;
    QAction* btnArchive = nullptr;
    QAction* btnDisplay = nullptr;
    QAction* btnPrint = nullptr;
    QAction* btnRptExit = nullptr;

private:
    void buildTypeBar();
    void buildOptionBar();
    QList<QAction*> reportTypeButtons() const;
    // Asks the host for the card of `control` again, through the deal's
    // transmission with the card request flag set.
    static void requestRegCard(const QString& control);

    Window& list_;
    const TRegListMarks& marks_;
};
