#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class QComboBox;
class QWidget;
class TMainForm;
class TfOptions;
class TfrmPrintPDFs;

// Printers chosen as a clerk chooses them: with clicks on the main window's
// Tools menu, the options dialog's Printer page and the "Print Reports"
// dialog's rows, and the keys of an open list. Each step waits for what it
// asked for and says what it did not find.
namespace printer_clicks {

// Opens `box` with a click and picks `text` in its list with the arrow keys
// and Enter; true when the box shows `text` afterwards.
bool pickInComboBox(QComboBox* box, const QString& text);
// Clicks the tab of `page` (a page of the tab widget `tabWidget`, or a
// widget on one) on its tab bar.
bool clickTab(QWidget* tabWidget, QWidget* page);
// Brings the page holding `page` up as a clerk does when its tab is out of
// sight on a crowded tab row: Tab pressed until the tab row holds the focus
// (a click on a tab does not give it the focus), then the right arrow key
// from tab to tab. True once that page is the current one; a failure names
// the step that did not come.
bool arrowToTab(QWidget* tabWidget, QWidget* page);
// Scrolls the window's scroll area that holds `widget` (the options
// dialog's pages, taller than a 768-line screen) with the wheel over its
// scroll bar until the whole widget shows; true when it shows (or nothing
// holds it in a scroll area).
bool scrollIntoView(QWidget* widget);
// Clicks Tools and then "Options..." in the main window's menu. The options
// dialog opens modally: the test's clerk answers it (choosePrinters).
void openOptions(TMainForm& form);
// On the options dialog: the Printer page's tab, `printer` picked for each
// printer slot of `printerSlots`, then OK, all by clicks. False when a step failed
// (the dialog is then left with Cancel).
bool choosePrinters(TfOptions* options, const QList<int>& printerSlots, const QString& printer);
// On the "Print Reports" dialog: the row of form `formName` ticked and every
// other row cleared, `printer` picked in its printer box (none picked when
// empty) and its Direct box ticked, all by clicks. False when a step failed.
bool chooseStateForm(TfrmPrintPDFs* dialog, const QString& formName, const QString& printer);

// On the options dialog: each box named in `checks` (a check box's object
// name) ticked or cleared, each line box named in `texts` typed over and
// each drop-down named in `choices` set to the item of that text, by clicks
// and keys on its page (its tab clicked first). False when a box is missing,
// hidden, disabled or did not take the click or the keys.
bool setBoxes(TfOptions* options, const QMap<QString, bool>& checks, const QMap<QString, QString>& texts,
              const QMap<QString, QString>& choices = {});

// A clerk's answer (ProgramClerk's `other`) to the next options dialog:
// setBoxes with `checks`, `texts` and `choices`, then choosePrinters with
// `printerSlots` and `printer` (or OK), run from a timer of its own so that
// the clerk goes on answering what the dialog asks meanwhile. `answered`
// counts the dialogs it answered, `failed` those where a step failed (the
// dialog then left with Cancel); a dialog while nothing is asked of it is
// left to the clerk.
class OptionsAnswer {
public:
    QList<int> printerSlots;
    QString printer;
    QMap<QString, bool> checks;
    QMap<QString, QString> texts;
    QMap<QString, QString> choices;
    int answered = 0;
    int failed = 0;
    bool operator()(QWidget* modal);

private:
    QPointer<QWidget> pending_; // answered; the next options dialog is another
};

} // namespace printer_clicks
