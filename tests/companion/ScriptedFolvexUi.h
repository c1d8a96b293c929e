#pragma once

#include "companion/FolvexUi.h"

#include <QDialog>
#include <QList>
#include <QPrinter>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace companion_fixtures {

// Records what the library shows and answers from the script; installed for
// the lifetime of the object.
class ScriptedFolvexUi : public folvex::FolvexUi {
public:
    ScriptedFolvexUi() { folvex::setUi(this); }
    ~ScriptedFolvexUi() override { folvex::setUi(nullptr); }

    void showError(const QString& text) override { errors.append(text); }
    bool confirm(const QString& text) override {
        confirmations.append(text);
        return confirmAnswer;
    }
    void showData(const QString& text) override { data.append(text); }
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return true;
    }
    QString chooseSaveFile(QWidget*, const QString& title, const QString&) override {
        saveTitles.append(title);
        return saveFileName;
    }
    bool choosePrinter(QWidget*, QPrinter& printer) override {
        if (printFileName.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printFileName);
        return true;
    }
    QString askFindText(QWidget*, const QString&) override { return findText; }
    void runModal(QDialog& dialog) override {
        dialog.show();
        if (whileModal)
            whileModal(dialog);
        dialog.close();
    }

    bool confirmAnswer = false;
    QString saveFileName;
    QString printFileName;
    QString findText;
    std::function<void(QDialog&)> whileModal;

    QStringList errors;
    QStringList confirmations;
    QStringList data;
    QList<QUrl> opened;
    QStringList saveTitles;
};

} // namespace companion_fixtures
