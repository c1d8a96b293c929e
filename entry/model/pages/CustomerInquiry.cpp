/*
 * Sends a customer ID to the host and spreads the answer over the boxes of the party that asked.
 * Inquire reads the ID and calls Ask, which runs the registered exchange and sorts the outcome
 * into an answer, a failure text or silence; an answer with status "0" then goes on to the
 * optional print-out and to Fill. Fill splits the host's fixed-layout lines into name, place and
 * county, writes the boxes and rechecks them, since setting a box's text does not by itself stand
 * for a new validation here. The stops marker is the only state kept between inquiries.
 */
#include "entry/model/pages/CustomerInquiry.h"

#include "entry/model/pages/DealSession.h"
#include "platform/UiServices.h"

using F = FieldId;

namespace {

// The words of an answer's name, blanks between them dropped.
QStringList customerNameWords(const QString& name) {
    return name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The `i`-th word (0 the first), empty past the last.
QString customerWord(const QStringList& words, int i) {
    return i < words.size() ? words.at(i) : QString();
}

// Words `from` to `to` (inclusive) joined by blanks, trimmed.
QString customerWords(const QStringList& words, int from, int to) {
    QStringList part;
    // The range is cut at the last word, so callers may pass an upper bound beyond the end; a
    // start past the end gives an empty string.
    for (int i = from; i <= to && i < words.size(); ++i)
        part << words.at(i);
    return part.join(QLatin1Char(' '));
}

// A party's name boxes: first and middle names (or a company's name), last
// name, date of birth (Count: none); the last name takes the words from the
// third up to word `lastTo` (0 the first).
struct CustomerNameBoxes {
    FieldId first, last, birth;
    // The cap drops later words: with 4, the last name takes at most the third to fifth words, and
    // a sixth is left out.
    int lastTo;
};

// A company's answer fills its name into the first box; a person's fills the
// date of birth, and with three words or more the first two into the first
// box and the rest into the last, else one word each.
void fillCustomerName(FieldModel& m, const CustomerNameBoxes& boxes, const QString& name, const QStringList& w,
                      bool company, const QString& birth) {
    if (company) {
        m.setText(boxes.first, name);
        return;
    }
    // FieldId::Count serves as "no such box", so a party without a date of birth must skip this
    // write.
    if (boxes.birth != FieldId::Count)
        m.setStorage(boxes.birth, birth);
    // ANN MARIE DOE gives "ANN MARIE" and "DOE"; ANN DOE gives "ANN" and "DOE"; a single word
    // leaves the last name empty.
    const bool third = w.size() >= 3;
    m.setText(boxes.first, third ? customerWords(w, 0, 1) : customerWord(w, 0));
    m.setText(boxes.last, third ? customerWords(w, 2, boxes.lastTo) : customerWord(w, 1));
}

// The address boxes of a party whose answer fills an address.
struct CustomerAddressBoxes {
    FieldId street, zip, city, state, county;
    // Tells Fill whether to run the city box's exit handlers after the address is in.
    bool cityExit;
};

} // namespace

CustomerInquiry::CustomerInquiry(DealSession& session)
    : QObject(&session), session_(session), m_(session.model()) {
    // The marker belongs to the customer asked for: another ID in owner 1's
    // box (typed, or another deal shown) takes it away.
    connect(&m_, &FieldModel::valueChanged, this, [this](FieldId id, ChangeOrigin) {
        if (id == F::edOwn1Soundex) setStopsShown(false);
    });
}

QList<std::pair<QString, QString>> CustomerInquiry::RequestFields(const QString& id) {
    return {
        {QStringLiteral("NameReq"), id}, {QStringLiteral("Request"), id}, {QStringLiteral("BatchSeq"), "M"}};
}

FieldId CustomerInquiry::SourceOf(Party party) {
    switch (party) {
    case Party::Owner1:
        return F::edOwn1Soundex;
    case Party::CoOwner:
        return F::edOwn2Soundex;
    case Party::Lessee1:
        return F::edLesseeSoundex;
    case Party::Lessee2:
        return F::edLesseeSoundex2;
    case Party::AddressChange:
        return F::edtCustId;
    case Party::CoSigner:
        return F::edCSId;
    }
    return F::Count;
}

FieldId CustomerInquiry::ButtonOf(Party party) {
    switch (party) {
    case Party::Owner1:
        return F::btnSoundexInq;
    case Party::CoOwner:
        return F::btnSoundex2;
    case Party::Lessee1:
        return F::btnLesseeSoundexInq;
    case Party::Lessee2:
        return F::btnLesseeSoundexInq2;
    case Party::AddressChange:
        return F::btnCustIdInq;
    case Party::CoSigner:
        return F::btncsSoundexInq;
    }
    return F::Count;
}

QString CustomerInquiry::NameOf(const QString& ownLine1) {
    // A line of 14 characters or fewer has no room for a name before the fixed tail, so it gives
    // an empty name.
    return ownLine1.size() > 14 ? ownLine1.left(ownLine1.size() - 14).trimmed() : QString();
}

CustomerInquiry::Place CustomerInquiry::PlaceOf(const QString& ownLine3) {
    Place p;
    // The offsets count from the comma. In "BALTIMORE, MD 21201" it stands at 9, so the state is
    // read at 11 and the ZIP at 14, up to nine characters; a line with no comma is taken as the
    // city alone.
    const int comma = ownLine3.indexOf(QLatin1Char(','));
    if (comma < 0) {
        p.city = ownLine3.trimmed();
        return p;
    }
    p.city = ownLine3.left(comma).trimmed();
    p.state = ownLine3.mid(comma + 2, 2).trimmed();
    p.zip = ownLine3.mid(comma + 5, 9).trimmed();
    return p;
}

bool CustomerInquiry::HasStops(const QStringList& conditions) {
    const QString stops = QStringLiteral("STOPS");
    if (!conditions.isEmpty() && conditions.first().contains(stops)) return true;
    // Joining the remaining conditions without a separator also finds the word when it is split
    // over two of them, such as "STO" and "PS". The first condition is tested by itself and is not
    // joined to the second.
    return conditions.mid(1).join(QString()).contains(stops);
}

void CustomerInquiry::setStopsShown(bool on) {
    // Listeners are told of real changes only, so repeated calls with the same value are harmless.
    if (stops_ == on) return;
    stops_ = on;
    emit stopsShownChanged(on);
}

void CustomerInquiry::recheck(const QList<FieldId>& ids) {
    for (FieldId id : ids)
        session_.groups().recheck(id);
}

void CustomerInquiry::valChange(FieldId id) {
    session_.engine().ValChange(id);
}

void CustomerInquiry::fillCity(FieldId city, const QString& name) {
    // A listed city is picked by its index so that the list selection agrees with the text; an
    // unlisted one is kept as plain text.
    const int at = m_.items(city).indexOf(name);
    if (at >= 0)
        m_.setIndex(city, at);
    else
        m_.setText(city, name);
}

void CustomerInquiry::fillCounty(FieldId county, const QString& name) {
    // The county list may not have been built yet, and the search below needs its items.
    if (m_.items(county).isEmpty()) session_.hooks().buildList(m_, county);
    const QString wanted = name.trimmed().toUpper();
    const QStringList items = m_.items(county);
    int at = -1;
    // Just the part of an item before the "|" is compared, trimmed and in capitals, and the first
    // match ends the loop.
    for (int i = 0; i < items.size() && at < 0; ++i)
        if (items.at(i).section(QLatin1Char('|'), 0, 0).trimmed().toUpper() == wanted) at = i;
    m_.setIndex(county, at);
    // Unlike a city, a county that is not listed is not kept: the selection is removed and the
    // text emptied.
    if (at < 0) m_.setText(county, QString());
    valChange(county);
}

std::optional<CustomerInquiryResult> CustomerInquiry::Ask(const QString& id, QString& failure) {
    failure.clear();
    const QString control = session_.currentControl();
    // No control number means no deal is shown; failure stays empty, so Inquire ends without a
    // message.
    if (control.isEmpty()) return std::nullopt;
    if (!exchange) {
        failure = QString::fromLatin1(NoExchangeText);
        return std::nullopt;
    }
    CustomerInquiryResult r = exchange(control, id);
    if (!r.sessionOpened) return std::nullopt; // the host session told the clerk why
    if (!r.answered) {
        // A blank message means the host gave no reason, so the clerk is told to check the
        // connection; otherwise the host's own words are quoted.
        failure = r.message.trimmed().isEmpty() ? QString::fromLatin1(NoAnswerText).arg(id)
                                                : QString::fromLatin1(RefusedText).arg(id, r.message.trimmed());
        return std::nullopt;
    }
    // The caller prints by reference, so an answer without one falls back to the deal's control
    // number.
    if (r.reference.isEmpty()) r.reference = control;
    return r;
}

void CustomerInquiry::Inquire(Party party) {
    const QString id = m_.text(SourceOf(party)).trimmed();
    if (id.isEmpty()) return;
    QString failure;
    const std::optional<CustomerInquiryResult> r = Ask(id, failure);
    if (!r) {
        if (!failure.isEmpty()) plat::ui().showMessage(failure, plat::MsgIcon::Error);
        return;
    }
    // The marker is set before the status test, so an answer that fills no field still updates it.
    // The co-signer's inquiry leaves it alone.
    if (party != Party::CoSigner) setStopsShown(HasStops(r->answer.conditions));
    if (r->answer.status != QLatin1String("0")) return;
    if (printAnswer) printAnswer(r->reference);
    Fill(party, r->answer);
}

void CustomerInquiry::Fill(Party party, const CustomerAnswer& a) {
    const QString name = NameOf(a.ownLine1);
    const QStringList w = customerNameWords(name);
    // An empty date of birth is the one sign of a company, and it decides how the name is split
    // for the parties below.
    const bool company = a.ownDL1.trimmed().isEmpty();
    const bool third = w.size() >= 3;
    DealSnapshot& snap = session_.snapshot();

    if (party == Party::CoSigner) {
        m_.setStorage(F::deCSDoB, a.ownDL1.trimmed());
        if (company) {
            m_.clear(F::edCSFName);
            recheck({F::deCSDoB, F::edCSFName});
            return;
        }
        m_.setText(F::edCSFName, customerWord(w, 0));
        if (third) {
            // Everything between the first and last words is the middle name: ANN B C DOE gives "B
            // C" here and "DOE" as the last name.
            m_.setText(F::edCSMName, customerWords(w, 1, int(w.size()) - 2));
            m_.setText(F::edCSLName, w.last());
        } else {
            m_.setText(F::edCSLName, customerWord(w, 1));
        }
        recheck({F::deCSDoB, F::edCSFName, F::edCSMName, F::edCSLName});
        return;
    }

    CustomerAddressBoxes boxes{F::Count, F::Count, F::Count, F::Count, F::Count, false};
    // Count means the party has no FEIN box; only owner 1 and the first lessee replace it.
    FieldId fein = F::Count;
    QList<FieldId> names;
    switch (party) {
    case Party::Owner1:
        fillCustomerName(m_, {F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::deOwn1DateOfBirth, 4},
                         name, w, company, a.ownDL1.trimmed());
        // Read back from the boxes after the fill, so the snapshot and the form hold the same
        // names.
        snap.Own1Name = m_.text(F::edOwn1FirstMiddleCompany);
        snap.Own1LastName = m_.text(F::edOwn1LastNameContinuation);
        names = {F::deOwn1DateOfBirth, F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation};
        boxes = {F::edOwn1Street, F::edOwn1Zip, F::mcbOwn1City, F::edOwn1State, F::cbOwn1County, true};
        fein = F::edFEIN;
        break;
    case Party::CoOwner:
        fillCustomerName(m_, {F::edOwn2FirstMiddle, F::edOwn2LastName, F::deOwn2DateOfBirth, 3}, name, w, company,
                         a.ownDL1.trimmed());
        snap.Own2FirstMiddle = m_.text(F::edOwn2FirstMiddle);
        snap.Own2LastName = m_.text(F::edOwn2LastName);
        names = {F::deOwn2DateOfBirth, F::edOwn2FirstMiddle, F::edOwn2LastName};
        boxes = {F::edOwn2Street, F::edOwn2Zip, F::mcbOwn2City, F::edOwn2State, F::cbOwn2County, true};
        break;
    case Party::Lessee1:
    case Party::Lessee2: {
        const bool second = party == Party::Lessee2;
        const FieldId nameBox = second ? F::edLesseeLastName2 : F::edLesseeLastName;
        const FieldId birth = second ? F::deLesseeDateOfBirth2 : F::deLesseeDateOfBirth;
        if (company) {
            if (second) return; // a company answer fills nothing for the second lessee
            m_.setText(nameBox, name);
        } else {
            m_.setStorage(birth, a.ownDL1.trimmed());
            // A lessee has one name box, so the words are joined again, at most four of them; the
            // trim removes the blank left by a one-word name.
            QStringList parts{customerWord(w, 0), customerWord(w, 1)};
            if (third) parts << customerWords(w, 2, 3);
            m_.setText(nameBox, parts.join(QLatin1Char(' ')).trimmed());
        }
        names = {birth, nameBox};
        // The second lessee has no address boxes to fill, so the work ends before the shared
        // address part, where boxes would still be Count.
        if (second) {
            recheck(names);
            return;
        }
        boxes = {F::edLesseeMailStreet, F::edLesseeZip,    F::cbLesseeCity,
                 F::edLesseeState,      F::cbLesseeCounty, false};
        fein = F::edFEINL;
        break;
    }
    case Party::AddressChange:
        fillCustomerName(m_, {F::edtACFirstMiddle, F::edtACLast, F::Count, 4}, name, w, company, QString());
        names = {F::edtACFirstMiddle, F::edtACLast};
        boxes = {F::edtACStreet, F::edtACZip, F::cbbACCity, F::edtACState, F::cbbACCounty, true};
        break;
    case Party::CoSigner:
        break;
    }

    const Place place = PlaceOf(a.ownLine3);
    m_.setText(boxes.street, a.ownLine2.trimmed());
    m_.setText(boxes.zip, place.zip);
    fillCity(boxes.city, place.city);
    m_.setText(boxes.state, place.state);
    recheck(names + QList<FieldId>{boxes.street, boxes.zip, boxes.city, boxes.state});
    // The exit handlers run once street, ZIP, city and state are in place and before the county is
    // written, so the host's county has the last word over anything they put there.
    if (boxes.cityExit) session_.hooks().runExit(m_, boxes.city);
    fillCounty(boxes.county, a.ownLine4);
    // The FEIN is written only while its box is visible, which keeps a value from being put where
    // the clerk cannot see it.
    if (fein != F::Count && m_.effectivelyVisible(fein)) {
        m_.setText(fein, a.ownLine7.trimmed());
        recheck({fein});
    }
}
