#pragma once

#include "platform/db/Table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TdmdAI;

// The rules of the ADP and R&R posting template editors, without a screen.
//
// Each system has a binding table: for every box the template field it edits,
// its group (header, detail, additional amounts), where its items come from
// (an element kind, a bound filter, or the items of another box), its label
// and its required rule. Every value is the SeqNo of an element of
// AIPostTmpltDef; a box's items are "Description|SeqNo".
//
// The model mirrors the boxes (`value`/`setValue`), stores a box when it is
// left (header row, or the current detail line), clears the dependent boxes of
// the qualifying and additional amount groups, computes enabling and the
// required marking, and stamps the changed tables' versions before a line is
// added and when the editor closes. Writes go through the table layer, so a
// change another station made meanwhile is refused and re-read.
class PostTmpltModel {
public:
    enum class System { Adp, Rr };
    enum class Group { Header, Detail, AddAmts };
    enum class Source {
        Kind,            // ElementType = kind
        OtherThanAmount, // ElementType <> 'Amount'
        Reference,       // ElementType = kind, or not Amount with a field number
        RecField,        // a field number is set
        AmountList,      // the check list of Amount elements
        Copy,            // the items of another box
    };
    enum class Req {
        None,
        Always,
        AnyReference,   // one of the three reference boxes
        WithAmounts,    // Sign1 when an amount is ticked
        WithQualField1, // QualifierNot1 / QualifierValue1 when QualifierField1 is set
        WithSign,       // AmountN when SignN is set
        WithQualField,  // QualifierNotN when QualifierFieldN is set
    };
    struct Binding {
        QString field;
        Group group;
        Source source;
        QString kind;   // element kind, or the field copied for Source::Copy
        QString label;
        Req required = Req::None;
        QString hint = {};
    };
    struct BoxState {
        bool enabled = true;
        bool required = false; // enabled, required and empty: yellow
    };
    struct AmountItem {
        QString description;
        QString seqNo;
        bool ticked = false;
    };

    PostTmpltModel(TdmdAI& module, System system);
    ~PostTmpltModel();

    static QList<Binding> Bindings(System system);
    const QList<Binding>& bindings() const { return bindings_; }
    const Binding* binding(const QString& field) const;
    System system() const { return system_; }
    static QString BoxName(const QString& field) { return QStringLiteral("mcb") + field; }

    // The SQL condition and values of a source (kinds bound, never pasted).
    static std::pair<QString, QVariantList> Filter(Source source, const QString& kind);

    // Opens the three tables, fills every box's items, goes to the first
    // detail line and loads the boxes.
    void Open();
    // Stamps changed tables, drops an untouched new line, closes the tables.
    void Close();
    db::Table& header() { return hdr_; }
    db::Table& detail() { return dtl_; }

    // "Description|SeqNo" items of a box, sorted; and the dropped width (6
    // pixels per character of the longest description).
    QStringList items(const QString& field) const { return items_.value(field); }
    int droppedWidth(const QString& field) const { return widths_.value(field); }
    // The Amount1 check list of the current line, sorted by description.
    QList<AmountItem> amountItems() const;
    // The "|"-joined SeqNos of the ticked items, in SeqNo order.
    static QString JoinTicks(const QList<AmountItem>& items);

    // Re-reads the boxes from the header and the current detail line.
    void LoadGroups();
    QString value(const QString& field) const { return values_.value(field); }
    // A box's selection changed on the screen (nothing is written).
    void setValue(const QString& field, const QString& code) { values_[field] = code; }

    // Leaving a box: stores its value when it differs (header or current
    // line), then the clearing rules of the qualifying and additional groups.
    void Leave(const QString& field);
    // Leaving the check list: stores the ticked SeqNos into Amount1.
    void LeaveAmounts(const QList<AmountItem>& items);

    // Enabling and required marking (RequiredMissing).
    QHash<QString, BoxState> EnableFormControls();
    BoxState state(const QString& field) const { return states_.value(field); }
    QString RequiredMissing() const { return requiredMissing_; }
    bool HeaderChanged() const { return headerChanged_; }
    bool DetailChanged() const { return detailChanged_; }
    // Description of every element by SeqNo (for the grid).
    QHash<QString, QString> Descriptions() const;
    // The SeqNo of the "Yes" Month-13 element (empty when none).
    QString InterCompanySeqNo() const;

    // Entering Add: stamps the changed tables.
    void ValidReqFields();
    // Add: false (error shown) while a required box is empty; else a new line.
    bool Add();
    // Delete with confirmation; true when a line was deleted.
    bool Delete();
    // Whether the editor may close (asks while required boxes are empty).
    bool CloseQuery();

private:
    void fillItems();
    bool store(const QString& field, const QString& code);
    void clearFields(const QStringList& fields);
    bool detailHasRow();
    QString stored(const QString& field);

    TdmdAI& ai_;
    System system_;
    QList<Binding> bindings_;
    db::Table hdr_, dtl_;
    QHash<QString, QStringList> items_;
    QHash<QString, int> widths_;
    QList<AmountItem> amountRows_;
    QHash<QString, QString> values_;
    QHash<QString, BoxState> states_;
    QString requiredMissing_;
    bool headerChanged_ = false;
    bool detailChanged_ = false;
    bool cashDisbursement_ = false;
    QString interCompanySeqNo_;
};
