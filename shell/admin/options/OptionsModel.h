#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

// The settings of the options dialog as one table of (control, setting,
// rule), loaded when the dialog opens and written by the rules when it
// closes. The dialog binds its controls to the values here by control name;
// the tests drive the same table without a screen.
//
// Rules:
//   Ok          written on OK;
//   OkIfChanged written on OK only when it differs from the value loaded;
//   Now         written at once when the value is set (Cancel keeps it);
//   Fixed       loaded for show, OK always writes the row's fixed value;
//   StationOne  written on OK only when the stored station type is 1 (the
//               temporary-tag switches, which also write at once through
//               the support password, see SetTempTagSwitch).
class OptionsModel {
public:
    enum class Rule { Ok, OkIfChanged, Now, Fixed, StationOne };

    struct Row {
        QString control;
        QString setting;
        Rule rule;
        std::function<QVariant()> load;
        std::function<void(const QVariant&)> store;
        QVariant fixed;
    };

    // The day-count boxes: control and its items.
    struct DayBox {
        QString control;
        QList<int> items;
    };

    OptionsModel();

    const std::vector<Row>& Rows() const { return rows_; }
    static const std::vector<DayBox>& DayBoxes();
    // The number a day-count box shows for a stored value: the value when
    // among the items, else the second item.
    static int DayBoxValue(const QList<int>& items, int stored);

    // Reads every row from the settings.
    void Load();
    QVariant Value(const QString& control) const { return values_.value(control); }
    QVariant Loaded(const QString& control) const { return loaded_.value(control); }
    // Changes a value; a Now row writes it at once.
    void SetValue(const QString& control, const QVariant& value);
    // The writes of OK (every row by its rule), in table order.
    void WriteOk();

    // The temporary-tag switches: a change away from the stored value asks
    // `confirm` (the support password in fixed-user mode); on true the
    // setting is written at once and true returned, else the value goes back
    // to the stored one and false is returned.
    bool SetTempTagSwitch(const QString& control, bool checked, const std::function<bool()>& confirm);

    // --- daily processing time ---
    // A 12-hour "hh:mm AM" text; nullopt when it is no time or the hour is
    // above 12.
    static std::optional<QTime> ParseTime12(const QString& text);
    // "hh:mm AM" of a time.
    static QString FormatTime12(const QTime& time);
    // Stores date + time when it differs from the stored value; returns
    // whether it wrote.
    static bool StoreDailyTime(const QDate& shownDate, const QTime& time);

    // --- accounting interface ---
    // "", "ADP" or "RR" as stored for this station type.
    static QString AccountingChoice();
    // Writes the choice; None disables the single row of the ADP and R&R
    // interface tables of the company (where they exist), then the
    // accounting module re-reads what is enabled.
    static void SetAccountingChoice(const QString& choice);

    // --- text of edMaxLogSize read as a number, 5 when it is none ---
    static int MaxLogSizeOf(const QString& text);
    // Why the typed size cannot be kept (empty: it can): a size below 1 MB
    // would leave the nightly trim nothing of the logs to keep; a part of a
    // MB ("0.5") is no size the setting holds.
    static QString MaxLogSizeRefusal(const QString& text);

private:
    void add(QString control, QString setting, Rule rule, std::function<QVariant()> load,
             std::function<void(const QVariant&)> store, QVariant fixed = {});
    const Row* row(const QString& control) const;

    std::vector<Row> rows_;
    QHash<QString, QVariant> values_;
    QHash<QString, QVariant> loaded_;
    int storedStationType_ = 0;
};
