/*
 * Drives the posting template editors from a per-system table of bindings that ties each box to a
 * template field, a source of choices, a label and a required rule. Open creates and opens the
 * tables, fills the choices from AIPostTmpltDef and copies the stored row into values_, the
 * in-memory picture of the boxes. Leaving a box writes its value to the header or current detail
 * row, clears what depends on it and recomputes states_ and requiredMissing_, which Add and
 * CloseQuery consult. Writes set headerChanged_ or detailChanged_, which ValidReqFields turns into
 * version stamps.
 */
#include "dealer/accounting/PostTmpltModel.h"

#include "dealer/accounting/TdmdAI.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace {

const QString kAllFieldsRequired = QStringLiteral("All required fields must be entered.");

using B = PostTmpltModel::Binding;
using G = PostTmpltModel::Group;
using S = PostTmpltModel::Source;
using R = PostTmpltModel::Req;

QString additional(const char* name, int n)
{
    return QString::fromLatin1(name) + QString::number(n);
}

} // namespace

PostTmpltModel::PostTmpltModel(TdmdAI& module, System system)
    : ai_(module), system_(system), bindings_(Bindings(system))
{
}

PostTmpltModel::~PostTmpltModel()
{
    Close();
}

// The order of the entries matters. fillItems walks them once from top to bottom, so a
// Source::Copy entry must come after the field named in its kind, or it would copy an empty list.
// A copy may itself be copied: PostDescPrefix takes its items from JrnlDescPrefix, which took them
// from JrnlDesc.
QList<PostTmpltModel::Binding> PostTmpltModel::Bindings(System system)
{
    const bool adp = system == System::Adp;
    QList<B> b;
    // Header
    b << B{"SourceCo", G::Header, S::Kind, "CompanyNo", adp ? "Company:" : "Store Number:", R::Always};
    b << B{"AcctgDate", G::Header, S::Kind, "Date", "Accounting Date:", R::Always};
    b << B{"ReferNoPrefix", G::Header, S::Reference, "ReferPrefix", "Reference Prefix:", R::AnyReference};
    b << B{"ReferNo", G::Header, S::Reference, "Refer", "Reference:", R::AnyReference};
    b << B{"ReferNoSuffix", G::Header, S::Reference, "ReferSuffix", "Reference Suffix:", R::AnyReference};
    if (adp) {
        b << B{"JournalNo", G::Header, S::Kind, "JournalNo", "Journal Number:", R::Always};
        b << B{"DocType", G::Header, S::Kind, "DocType", "Document Type:", R::Always};
        b << B{"M13Flag", G::Header, S::Kind, "M13Flag", "Month-13:"};
        b << B{"JrnlDesc", G::Header, S::OtherThanAmount, {}, "Journal Description:"};
        b << B{"JrnlDescPrefix", G::Header, S::Copy, "JrnlDesc", "Journal Description Prefix:"};
        b << B{"JrnlDescSuffix", G::Header, S::Copy, "JrnlDesc", "Journal Description Suffix:"};
    } else {
        b << B{"BankCode", G::Header, S::OtherThanAmount, {}, "Bank Code:"};
        b << B{"VendorNo", G::Header, S::OtherThanAmount, {}, "Vendor Number:"};
        // Uses the same JournalNo field as the ADP branch, but with another label, a wider choice
        // of elements and no required rule. EnableFormControls also disables it unless the
        // template is a cash disbursement.
        b << B{"JournalNo", G::Header, S::OtherThanAmount, {}, "P.O. Number:"};
    }
    // Detail
    if (adp) b << B{"TargetCo", G::Detail, S::Kind, "CompanyNo", "Company:", R::Always};
    b << B{"AccountNo", G::Detail, S::Kind, "AccountNo", "Account Number:", R::Always};
    b << B{"Accrual", G::Detail, S::Kind, "Accrual", "Accrual:"};
    b << B{"Sign1", G::Detail, S::Kind, "Sign", "Sign:", R::WithAmounts};
    b << B{"Amount1", G::Detail, S::AmountList, "Amount", "Amounts:"};
    b << B{"ControlNo", G::Detail, S::Kind, "ControlNo", "Control Number:"};
    if (adp) {
        b << B{"ControlNo2", G::Detail, S::Copy, "ControlNo", "Control Number 2:"};
        b << B{"Productivity", G::Detail, S::Copy, "ControlNo", "Productivity:"};
        b << B{"StatCount", G::Detail, S::Kind, "StatCnt", "Stat Count:"};
        b << B{"PostDescPrefix", G::Detail, S::Copy, "JrnlDescPrefix", "Description Prefix:"};
        b << B{"PostDesc", G::Detail, S::Copy, "JrnlDesc", "Description:"};
        b << B{"PostDescSuffix", G::Detail, S::Copy, "JrnlDescSuffix", "Description Suffix:"};
    } else {
        // AllocID is chosen from the M13Flag elements. The "Yes" element of that kind is the one
        // fillItems keeps in interCompanySeqNo_ to recognise the marked line.
        b << B{"AllocID", G::Detail, S::Kind, "M13Flag", "Inter-Company Primary Cash Account:"};
        b << B{"PostDescPrefix", G::Detail, S::OtherThanAmount, {}, "Description Prefix:"};
        b << B{"PostDesc", G::Detail, S::OtherThanAmount, {}, "Description:"};
        b << B{"PostDescSuffix", G::Detail, S::OtherThanAmount, {}, "Description Suffix:"};
    }
    b << B{"QualifierField1", G::Detail, S::RecField, {}, "Qualifying Field:"};
    b << B{"QualifierNot1", G::Detail, S::Kind, "Qualifier", "Qualifier:", R::WithQualField1};
    b << B{"QualifierValue1", G::Detail, S::Kind, "QualifierValue", "Qualifying Value:", R::WithQualField1};
    // Additional amounts
    for (int n = 2; n <= 5; ++n) {
        b << B{additional("Sign", n), G::AddAmts, S::Copy, "Sign1", "Sign:"};
        // Amount2 runs the query for single amounts and Amount3 to Amount5 copy its list. They
        // can't copy Amount1, whose elements go to the check list and leave its item list empty.
        if (n == 2) b << B{additional("Amount", n), G::AddAmts, S::Kind, "Amount", "Amount:", R::WithSign};
        else b << B{additional("Amount", n), G::AddAmts, S::Copy, "Amount2", "Amount:", R::WithSign};
        b << B{additional("QualifierField", n), G::AddAmts, S::Copy, "QualifierField1", "Qualifying Field:"};
        b << B{additional("QualifierNot", n), G::AddAmts, S::Copy, "QualifierNot1", "Qualifier:", R::WithQualField};
        b << B{additional("QualifierValue", n), G::AddAmts, S::Copy, "QualifierValue1", "Qualifying Value:"};
    }
    for (B& x : b) {
        // The label without its closing colon goes into the hint, so "Bank Code:" gives "Select
        // the Bank Code element." A label must therefore end in exactly one character that may be
        // dropped.
        QString what = x.label;
        what.chop(1);
        x.hint = x.source == S::AmountList ? QStringLiteral("Tick the amounts that go to this line.")
                                           : QStringLiteral("Select the %1 element.").arg(what);
    }
    return b;
}

// Null for a field this system doesn't have. The pointer leads into bindings_, which is filled
// once in the constructor, so it stays good as long as the model lives.
const PostTmpltModel::Binding* PostTmpltModel::binding(const QString& field) const
{
    for (const Binding& b : bindings_)
        if (b.field == field) return &b;
    return nullptr;
}

// The question marks and the values must agree in number and order, because fillItems binds them
// by position. Source::Copy has no condition of its own; fillItems handles it before it gets here.
std::pair<QString, QVariantList> PostTmpltModel::Filter(Source source, const QString& kind)
{
    switch (source) {
    case Source::Kind:
    case Source::AmountList:
        return {QStringLiteral("ElementType = ?"), {kind}};
    case Source::OtherThanAmount:
        return {QStringLiteral("ElementType <> ?"), {QStringLiteral("Amount")}};
    case Source::Reference:
        return {QStringLiteral("ElementType = ? OR (ElementType <> ? AND RecFieldNo IS NOT NULL)"),
                {kind, QStringLiteral("Amount")}};
    case Source::RecField:
        return {QStringLiteral("RecFieldNo IS NOT NULL"), {}};
    case Source::Copy:
        break;
    }
    return {};
}

void PostTmpltModel::fillItems()
{
    db::Database& d = db::Database::dbCompany();
    items_.clear();
    widths_.clear();
    amountRows_.clear();
    for (const Binding& b : bindings_) {
        if (b.source == Source::Copy) {
            // Relies on the copied box having been filled earlier in this same loop.
            items_[b.field] = items_.value(b.kind);
            widths_[b.field] = widths_.value(b.kind);
            continue;
        }
        const auto [where, params] = Filter(b.source, b.kind);
        db::Query q(d);
        q.setSql("select SeqNo, DisplayDescription from AIPostTmpltDef where " + where + " order by SeqNo");
        for (int i = 0; i < params.size(); ++i) q.setParam(i, params[i]);
        q.open();
        QStringList list;
        int longest = 0;
        for (q.first(); !q.eof(); q.next()) {
            const QString desc = q["DisplayDescription"].asString();
            const QString seq = q["SeqNo"].asString();
            // Amount elements go to amountRows_ even with a blank description, while the other
            // boxes skip blank ones just below. Ticks are not known yet; amountItems sets them for
            // the current line.
            if (b.source == Source::AmountList) {
                amountRows_ << AmountItem{desc, seq, false};
                continue;
            }
            if (desc.isEmpty()) continue;
            list << QStringLiteral("%1|%2").arg(desc, seq);
            longest = std::max<int>(longest, int(desc.size()));
        }
        list.sort(Qt::CaseInsensitive);
        items_[b.field] = list;
        // Six pixels for each character of the longest description, without the "|SeqNo" part: a
        // longest description of 20 characters gives a width of 120, and an empty list gives 0.
        widths_[b.field] = 6 * longest;
    }
    // The rows arrive in SeqNo order and the sort is stable, so elements with equal descriptions
    // stay in SeqNo order.
    std::stable_sort(amountRows_.begin(), amountRows_.end(), [](const AmountItem& a, const AmountItem& b) {
        return a.description.compare(b.description, Qt::CaseInsensitive) < 0;
    });
    // With several "Yes" elements the lowest SeqNo counts. With none the text stays empty, and
    // EnableFormControls then leaves the AllocID box alone.
    interCompanySeqNo_.clear();
    if (system_ == System::Rr) {
        db::Query q(d);
        q.setSql("select SeqNo from AIPostTmpltDef where ElementType = ? and DisplayDescription = ? order by SeqNo");
        q.setParam(0, QStringLiteral("M13Flag"));
        q.setParam(1, QStringLiteral("Yes"));
        q.open();
        if (!q.isEmpty()) interCompanySeqNo_ = q["SeqNo"].asString();
    }
}

// The order of steps matters: missing tables are created before they are opened, and
// cashDisbursement_ and interCompanySeqNo_ are set before LoadGroups, because EnableFormControls
// reads both.
void PostTmpltModel::Open()
{
    for (TdmdAI::Tbl t : {TdmdAI::Tbl::Def, TdmdAI::Tbl::Hdr, TdmdAI::Tbl::Dtl}) ai_.CreateMissingTable(t);
    db::Database& d = db::Database::dbCompany();
    hdr_.setDatabase(d);
    hdr_.setTableName(TdmdAI::TableName(TdmdAI::Tbl::Hdr));
    dtl_.setDatabase(d);
    dtl_.setTableName(TdmdAI::TableName(TdmdAI::Tbl::Dtl));
    hdr_.open();
    dtl_.open();
    cashDisbursement_ = system_ == System::Rr && ai_.IsCashDisbursement();
    fillItems();
    hdr_.first();
    dtl_.first();
    LoadGroups();
}

// Does nothing once both tables are closed, so the destructor may follow an explicit call. An
// untouched new line is cancelled first, so that it is not written as a blank row and the detail
// table is back in Browse when ValidReqFields refreshes it. Stamping has to come before the tables
// are closed.
void PostTmpltModel::Close()
{
    if (!hdr_.active() && !dtl_.active()) return;
    if (dtl_.state() == db::DataSetState::Insert && !dtl_.modified()) dtl_.cancel();
    ValidReqFields();
    hdr_.close();
    dtl_.close();
}

// A line being inserted counts as a row although it isn't written yet, so its boxes read from the
// new record.
bool PostTmpltModel::detailHasRow()
{
    return dtl_.active() && (dtl_.state() == db::DataSetState::Insert || !dtl_.isEmpty());
}

QString PostTmpltModel::stored(const QString& field)
{
    const Binding* b = binding(field);
    if (!b) return {};
    db::Table& t = b->group == Group::Header ? hdr_ : dtl_;
    if (!t.active()) return {};
    if (&t == &dtl_ ? !detailHasRow() : t.isEmpty()) return {};
    return t[field].asString();
}

// Overwrites the whole mirror, including choices made with setValue that were not stored yet.
void PostTmpltModel::LoadGroups()
{
    values_.clear();
    for (const Binding& b : bindings_) values_[b.field] = stored(b.field);
    EnableFormControls();
}

QList<PostTmpltModel::AmountItem> PostTmpltModel::amountItems() const
{
    QList<AmountItem> list = amountRows_;
    const QString amounts = values_.value(QStringLiteral("Amount1"));
    // Whole members are compared, so a stored "3|12" ticks 3 and 12 but not 1 or 2. The test for
    // empty text is needed because splitting an empty string gives one empty member, not none.
    const QStringList members = amounts.isEmpty() ? QStringList() : amounts.split('|');
    for (AmountItem& i : list) i.ticked = members.contains(i.seqNo);
    return list;
}

QString PostTmpltModel::JoinTicks(const QList<AmountItem>& items)
{
    // In SeqNo order, whatever the list's order, so the same ticks always
    // give the same text.
    QList<int> seqNos;
    // Sorting numbers rather than text matters: ticks on 12, 3 and 7 give "3|7|12", where a text
    // sort would put 12 first. Leave and store compare texts, so a changed order would look like a
    // changed value.
    for (const AmountItem& i : items)
        if (i.ticked) seqNos << i.seqNo.toInt();
    std::sort(seqNos.begin(), seqNos.end());
    QStringList ticked;
    for (int n : seqNos) ticked << QString::number(n);
    return ticked.join('|');
}

// Writes one field and posts at once. True means a write took place; false covers an unknown
// field, an unchanged value and a failed write.
bool PostTmpltModel::store(const QString& field, const QString& code)
{
    const Binding* b = binding(field);
    if (!b) return false;
    const bool header = b->group == Group::Header;
    db::Table& t = header ? hdr_ : dtl_;
    // An unchanged value is skipped, except on a new detail line, where even an empty box is
    // posted so that the line comes into being.
    if (stored(field) == code && (header || dtl_.state() != db::DataSetState::Insert)) return false;
    try {
        if (t.state() == db::DataSetState::Browse) {
            // The first value stored into an empty table creates its row; later ones edit the
            // current row.
            if (t.isEmpty()) t.append();
            else t.edit();
        }
        t[field].setAsString(code);
        t.post();
    } catch (const db::Error& e) {
        // After a failed post the edit is cancelled, which returns the table to Browse, and the
        // boxes are loaded again so that they show what is stored instead of the refused value.
        if (t.state() != db::DataSetState::Browse) t.cancel();
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
        LoadGroups();
        return false;
    }
    (header ? headerChanged_ : detailChanged_) = true;
    return true;
}

void PostTmpltModel::clearFields(const QStringList& fields)
{
    for (const QString& f : fields) {
        values_[f].clear();
        store(f, QString());
    }
}

// Takes the value from values_, so setValue must have been called before. The clearing rules then
// store each dependent field with a post of its own.
void PostTmpltModel::Leave(const QString& field)
{
    store(field, values_.value(field));
    if (field == QLatin1String("QualifierField1") && values_.value(field).isEmpty())
        clearFields({"QualifierField1", "QualifierNot1", "QualifierValue1"});
    for (int n = 2; n <= 5; ++n) {
        const QString sign = additional("Sign", n), amount = additional("Amount", n),
                      qfield = additional("QualifierField", n);
        if (field != sign && field != amount && field != qfield) continue;
        // The two tests form a chain. Emptying Sign3 clears Amount3 and QualifierField3, and since
        // QualifierField3 is now empty the next test also clears QualifierNot3 and
        // QualifierValue3. A sign is kept when its amount is emptied.
        if (values_.value(sign).isEmpty() || values_.value(amount).isEmpty()) clearFields({amount, qfield});
        if (values_.value(qfield).isEmpty())
            clearFields({additional("QualifierNot", n), additional("QualifierValue", n)});
    }
    EnableFormControls();
}

void PostTmpltModel::LeaveAmounts(const QList<AmountItem>& items)
{
    values_[QStringLiteral("Amount1")] = JoinTicks(items);
    store(QStringLiteral("Amount1"), values_.value(QStringLiteral("Amount1")));
    EnableFormControls();
}

QHash<QString, QString> PostTmpltModel::Descriptions() const
{
    QHash<QString, QString> map;
    db::Query q(db::Database::dbCompany());
    q.setSql("select SeqNo, DisplayDescription from AIPostTmpltDef");
    q.open();
    for (q.first(); !q.eof(); q.next()) map.insert(q["SeqNo"].asString(), q["DisplayDescription"].asString());
    return map;
}

QString PostTmpltModel::InterCompanySeqNo() const
{
    return interCompanySeqNo_;
}

// Recomputes everything from values_ and the current line, stores the result in states_ and
// requiredMissing_ and also returns it. Enabling has to be settled first, because a disabled box
// is never marked as required.
QHash<QString, PostTmpltModel::BoxState> PostTmpltModel::EnableFormControls()
{
    QHash<QString, BoxState> s;
    for (const Binding& b : bindings_) s[b.field] = BoxState{};
    auto has = [this](const QString& f) { return !values_.value(f).isEmpty(); };

    if (system_ == System::Rr) {
        for (const char* f : {"BankCode", "VendorNo", "JournalNo"}) s[f].enabled = cashDisbursement_;
        // Blanks the mirrored value alone; nothing is written to the header at this point.
        if (!cashDisbursement_) values_["JournalNo"].clear();
        // At most one line is the inter-company primary cash account.
        if (!interCompanySeqNo_.isEmpty()) {
            const QString here = detailHasRow() && dtl_.state() != db::DataSetState::Insert
                                     ? dtl_["AllocID"].asString()
                                     : QString();
            const bool marked = dtl_.active() && dtl_.state() == db::DataSetState::Browse &&
                                !dtl_.lookup("AllocID", interCompanySeqNo_.toInt(), "AllocID").isNull();
            s["AllocID"].enabled = !marked || here == interCompanySeqNo_;
        }
    }
    s["QualifierNot1"].enabled = s["QualifierValue1"].enabled = has("QualifierField1");
    for (int n = 2; n <= 5; ++n) {
        const QString amount = additional("Amount", n), qfield = additional("QualifierField", n);
        s[amount].enabled = has(additional("Sign", n));
        // Each step also asks whether the box before it is enabled. With SignN empty, a leftover
        // AmountN or QualifierFieldN value can't enable the boxes behind it.
        s[qfield].enabled = has(amount) && s[amount].enabled;
        s[additional("QualifierNot", n)].enabled = s[additional("QualifierValue", n)].enabled =
            has(qfield) && s[qfield].enabled;
    }

    requiredMissing_.clear();
    // One filled reference box is enough: with ReferNo set, neither the prefix nor the suffix is
    // needed. With all three empty, all three are marked.
    const bool anyReference = has("ReferNo") || has("ReferNoPrefix") || has("ReferNoSuffix");
    for (const Binding& b : bindings_) {
        bool needed = false;
        switch (b.required) {
        case Req::None: break;
        case Req::Always: needed = true; break;
        case Req::AnyReference: needed = !anyReference; break;
        case Req::WithAmounts: needed = has("Amount1"); break;
        case Req::WithQualField1: needed = has("QualifierField1"); break;
        // The last character of the field name is the group number, so Amount3 looks at Sign3.
        // This holds as long as the numbers have one digit.
        case Req::WithSign: needed = has("Sign" + b.field.right(1)); break;
        case Req::WithQualField: needed = has("QualifierField" + b.field.right(1)); break;
        }
        BoxState& st = s[b.field];
        if (needed && st.enabled && !has(b.field)) {
            st.required = true;
            // Each missing box overwrites the one before, so the name kept is that of the last one
            // in binding order, for example "mcbAmount3".
            requiredMissing_ = BoxName(b.field);
        }
    }
    states_ = s;
    return s;
}

// Stamps only the tables written since the last stamp and clears both flags, so a second call
// without changes stamps nothing. The detail table is not refreshed while a line is being inserted
// or edited.
void PostTmpltModel::ValidReqFields()
{
    if (headerChanged_) ai_.StampVersion(TdmdAI::Tbl::Hdr);
    if (detailChanged_) ai_.StampVersion(TdmdAI::Tbl::Dtl);
    headerChanged_ = detailChanged_ = false;
    // The stamp wrote the first rows through their own statements.
    if (hdr_.active()) hdr_.refresh();
    if (dtl_.active() && dtl_.state() == db::DataSetState::Browse) dtl_.refresh();
}

bool PostTmpltModel::Add()
{
    EnableFormControls();
    if (!requiredMissing_.isEmpty()) {
        plat::ui().showMessage(kAllFieldsRequired, plat::MsgIcon::Error);
        return false;
    }
    // The new line is written when its first box is stored.
    dtl_.append();
    // The new record holds no choices yet, so this empties the detail boxes, while the header
    // boxes are read again from their row.
    LoadGroups();
    return true;
}

bool PostTmpltModel::Delete()
{
    if (!detailHasRow()) return false;
    if (plat::ui().ask(QStringLiteral("Delete selected Detail Line?"), plat::MsgIcon::Confirmation,
                       plat::BtnYes | plat::BtnNo, plat::BtnNo) != plat::BtnYes)
        return false;
    try {
        // A line that was never written has no stored record to delete, so it is cancelled.
        if (dtl_.state() == db::DataSetState::Insert) dtl_.cancel();
        else dtl_.deleteRecord();
    } catch (const db::Error& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
        LoadGroups();
        return false;
    }
    // Stamps directly, which also covers earlier detail edits; clearing the flag keeps
    // ValidReqFields from stamping them again.
    ai_.StampVersion(TdmdAI::Tbl::Dtl);
    detailChanged_ = false;
    LoadGroups();
    return true;
}

bool PostTmpltModel::CloseQuery()
{
    EnableFormControls();
    if (requiredMissing_.isEmpty()) return true;
    // The question is whether to go on entering, so Yes means the editor must stay open and gives
    // false. Any other answer lets it close.
    return plat::ui().ask(QStringLiteral("Required fields have not been entered, continue entering?"),
                          plat::MsgIcon::Confirmation, plat::BtnYes | plat::BtnNo,
                          plat::BtnYes) != plat::BtnYes;
}
