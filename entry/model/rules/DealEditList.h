#pragma once

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

// The entry form's editing list: the control numbers kept sorted, each with
// the deal's status letter and its cached PlateTagCode (the deal type the
// ready count and the check mark read). Drawing and counting read the cache;
// it is refreshed with the list state and after saves, never per item drawn.
class DealEditList {
public:
    struct Item {
        QString control;
        QChar status;
        QString plateTagCode;
    };
    // PlateTagCodes of the given control numbers in one read (missing ones absent).
    using TypeReader = std::function<QMap<QString, QString>(const QStringList& controls)>;

    void setTypeReader(TypeReader reader) { reader_ = std::move(reader); }

    // Replaces the items (as the registration list hands them over) and
    // refreshes the type cache.
    void assign(const QMap<QString, QChar>& list);
    QMap<QString, QChar> toMap() const;

    int count() const { return int(items_.size()); }
    bool isEmpty() const { return items_.isEmpty(); }
    const Item& at(int i) const { return items_.at(i); }
    int indexOf(const QString& control) const;
    // Inserts or replaces an item, keeping the order; returns its index.
    int insert(const QString& control, QChar status);
    void removeAt(int i);
    void setStatus(int i, QChar status) { items_[i].status = status; }
    void setPlateTagCode(int i, const QString& code) { items_[i].plateTagCode = code; }

    // Re-reads every item's PlateTagCode.
    void refreshTypes();

    // The "%d ready to transmit" count: N, O, R, V, W, Z; T only in the
    // temp-tag correction mode; at station type 1 also P for X and XI.
    int readyCount(int stationType, bool tempTagCorrection) const;
    // Whether an item is drawn with the check mark.
    bool checkMark(int i, int stationType) const;
    // The drop-down rows: the number of items, at most 20.
    int dropDownCount() const { return qMin(count(), 20); }

private:
    QList<Item> items_;
    TypeReader reader_;
};
