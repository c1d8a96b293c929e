#pragma once

#include "core/data/TFeeBreakdown.h"
#include "printing/stockforms/FormBoxMap.h"
#include "printing/stockforms/TStockFormPrintout.h"

// The application for a certificate of title (report kind 2): the whole form
// printed on plain paper on the title-application printer, its picture
// filling the page and the deal's values over it, most of them as "X" in the
// form's check boxes. The printer slot's margins and length move the page.
class TqrTitle : public TStockFormPrintout {
public:
    explicit TqrTitle(TdmReport& hub);

    static const FormBoxMap& Boxes();
    static QString PictureName() { return QStringLiteral("TitleApplication"); }

    // An owner's ID ("yyyymmdd") as month, day and two-digit year spaced for
    // the form's date boxes.
    static QString IdText(const QString& id);
    // A money column (cents) without dollar sign, with thousands comma; empty
    // when the column is empty.
    static QString MoneyText(const QString& cents);
    // Cost less the trade-in amount; empty without a cost. A trade above the
    // cost gives a negative price.
    static QString TaxablePrice(const QString& cost, const QString& tradeAmount);
    // The tax boxes: net tax is LocalTax, gross tax LocalTax plus the
    // collection fee, so the gross box adds up to net tax and fee.
    static QString NetTaxText(int localTaxCents);
    static QString GrossTaxText(int localTaxCents, int collectionFeeCents);

private:
    bool isNull(const char* name) const;
    TFeeBreakdown fees_;
    bool slotApplied_ = false;
};
