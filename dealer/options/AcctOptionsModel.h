#pragma once

#include "dealer/accounting/TdmdAI.h"
#include "platform/db/Table.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The rules of the two accounting pages of the options dialog, without a
// screen: the one settings row of the ADP or R&R table, the one-letter codes
// behind the drop-down lists, the "*QEL" suffix of the ADP user name, the
// masked product values, the checks of what may travel to the host, and what
// leaving the page does (version stamp, Enabled, the CDJ clean-up of the
// template header).
//
// The row stays open in a table so that a post goes through the table
// layer's conflict check: a row another station changed meanwhile is
// refused ("The record was changed by another station; ...") and re-read,
// never overwritten. Passwords are sealed in the row (SecretCipher) and
// handed to the page clear only while it shows them masked.
class AcctOptionsModel {
public:
    explicit AcctOptionsModel(TdmdAI& module, TdmdAI::Tbl system);
    ~AcctOptionsModel();
    AcctOptionsModel(const AcctOptionsModel&) = delete;
    AcctOptionsModel& operator=(const AcctOptionsModel&) = delete;

    TdmdAI::Tbl System() const { return system_; }
    // ADP: opens only when the table file exists (a missing one is no error).
    // R&R: makes the table when missing. False when no row can be shown.
    bool Open();
    bool IsOpen() const;
    // Re-reads the row (after a recovery, on page entry).
    void Refresh();
    void Close();

    // The stored text of a field (passwords clear); empty without a row.
    QString Value(const QString& field) const;
    // Changes a field of the pending edit. Refused (false, `error` set) when
    // the text holds a character the host's table format cannot carry.
    bool SetValue(const QString& field, const QString& text, QString* error = nullptr);
    bool HasPendingEdit() const { return !pending_.isEmpty(); }
    // Writes the pending edit (appending the row when the table is empty);
    // false when refused, the reason in `error`.
    bool Post(QString* error = nullptr);
    void CancelEdit() { pending_.clear(); }

    // The list index of a code in `letters` ("SPV", "OM", "GC"): -1 for an
    // empty or unknown code. Only the first letter counts.
    static int CodeIndex(const QString& code, const QString& letters);
    // The code a list item stores: its first letter, or (whole) the item.
    static QString ItemCode(const QString& item, bool whole = false);
    static const QStringList& PostingOptionItems();
    static const QStringList& PostingTriggerItems();
    static const QStringList& TransCodeItems();
    // The ADP user name on leaving its box: "*QEL" appended unless present.
    static QString LoginNameOnExit(const QString& text);
    // A text the host's one-line table format can carry.
    static bool Carriable(const QString& text);

    // The product values: masked ("*" x 14 at first, x 15 after a reveal),
    // or shown after Toggle. Returns the four texts in the order ProductName,
    // ProductServerName, ProductServerPassword, PortNumber.
    static QStringList ProductFields();
    static QString MaskText(bool afterReveal) { return QString(afterReveal ? 15 : 14, QLatin1Char('*')); }
    QStringList ToggleProductValues(const QString& shownProductName) const;

    // Leaving the page. ADP: when the settings changed, stamp the table and
    // set Enabled from UserID, LoginPassword, HostDmsIpAddress and GroupName.
    // R&R: when changed, stamp and run the CDJ clean-up; then UpdateEnabled.
    void Exit();
    bool SettingsChanged() const { return settingsChanged_; }
    bool TransCodeChanged() const { return transCodeChanged_; }
    // R&R: when the transaction code changed away from "CDJ", empties
    // BankCode, JournalNo and VendorNo of the template header and stamps it.
    void CdjCleanUp();

    // Texts of the Send and Recover questions.
    static QString SendQuestion() { return QStringLiteral("Are you sure you want to\r\nSEND all posting template files ?"); }
    static QString RecoverQuestion()
    {
        return QStringLiteral("Are you sure you want to\r\nREPLACE all posting template files ?");
    }

private:
    TdmdAI& ai_;
    TdmdAI::Tbl system_;
    std::unique_ptr<db::Table> table_;
    QMap<QString, QString> pending_;
    bool settingsChanged_ = false;
    bool transCodeChanged_ = false;
};
