/*
 * Fills and checks the two lienholder blocks of a deal. Each method takes the lien number and gets
 * its boxes from boxes(), so one set of code serves both. Leaving the code box looks the code up
 * and fills name and address; leaving the name box first derives a code from the chosen list item
 * and then uses the same look-up. The dialog button feeds its pick into one of these two paths.
 * Both exits end with a recheck of the whole block, and the dates are tested separately as their
 * boxes are left.
 */
#include "entry/model/pages/LienPage.h"

#include "core/config/TGlobal.h"
#include "core/data/TableDefs.h"
#include "core/forms/validation/TValControlItem.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/CodeSet.h"
#include "platform/UiServices.h"

using F = FieldId;
using CodeSet::in;

LienPage::LienPage(DealSession& session, TRegDataModule& dataModule)
    : QObject(&session), session_(session), dm_(dataModule), m_(session.model()) {
    // Settings is read at each call, and while it is null the checks stay on. The member is
    // public, so another function can be put in its place.
    lienDateChecksOff = [] { return Settings && Settings->FWFWS(); };
    install();
}

LienPage::Boxes LienPage::boxes(int which) {
    // Any number other than 2 means the first lien. The values are listed in the member order of
    // Boxes, which has to match.
    if (which == 2)
        return {F::edLien2LienId, F::cbLienholder2Name, F::edLienholder2Address, F::edLienholder2Zip,
                F::cbLienholder2City, F::edLienholder2State};
    return {F::edLien1LienId, F::cbLienholder1Name, F::edLienholder1Address, F::edLienholder1Zip,
            F::cbLienholder1City, F::edLienholder1State};
}

QString LienPage::CodeOfLienItem(const QString& text, const QStringList& items) {
    // Text that is not a list item gives no code, even when it has brackets, so a typed name is
    // never taken for a pick.
    if (text.isEmpty() || !items.contains(text))
        return {};
    const int open = text.indexOf(u'(');
    const int close = open < 0 ? -1 : text.indexOf(u')', open + 1);
    // For the item "FIRST BANK (1234)" open is 11 and close is 16, so four characters from
    // position 12 are taken: "1234".
    return close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

QString LienPage::LienDateWarning(const QString& date, const QDate& today) {
    const QDate d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    // A blank or unreadable date gets no warning.
    if (!d.isValid())
        return {};
    if (d > today)
        return QStringLiteral("Date may not be greater than the current date");
    // daysTo() is positive for a past date: one exactly 3653 days back still passes, one 3654 days
    // back is warned about.
    if (d.daysTo(today) > 3653)
        return QStringLiteral("Value is not a valid date");
    return {};
}

int LienPage::LongestNameItem() {
    const db::TableDef lien = TableDefs::Definition(TableDefs::tiLien, false);
    const db::FieldDef* name = lien.field(QStringLiteral("Name"));
    const db::FieldDef* code = lien.field(QStringLiteral("LienCode"));
    // A column missing from the definition counts as 0. With a name of 30 and a code of 6 the
    // result is 39.
    return (name ? name->size : 0) + (code ? code->size : 0) + 3;
}

void LienPage::fillNameList(int which) {
    QStringList items;
    dm_.ListPrivateLienholders(QStringLiteral("Name"), items);
    const Boxes b = boxes(which);
    // Kept and written back after the list is replaced, so a name that is not in the new list
    // survives the refresh.
    const QString shown = m_.text(b.name);
    m_.setItems(b.name, items);
    m_.setText(b.name, shown);
}

void LienPage::emptyAddress(const Boxes& b) {
    for (FieldId id : {b.address, b.zip, b.state, b.city})
        m_.clear(id);
    // The city choices belonged to the zip just cleared, so they go with it.
    m_.setItems(b.city, {});
}

void LienPage::recheckAll(const Boxes& b) {
    for (FieldId id : {b.code, b.name, b.address, b.zip, b.city, b.state})
        session_.groups().recheck(id);
}

bool LienPage::LookupLienByCode(int which, const QString& codeBefore) {
    const Boxes b = boxes(which);
    const QString code = m_.text(b.code).trimmed();
    // False covers a blank code, an unchanged code and one not found alike; a caller that must
    // tell them apart compares the codes itself.
    if (code.isEmpty() || code == codeBefore)
        return false;
    TNameAddressRec rec;
    rec.Id = code;
    dm_.LookupNameAddress(NameAddressKind::LienByCode, rec);
    // An empty name is how a failed look-up is recognised; no box has been touched by then.
    if (rec.Name.isEmpty())
        return false;
    const QString item = rec.Name + QStringLiteral(" (") + rec.Id + u')';
    // The list's own form is preferred, because CodeOfLienItem() can get the code back only from
    // text that is in the list.
    m_.setText(b.name, m_.items(b.name).contains(item) ? item : rec.Name);
    m_.setText(b.address, rec.Address);
    m_.setText(b.zip, rec.Zip);
    m_.setText(b.state, rec.State);
    // While the clerk is in the zip box and several cities are offered, the choice of city is left
    // open.
    if (!(m_.focused() == b.zip && m_.items(b.city).size() > 1))
        m_.setText(b.city, rec.City);
    return true;
}

void LienPage::edLienIdExit(int which) {
    const Boxes b = boxes(which);
    const QString before = m_.entryValue();
    const bool found = LookupLienByCode(which, before);
    // The look-up also returns false for an unchanged code, and then the block must stay. Only a
    // new code without a match, or an emptied one, clears name and address.
    if (!found && m_.text(b.code).trimmed() != before) {
        m_.clear(b.name);
        emptyAddress(b);
    }
    recheckAll(b);
}

void LienPage::cbLienholderNameExit(int which, const QString& nameBefore) {
    const Boxes b = boxes(which);
    // Read before the name rewrites the code box, since the former code decides below whether a
    // typed name may stand.
    const QString codeBefore = m_.text(b.code).trimmed();
    const bool wasPrivate = DealSession::IsPrivateLienCode(codeBefore);
    const QString name = m_.text(b.name);
    if (name != nameBefore)
        m_.setText(b.code, CodeOfLienItem(name, m_.items(b.name)));
    QString code = m_.text(b.code).trimmed();
    if (code != codeBefore) {
        // A typed name under a public code is that lienholder's name again;
        // under a private code it stands alone, without a code or address.
        if (code.isEmpty() && !wasPrivate) {
            m_.setText(b.code, codeBefore);
            code = codeBefore;
        }
        emptyAddress(b);
        // The placeholder differs from the code in the box, so the look-up does not stop at its
        // "unchanged" test when a public code was just put back. With an empty code it returns at
        // once, leaving the typed name with a blank address.
        LookupLienByCode(which, QString(u'\x01'));
    }
    recheckAll(b);
}

void LienPage::btnLienDlgClick(int which) {
    if (!selectLienholder)
        return;
    const QString code = selectLienholder();
    if (code.isEmpty())
        return;
    const Boxes b = boxes(which);
    // Taken before the list is refilled; the comparison further down uses it to tell whether an
    // item was picked.
    const QString before = m_.text(b.name);
    fillNameList(which);
    for (const QString& item : m_.items(b.name))
        if (CodeOfLienItem(item, m_.items(b.name)).compare(code, Qt::CaseInsensitive) == 0) {
            m_.setText(b.name, item);
            break;
        }
    if (m_.text(b.name) == before) {
        // Not one of the private lienholders (the pick unmarked it): by its code.
        m_.setText(b.code, code);
        LookupLienByCode(which, QString(u'\x01'));
        recheckAll(b);
        return;
    }
    // Passing the earlier name makes the new item count as a change, so its code is derived and
    // looked up as if the clerk had chosen it.
    cbLienholderNameExit(which, before);
}

void LienPage::deValidateLienDateExit(FieldId date) {
    if (lienDateChecksOff && lienDateChecksOff())
        return;
    const QString warning = LienDateWarning(m_.storage(date), today());
    if (!warning.isEmpty()) {
        plat::ui().showMessage(warning, plat::MsgIcon::Error);
        m_.refuseExit();
    }
}

void LienPage::install() {
    EntryHooks& h = session_.hooks();
    for (int which : {1, 2}) {
        const Boxes b = boxes(which);
        // The lambdas hold the lien number by value, as the loop variable is gone when they run.
        h.setListBuilder(b.name, [this, which](FieldModel&, FieldId) { fillNameList(which); });
        h.addExitHandler(b.code, [this, which](FieldModel&, FieldId) { edLienIdExit(which); });
        h.addExitHandler(b.name, [this, which](FieldModel& m, FieldId) { cbLienholderNameExit(which, m.entryValue()); });
    }
    for (FieldId date : {F::deLien1Date, F::deLien2Date})
        h.addExitHandler(date, [this](FieldModel&, FieldId id) { deValidateLienDateExit(id); });

    const auto statusCheck = [this] { return in(session_.snapshot().TransactionStatus.str(), {"I", "J", "O", "P", "R", ""}); };
    const auto rule = [&h](FieldId id, std::function<TValStatus(EntryControl*)> r) {
        h.setValidator(id, [r = std::move(r)](TValControlItem*, EntryControl* c, TValStatus& s) { s = r(c); });
    };
    for (FieldId id : {F::edLien1LienId, F::edLien2LienId, F::cbLienholder1Name, F::cbLienholder2Name})
        rule(id, [statusCheck](EntryControl* c) {
            if (!statusCheck())
                return vsOptional;
            // Spaces alone count as blank for the code and the name.
            return c->text().trimmed().isEmpty() ? vsInvalid : vsValid;
        });
    for (FieldId id : {F::edLienholder1Address, F::edLienholder1Zip, F::cbLienholder1City, F::edLienholder2Address,
                       F::edLienholder2Zip, F::cbLienholder2City})
        rule(id, [statusCheck](EntryControl* c) { return statusCheck() ? TValControlItem::BlankStatus(c) : vsOptional; });
    for (FieldId id : {F::deLien1Date, F::deLien2Date})
        rule(id, [](EntryControl*) { return vsOptional; });
}
