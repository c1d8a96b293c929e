#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TdmdAI;
class TLogFile;
namespace plat {
class StationLock;
}

// The host side of a settings or template table: send the file of a tag, or
// fetch the host's copy into a file. Results: 0 or less taken, 1 processing
// error, 2 and 3 application errors (with a text). Unset: the host library.
struct AcctTableLink {
    std::function<int(const QString& company, const QString& tag, const QString& file, QString& errorText)> send;
    std::function<int(const QString& company, const QString& tag, const QString& file, QString& errorText)> get;
};

// Keeps the host's copy of the accounting settings and posting templates
// current: sends changed (or all) tables in the one-line format and rebuilds
// the local tables from the host's copy. One transfer at a time per data
// root: the station lock "AcctgIntrfc.lck" in the transfer folder keeps a
// second station out (plat::StationLock).
class TTemplateTransfer {
public:
    explicit TTemplateTransfer(TdmdAI& module, AcctTableLink link = {});
    ~TTemplateTransfer();

    // Where progress goes: the dialog's label and panel texts.
    std::function<void(const QString& label, const QString& panel)> onProgress;
    // The error log ("OvrNight.Log" of the dialog); nullptr: error boxes only.
    TLogFile* errorLog = nullptr;
    bool unattended = false;
    int ResultCode = 0;

    // Takes the transfer lock of the data root; false (and InUseText with the
    // holder's machine and process shown or logged) when another station
    // holds it or the lock file cannot be made.
    bool Acquire();
    void Release();
    static QString InUseText() { return QStringLiteral("The accounting interface is in use at another station."); }

    QStringList ListTemplateTables();
    // Returns false when the lock is held elsewhere.
    bool SendTemplates(bool sendAll);
    bool RecoverTemplates();

    // The table's rows in the one-line format; `badField` names a field whose
    // value cannot travel (and the text is then empty).
    QString SerializeTable(const QString& table, const QString& tag, QString* badField = nullptr);
    void SendTemplateTable(const QString& table, const QString& tag);
    bool SendTableFile(const QString& text, const QString& tag); // -> Failed
    void RecoverTemplateTable(const QString& table, const QString& tag);
    bool FetchTableFile(const QString& tag, const QString& fileName); // -> Failed

    static QString TableTagDescription(const QString& tag);
    static QString TableTagName(const QString& tag);

private:
    void progress(const QString& label, const QString& panel);
    void logError(const QString& text);
    void showError(const QString& text);
    QString companyCode() const;
    static QString resultMessage(int code);

    TdmdAI& ai_;
    AcctTableLink link_;
    QString label_;
    std::unique_ptr<plat::StationLock> lock_;
};
