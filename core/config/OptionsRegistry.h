#pragma once

#include <QString>
#include <functional>

class QWidget;

// The parts of the options dialog that other modules build: the scanner
// settings page, the two accounting pages, the state-form configuration, the
// remote title clerk filters and the multi-store set-up of the direct import.
// Each module registers its entry on the GUI thread at start-up; the options
// dialog hides the tab or button of an entry left unset.
struct OptionsFrame {
    // Makes the frame inside `parent` and loads its settings.
    std::function<QWidget*(QWidget* parent)> create;
    // Stores the frame's settings when the dialog closes with OK (optional).
    std::function<void(QWidget* frame)> save;
    bool isSet() const { return bool(create); }
};

struct OptionsEntries {
    OptionsFrame scanner;       // "Scan Image" page
    OptionsFrame adpAccounting; // "ADP &Accounting" page
    OptionsFrame rrAccounting;  // "R&&R &Accounting" page
    OptionsFrame adpWebSuite;   // "ADP Web Suite" page, kept hidden by the dialog
    // "Configure...": the state-form configuration dialog, modal.
    std::function<void(QWidget* owner)> configureStateForms;
    // "&Filters": the remote title clerk filter dialog, modal.
    std::function<void(QWidget* owner)> filters;
    // "Multi Store Setup": the store list of the direct import of the company
    // whose code is given, modal.
    std::function<void(QWidget* owner, const QString& companyCode)> multiStoreSetup;
    // The two state-form print options. Unset: option PrintOnCompletion /
    // ShowConfigOnPrint of [Options] in the data root's "DMVFormsCfg.Ini".
    std::function<bool()> printOnCompletion;
    std::function<void(bool)> setPrintOnCompletion;
    std::function<bool()> showConfigOnPrint;
    std::function<void(bool)> setShowConfigOnPrint;
};

// The registered entries (all unset until a module fills them).
OptionsEntries& OptionsRegistry();

// The state-form options through the registered entries or the file default.
bool StateFormPrintOnCompletion();
void SetStateFormPrintOnCompletion(bool value);
bool StateFormShowConfigOnPrint();
void SetStateFormShowConfigOnPrint(bool value);

