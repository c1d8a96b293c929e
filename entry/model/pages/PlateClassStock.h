#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The plate classes the Tag/Sticker page offers a new issue from the
// dealer's stock (IvSelect, IvMaster), and the hint its new plate class box
// gives when a class has nothing to issue.
class PlateClassStock {
public:
    // The tag codes that may be offered as plate classes, in table order:
    // every plate series of IvSelect, the boxes of plates a purchase order
    // delivers (kind "B") included, so plates ordered and received can be
    // issued; never stickers ("Y"), unstickers ("X"), permits ("VR"),
    // salvage certificates ("SA") nor the kinds C and AT.
    static QStringList AllowedTagCodes();
    // What the stock holds of those codes: one row per tag code with a
    // batch, by description.
    struct ClassStock {
        QString code;
        QString description;
        int available = 0;
    };
    static QList<ClassStock> PlateStock(const QStringList& tagCodes);
    // The new plate class box's hint: the classes received but not offered
    // (nothing available), by code, description and count available; when
    // the box offers nothing, what is missing and what to do (kNoStock when
    // no plate class was ever received). `offered`: the tag codes listed.
    static QString StockHint(const QList<ClassStock>& stock, const QStringList& offered);
    // The stock series of those codes ("PAD DESCRIPTION|CODE" with the series
    // id), by description: with `availableOnly` only series with items
    // available or the batch `heldBatchId` the deal holds its plate from.
    struct Series {
        QString item;
        int seriesId = 0;
    };
    static QList<Series> PlateSeries(const QStringList& tagCodes, bool availableOnly, int heldBatchId);

    // The new plate class box's hint while no plate class was ever received.
    static const char* const kNoStock;
};
