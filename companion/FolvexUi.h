#pragma once

#include <QString>
#include <QUrl>

class QDialog;
class QPrinter;
class QWidget;

namespace folvex {

// Everything the library asks of the screen and the desktop: error boxes,
// confirmations, the "Data" dialog, opening an address, the save and print
// dialogs and running a window modally. The library installs a widget
// implementation by default; tests install a scripted one.
class FolvexUi {
public:
    virtual ~FolvexUi() = default;

    // An error box with an OK button.
    virtual void showError(const QString& text) = 0;
    // A confirmation with Yes and No; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    // The library's "Data" dialog showing `text`, modally.
    virtual void showData(const QString& text) = 0;
    // Hands an address to the desktop (browser, mail program).
    virtual bool openUrl(const QUrl& url) = 0;
    // The save dialog; an empty result means cancelled.
    virtual QString chooseSaveFile(QWidget* parent, const QString& title, const QString& filter) = 0;
    // The print dialog for `printer`; false means cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;
    // The text to find; empty means cancelled.
    virtual QString askFindText(QWidget* parent, const QString& previous) = 0;
    // Runs a window modally and returns when it closes.
    virtual void runModal(QDialog& dialog) = 0;
};

// The widget implementation.
class WidgetFolvexUi : public FolvexUi {
public:
    void showError(const QString& text) override;
    bool confirm(const QString& text) override;
    void showData(const QString& text) override;
    bool openUrl(const QUrl& url) override;
    QString chooseSaveFile(QWidget* parent, const QString& title, const QString& filter) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    QString askFindText(QWidget* parent, const QString& previous) override;
    void runModal(QDialog& dialog) override;
};

// The installed implementation (the widget one unless replaced).
FolvexUi& ui();
// Installs `impl` (not owned); nullptr restores the widget implementation.
void setUi(FolvexUi* impl);

} // namespace folvex
