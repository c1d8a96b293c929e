#pragma once

#include "core/forms/validation/ValTypes.h"
#include "inventory/orders/PoCreateModel.h"

#include <QList>
#include <QString>

class TInvDM;

// One row of the stock levels (VuroInvPos).
struct PoLevelRow {
    QString tagCode;
    QString description;
    int minLevel = 0;
    int maxLevel = 0;
    int standardPack = 0;
};

// The rules of the Maintain Levels sheet of the purchase-order window: the
// minimum and maximum stock and the standard pack kept per series. Every
// write is one bound statement; the main window's order indicator is told
// after each change.
class PoLevelsModel {
public:
    // Where the check of a level field sends the focus.
    enum class Focus { None, Minimum, Maximum };
    struct Check {
        QString message; // empty: nothing to show
        Focus focus = Focus::None;
    };

    explicit PoLevelsModel(TInvDM& dm);

    QList<PoLevelRow> Rows() const;
    bool HasRows() const;
    // Removes the rows whose minimum and maximum are both 0 or less, or
    // whose maximum is below the minimum (on entering and leaving the sheet).
    int CleanUp();
    // The series with a begin template and no levels row.
    QList<PoSeries> AddableSeries() const;
    bool CanAddItem() const { return !AddableSeries().isEmpty(); }
    // A new row: minimum 0, maximum 0, standard pack 1 (nothing when the
    // series has a row).
    bool AddSeries(const PoSeries& series);
    void Save(const QString& tagCode, int minLevel, int maxLevel, int standardPack);
    void DeleteRow(const QString& tagCode);

    // Leaving the minimum (an empty text becomes "0"; `minText` is set so).
    static Check MinimumExit(QString& minText, const QString& maxText, bool towardsDelete);
    // Leaving the maximum or the standard pack (an empty maximum becomes "0").
    static Check MaximumExit(const QString& minText, QString& maxText, bool towardsDelete);

    // The colour status of a level field (minimum, maximum, standard pack):
    // blank when nothing but blanks, "/", "$", ",", "." and "0" is typed.
    static TValStatus LevelStatus(const QString& text);

    static constexpr const char* MinText = "Minimum Level must be less then the Maximum Level.";
    static constexpr const char* MaxText = "Maximum Level must be greater then the Minimum Level.";

private:
    void refreshTable() const;
    void showOrderNeeded() const;

    TInvDM& dm_;
};
