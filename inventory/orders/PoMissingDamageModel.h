#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the Missing / Damaged dialog: every serial of a received
// order line listed with a status, single items marked damaged or missing,
// and on OK the line split into one line per run of serials with the same
// status. The serial list lives in this object (one per dialog), so two
// stations marking at once never share a list; the split is one
// transaction.
class PoMissingDamageModel {
public:
    struct Item {
        QString serial;
        QString status; // a status text: Damaged, Missing, Unassigned or Available
    };

    // `rowId`: the received VuroPos line; `central`: a station of type 2.
    PoMissingDamageModel(qint64 rowId, bool central);

    // Reads the line and lists its serials; false (nothing listed) when the
    // line is gone, has no serials or receipt, or its series no begin template.
    bool Open();
    const QList<Item>& Items() const { return items_; }
    QString Description() const { return description_; }
    // The texts of the Status pick list: Damaged, Missing, and Unassigned on
    // a central station, else Available.
    QStringList PickList() const;
    // A key typed on a row: "D", "M", "U" (central only), "A" (others only),
    // in any case; every key is swallowed. True when the status changed.
    bool Key(int row, QChar key);
    // A text chosen from the pick list (others are ignored).
    bool SetStatus(int row, const QString& text);
    // Every status back to the line's.
    void Cancel();
    // Splits the line by runs of equal status. Returns the number of lines
    // the receipt now has.
    int Ok();

private:
    QString lineStatusText() const;
    QString letterOf(const QString& text) const;

    qint64 rowId_;
    bool central_;
    QString poNumber_, orderDate_, tagCode_, description_, dmvPoNumber_, serialLow_, serialHigh_, status_,
        beginTemplate_;
    int count_ = 0, receipt_ = 0;
    bool forceClose_ = false;
    QList<Item> items_;
};
