/*
 * Runs the lessee part of a deal: the captions and layout that follow the lessee type, the two
 * names stored as one value, and the rules that mark the boxes. install() registers all of it with
 * the session's hooks and the field model at construction, and from then on control arrives
 * through those callbacks. A user's change adjusts the layout and rechecks dependent boxes;
 * leaving a box applies defaults, clears data of the former type or refuses the exit. The class
 * keeps no deal data of its own but reads the model and the snapshot at each call.
 */
#include "entry/model/pages/LesseePage.h"

#include "core/data/LesseeColumns.h"
#include "core/forms/validation/TValControlItem.h"
#include "entry/model/pages/AddressPages.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/rules/CodeSet.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"

using F = FieldId;
using CodeSet::in;

// install() uses both session_ and m_, so it runs in the body, once they are bound. The session is
// also the QObject parent and deletes the page.
LesseePage::LesseePage(DealSession& session) : QObject(&session), session_(session), m_(session.model()) { install(); }

bool LesseePage::tempTag() const { return in(session_.snapshot().PlateTagCode.str(), {"X", "XI"}); }

void LesseePage::recheck(const QList<FieldId>& ids) {
    for (FieldId id : ids)
        session_.groups().recheck(id);
}

// Without a "#" the whole value is the first name. Later marks stay in the second name: "A# B#C"
// gives "A" and "B#C".
std::pair<QString, QString> LesseePage::SplitLeaseName(const QString& stored) {
    const int hash = stored.indexOf(u'#');
    if (hash < 0)
        return {stored, QString()};
    return {stored.left(hash), stored.mid(hash + 1).trimmed()};
}

QString LesseePage::JoinLeaseName(const QString& first, const QString& second) {
    return second.isEmpty() ? first : first + u'#' + second;
}

QString LesseePage::NamesRefusal(const QString& first, const QString& second, FieldId box) {
    // An empty result means the names fit; callers test only for that.
    if (LesseeColumns::NamesFit(first, second))
        return {};
    // The 1 counts the "#" between the names, so names of 20 and 15 characters are reported as
    // taking 36. The box only selects the label in the message.
    return QStringLiteral("%1: the deal keeps both lessees' names together in %2 characters, with one between "
                          "them, and these take %3.\nShorten the first lessee's name or the second's.")
        .arg(box == F::edLesseeLastName2 ? QStringLiteral("Lessee 2 Name") : QStringLiteral("Lessee Name"))
        .arg(LesseeColumns::NamesWidth())
        .arg(first.size() + 1 + second.size());
}

QString LesseePage::NamesRefusal() const {
    return NamesRefusal(m_.text(F::edLesseeLastName), m_.text(F::edLesseeLastName2), F::edLesseeLastName2);
}

void LesseePage::SetLesseeCaptions() {
    m_.setHint(F::mcbNewLesseeSoundex,
               QStringLiteral("Select YES if QEL should issue a new soundex for this company or multiple lessees"));
    m_.setCaption(F::mcbNewLesseeSoundex, QStringLiteral("Add FEIN?:"));
    m_.setCaption(F::edLesseeSoundex, QStringLiteral("CustomerID:"));
    // A type not chosen yet takes the company texts as well.
    if (m_.code(F::mcbLesseeType) != QLatin1String("I")) {
        m_.setCaption(F::edLesseeLastName, QStringLiteral("Company:"));
        m_.setHint(F::edLesseeLastName, QStringLiteral("Enter Company Name"));
    } else {
        m_.setCaption(F::edLesseeLastName, QStringLiteral("Name:"));
        m_.setHint(F::edLesseeLastName, QStringLiteral("Enter Lessee's Full Name(s)"));
        // These replace the company texts set at the top of the method, so the common settings
        // have to come first.
        m_.setCaption(F::mcbNewLesseeSoundex, QStringLiteral("Address Change?:"));
        m_.setHint(F::mcbNewLesseeSoundex, QStringLiteral("Does the address differ from MVA files?"));
        m_.setCaption(F::edLesseeSoundex2, QStringLiteral("CustomerID:"));
    }
}

void LesseePage::ApplyLesseeLayout() {
    SetLesseeCaptions();
    if (m_.code(F::mcbLesseeType) == QLatin1String("I")) {
        // An answer given while the type was a company must not stay behind in a box that is now
        // disabled.
        m_.clear(F::mcbNewLesseeSoundex);
        m_.setEnabled(F::mcbNewLesseeSoundex, false);
    }
    session_.addresses().ApplyTempTagLesseeCounty();
}

void LesseePage::mcbLesseeTypeExit() {
    // On a temporary tag the exit only supplies the default number of lessees; nothing is cleared
    // or rechecked here.
    if (tempTag()) {
        session_.pageHooks().call(DealHook::ApplyComboDefault, F::mcbNumOfLessee);
        return;
    }
    if (!m_.changedSinceEntry(F::mcbLesseeType))
        return;
    // An empty entry value means this is the first type chosen, so what was typed before it is
    // kept. Only a switch from one type to another empties the boxes.
    if (!m_.entryValue().isEmpty())
        for (FieldId id : {F::edLesseeSoundex, F::deLesseeDateOfBirth, F::edLesseeLastName, F::edLesseeMailStreet,
                           F::edLesseeZip, F::edLesseeState})
            m_.clear(id);
    m_.clear(F::mcbNewLesseeSoundex);
    // Runs after the clearing, so that the rules judge the emptied boxes and not the former
    // lessee's data.
    recheck({F::edLesseeSoundex, F::edLesseeLastName, F::edLesseeMailStreet, F::edLesseeZip, F::cbLesseeCity,
             F::edLesseeState, F::cbLesseeCounty, F::mcbLesseeType});
}

void LesseePage::install() {
    EntryHooks& h = session_.hooks();
    connect(&m_, &FieldModel::valueChanged, this, [this](FieldId id, ChangeOrigin origin) {
        if (origin != ChangeOrigin::User) {
            // A type the deal loads with, or a default, names the page too.
            if (id == F::mcbLesseeType)
                SetLesseeCaptions();
            return;
        }
        if (id == F::mcbLesseeType) {
            ApplyLesseeLayout();
        } else if (id == F::mcbNumOfLessee) {
            // The number of lessees also feeds the name rule: "2" makes both names of an
            // individual required, hence the recheck that follows.
            ApplyLesseeLayout();
            session_.engine().RefreshAndRecheck({F::edLesseeSoundex, F::edLesseeLastName, F::edLesseeMailStreet,
                                                 F::edLesseeZip, F::cbLesseeCity, F::cbLesseeCounty, id});
        } else if (id == F::mcbNewLesseeSoundex) {
            QList<FieldId> ids{F::edLesseeSoundex, F::edLesseeLastName, F::edLesseeMailStreet, F::edLesseeZip,
                               F::cbLesseeCity, F::cbLesseeCounty, id};
            // The FEIN box joins the recheck only while it is on show, so a hidden box is not
            // judged.
            if (m_.visible(F::edFEINL))
                ids << F::edFEINL;
            session_.engine().RefreshAndRecheck(ids);
        } else if (id == F::edLesseeSoundex || id == F::edLesseeSoundex2) {
            recheck({id, F::edLesseeLastName});
        } else if (id == F::edLesseeLastName || id == F::edLesseeLastName2) {
            // Each name's length decides whether the other fits beside it.
            recheck({id == F::edLesseeLastName ? F::edLesseeLastName2 : F::edLesseeLastName});
        }
    });
    h.addExitHandler(F::mcbLesseeType, [this](FieldModel&, FieldId id) {
        // The default goes in first, so that mcbLesseeTypeExit() compares and rechecks the type
        // the box ends up with.
        session_.pageHooks().call(DealHook::ApplyComboDefault, id);
        mcbLesseeTypeExit();
    });
    h.addExitHandler(F::mcbNumOfLessee, [this](FieldModel&, FieldId id) {
        session_.pageHooks().call(DealHook::ApplyComboDefault, id);
    });

    // Both lessee names in LeaseName.
    EntryHooks::LoaderItemEvents names;
    // Registered on the first lessee's box alone, yet it fills both boxes from the single stored
    // value.
    names.onLoad = [](FieldModel& m, FieldId id, const QString& value) {
        const auto [first, second] = SplitLeaseName(value);
        m.setText(id, first);
        m.setText(F::edLesseeLastName2, second);
    };
    // Builds the value from what both boxes hold at the time of saving, whatever was passed in v,
    // and always asks for it to be saved.
    names.onSaveEx = [this](TLoader*, EntryControl*, QString& v, bool& save) {
        v = JoinLeaseName(m_.text(F::edLesseeLastName), m_.text(F::edLesseeLastName2));
        save = true;
    };
    h.setLoaderEvents(LoaderId::ldrLessee, F::edLesseeLastName, names);
    for (FieldId box : {F::edLesseeLastName, F::edLesseeLastName2})
        h.addExitHandler(box, [](FieldModel& m, FieldId id) {
            // Both names are read again at each exit, since either may have grown; id is the box
            // being left and is the one the message names.
            const QString refusal = NamesRefusal(m.text(F::edLesseeLastName), m.text(F::edLesseeLastName2), id);
            if (refusal.isEmpty())
                return;
            plat::ui().showMessage(refusal, plat::MsgIcon::Error);
            m.refuseExit();
        });

    const auto rule = [&h](FieldId id, std::function<TValStatus(EntryControl*)> r) {
        // The rule is moved into the stored handler, which outlives this function and its local
        // lambdas.
        h.setValidator(id, [r = std::move(r)](TValControlItem*, EntryControl* c, TValStatus& s) { s = r(c); });
    };
    // Evaluated at each check, so the two rules below follow a later change of the owner type.
    const auto lease = [this] { return session_.snapshot().Own1Type.str() == QLatin1String("L"); };
    for (FieldId id : {F::mcbLesseeType, F::mcbNumOfLessee})
        rule(id, [lease](EntryControl* c) { return lease() ? TValControlItem::BlankStatus(c) : vsValid; });
    for (FieldId id : {F::deLesseeDateOfBirth, F::deLesseeDateOfBirth2})
        rule(id, [this](EntryControl* c) {
            const bool individual = m_.code(F::mcbLesseeType) == QLatin1String("I");
            if (tempTag() && individual)
                return TValControlItem::BlankStatus(c);
            const QString text = c->storageValue().trimmed();
            const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
            // Only a readable date after today is invalid. Tomorrow gives vsInvalid, while today,
            // a blank or an unreadable date gives vsOptional, and so does any date when the lessee
            // is not an individual.
            return text.size() >= 6 && individual && d.isValid() && d > plat::clock().today() ? vsInvalid : vsOptional;
        });
    for (FieldId id : {F::edLesseeLastName, F::edLesseeLastName2})
        rule(id, [this](EntryControl* c) {
            // Two names the deal cannot keep together are not valid as they stand.
            if (!NamesRefusal().isEmpty())
                return vsInvalid;
            const bool individual = m_.code(F::mcbLesseeType) == QLatin1String("I");
            // Plate code CP requires the names for every lessee type; otherwise only an individual
            // needs them, on a temporary tag or with two lessees.
            const bool required = (individual && (tempTag() || m_.code(F::mcbNumOfLessee) == QLatin1String("2"))) ||
                                  session_.snapshot().PlateTagCode.str() == QLatin1String("CP");
            return required ? TValControlItem::BlankStatus(c) : vsOptional;
        });
    for (FieldId id : {F::cbLesseeCounty, F::edLesseeMailStreet, F::edLesseeZip, F::cbLesseeCity})
        rule(id, [](EntryControl*) { return vsOptional; });
}
