#pragma once

#include "core/forms/validation/ValTypes.h"

#include <QList>
#include <QString>
#include <functional>

class TInvDM;

// One series of the series list (IvSelect): the tag code and its description.
struct PoSeries {
    QString tagCode;
    QString description;
};

// One row of the purchase order being built (VuroPosWip), as the Create sheet shows it.
struct PoWipRow {
    QString tagCode;
    QString description;
    int onHand = 0;
    int onOrder = 0;
    int minLevel = 0;
    int maxLevel = 0;
    int count = 0;
};

// The stock levels kept for a series (VuroInvPos).
struct PoLevels {
    bool found = false;
    int minLevel = 0;
    int maxLevel = 0;
    int standardPack = 0;
};

// The rules of the Create sheet of the purchase-order window over the
// inventory tables: the order being built is the company's VuroPosWip table,
// one row per tag code, shared by the stations of the company. Every write is
// one bound statement, so a row is added once even when two stations add the
// same series at the same moment; a row another station removed is simply gone.
//
// Messages go through plat::ui(); the main window's order indicator through
// InvHooks().showOrderNeeded after every change of the order.
class PoCreateModel {
public:
    // Where the focus goes when the quantity field is left.
    enum class ExitTarget { Other, DeleteItem, OkButton };
    // The answer of the quantity check: an error keeps the focus on the
    // quantity; a warning is shown and the focus moves on.
    struct QtyCheck {
        QString error;
        QString warning;
    };

    explicit PoCreateModel(TInvDM& dm);

    // "B" plates, "Y" stickers, "V" permits; empty for any other type.
    static QString TypeLetter(int inventoryType);

    // The colour status of the order quantity field: blank when nothing but
    // blanks, "/", "$", ",", "." and "0" is typed.
    static TValStatus QuantityStatus(const QString& text);

    QList<PoWipRow> Rows() const;
    bool HasRows() const;
    bool HasRow(const QString& tagCode) const;
    PoWipRow Row(const QString& tagCode) const;
    PoLevels Levels(const QString& tagCode) const;
    QList<PoSeries> Series() const;

    // On hand, on order and the levels (0 without a levels row); a count of 0
    // becomes the suggested quantity.
    void FillRow(const QString& tagCode);
    void RefillAll();
    void DeleteZeroRows();
    // Opening the sheet: zero rows deleted, the rest refilled, then New.
    int Open();
    // New: a row for every series with a suggested quantity and no row yet.
    // Returns the rows added; the caller shows NewDoneText.
    int AddSuggested();
    // View All: a row for every tag code that has a batch and no row yet.
    int AddAllBatched();
    // The series of that type letter without a row (the Add Item picker).
    QList<PoSeries> AddableSeries(const QString& typeLetter) const;
    // Adds a row for the series (nothing when it has one) and fills it.
    bool AddSeries(const PoSeries& series);
    bool CanAddItem() const;
    bool CanSend() const;
    void SetCount(const QString& tagCode, int count);
    void DeleteRow(const QString& tagCode);
    void DeleteAll();

    // The quantity check on leaving the field.
    QtyCheck CheckQuantity(const QString& tagCode, int count, ExitTarget target) const;

    // The stored inventory type (-1 none).
    int StoredType() const;
    // Changing the inventory type: with rows in the order the clerk confirms
    // that they are removed; false when cancelled (nothing changes).
    bool ChangeType(int newType);

    // Sends the order: zero rows deleted, and when rows remain the window is
    // disabled (enableWindow(false)), `sendOrder` run and the window enabled
    // again on every path (also when the conversation throws; the exception
    // goes on). Returns the PO number the host gave (empty: not sent; the rows
    // then stay).
    QString Send(const std::function<void(QString&)>& sendOrder, const std::function<void(bool)>& enableWindow);

    // Tells the main window whether something needs ordering.
    void ShowOrderNeeded() const;

    static constexpr const char* NewDoneText = "Check your month decal inventory and order as necessary.";
    static constexpr const char* SelectTypeText = "Please select an Inventory type";
    static constexpr const char* PackErrorText = "Order quantity must be a multiple of the standard package quantity of ";
    static constexpr const char* MaxWarningText = "Order quantity exceeds the maximum level of ";
    static constexpr const char* DeleteOrderText = "Are you sure you want to Delete this order?";
    static constexpr const char* TypeChangeText =
        "If you change inventory Type, all added inventory items will be removed from current order.";

private:
    void refreshTable() const;
    bool insertRow(const QString& tagCode, const QString& description);

    TInvDM& dm_;
};
