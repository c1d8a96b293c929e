/*
 * Keeps the owner data of a deal consistent with the owner type, the number of owners and the
 * plate tag code. The combo box and the snapshot both hold the owner type: the layout and most
 * rules read the snapshot, so a change is written there before anything is laid out.
 * ApplyOwnerTypeLayout() is the centre that the type, number, licence and refresh paths lead to,
 * and it ends by deciding where the lessee group stands. Rules are registered once and read
 * current values at each check, so code that alters a box they depend on has to recheck the boxes
 * affected.
 */
#include "entry/model/pages/OwnerPage.h"

#include "core/forms/validation/TValControlItem.h"
#include "entry/model/pages/AddressPages.h"
#include "entry/model/pages/DealSession.h"
#include "entry/model/pages/LesseePage.h"
#include "entry/model/pages/PlatePage.h"
#include "entry/model/rules/CodeSet.h"
#include "entry/model/rules/EntryFieldHandlers.h"

using F = FieldId;
using CodeSet::in;

namespace {
const QString kAddFeinCaption = QStringLiteral("            Add FEIN?:");

// The owner-type codes in the order of the clearing table's rows and columns.
int ownerTypeSlot(const QString& code) {
    // The position is an index into the table in ClearsOwnerData(), so the order here and there
    // must stay the same. An unknown or empty code gives -1.
    static const QStringList order{QStringLiteral("C"), QStringLiteral("G"), QStringLiteral("I"), QStringLiteral("L")};
    return order.indexOf(code);
}
} // namespace

OwnerPage::OwnerPage(DealSession& session) : QObject(&session), session_(session), m_(session.model()) {
    installHandlers();
    installValidators();
}

// Comes from the snapshot at each call, so the next layout or check follows a changed plate tag
// code.
bool OwnerPage::tempTag() const { return in(session_.snapshot().PlateTagCode.str(), {"X", "XI"}); }

// Reads the snapshot and not the combo box; after a change of type the snapshot has to be updated
// before this is asked.
bool OwnerPage::individual() const { return session_.snapshot().Own1Type.str() == QLatin1String("I"); }

void OwnerPage::recheck(const QList<FieldId>& ids) {
    for (FieldId id : ids)
        session_.groups().recheck(id);
}

void OwnerPage::applyDefault(FieldId combo) { session_.pageHooks().call(DealHook::ApplyComboDefault, combo); }

bool OwnerPage::ClearsOwnerData(const QString& from, const QString& to) {
    // Rows: from; columns: to (COMPANY, GOVERNMENT, INDIVIDUAL, LEASE).
    static const bool clears[4][4]{{false, true, true, false},
                                   {false, false, true, false},
                                   {true, true, false, true},
                                   {false, true, true, false}};
    // From "C" to "I" reads row 0, column 2, which is true, so the data goes. The table is not
    // symmetric: "C" to "G" clears, "G" to "C" does not. A code without a slot never clears.
    const int f = ownerTypeSlot(from), t = ownerTypeSlot(to);
    return f >= 0 && t >= 0 && clears[f][t];
}

bool OwnerPage::TitleNumberKeyAllowed(const QString& docType, QChar key) {
    const ushort k = key.unicode();
    // These control characters pass for every document type; the letter and digit tests below
    // would refuse them.
    if (k == 3 || k == 8 || k == 22 || k == 24 || k == 26)
        return true;
    if (docType == QLatin1String("OST"))
        return key.isLetterOrNumber() && k < 128;
    if (docType == QLatin1String("MDOWN"))
        return key.isDigit() && k < 128;
    return true;
}

// ---- owner type and number of owners ----------------------------------------------------

void OwnerPage::OwnerSheetShow() {
    // Here the snapshot leads and the box follows, the reverse of mcbOwn1TypeChange(). An equal
    // code is not selected again.
    const QString type = session_.snapshot().Own1Type.str();
    if (m_.code(F::mcbOwnType) != type)
        m_.selectCode(F::mcbOwnType, type);
}

void OwnerPage::mcbOwn1TypeChange() {
    // Comes first, because the lessee page, the layout and the calls after it work from the owner
    // type in the snapshot.
    session_.snapshot().Own1Type = m_.code(F::mcbOwnType);
    session_.engine().UpdateLesseePage();
    ApplyOwnerTypeLayout(true);
    session_.plate().DefaultRegistrationPeriod();
    recheck({F::mcbVehTaxExempt});
}

void OwnerPage::clearOwner1() {
    for (FieldId id : {F::edOwn1Soundex, F::deOwn1DateOfBirth, F::edOwn1FirstMiddleCompany,
                       F::edOwn1LastNameContinuation, F::edOwn1Street, F::edOwn1Zip, F::edOwn1State})
        m_.clear(id);
    m_.clear(F::mcbOwn1AddrChgNewSoundex);
    DealSnapshot& s = session_.snapshot();
    // Emptied directly: when this runs under the busy_ guard, or before the screen is ready, the
    // change handler would not carry the cleared boxes over to the snapshot.
    s.Own1Name = QString();
    s.Own1LastName = QString();
    recheck({F::edOwn1Soundex, F::deOwn1DateOfBirth, F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation,
             F::edOwn1Street, F::edOwn1Zip, F::edOwn1State, F::mcbOwn1AddrChgNewSoundex, F::mcbOwnType});
}

void OwnerPage::mcbOwnTypeExit() {
    // A temporary tag ends here: the type change is neither confirmed nor followed by clearing the
    // owner's data.
    if (tempTag()) {
        applyDefault(F::mcbNumOfOwners);
        SetOwnerNameCaptions();
        // The number of lessees stays on the Lessee page while the lessee
        // group stands here: one lessee until the clerk says otherwise, so
        // the lessee type chosen on this page is not replaced by the default
        // for a lease without a number of lessees.
        if (lesseeOnOwnerPage_)
            applyDefault(F::mcbNumOfLessee);
        return;
    }
    // The entry value is the text the box showed, such as "INDIVIDUAL", not the type code; the
    // comparisons below are therefore made on texts.
    const QString entered = m_.entryValue();
    const QString shown = m_.text(F::mcbOwnType);
    const bool changed = entered != shown;
    // Only a change to or from an individual asks the clerk. COMPANY to LEASE, for example, goes
    // through without a question.
    if (changed && (entered == QLatin1String("INDIVIDUAL") || shown == QLatin1String("INDIVIDUAL"))) {
        EntryHooks& h = session_.hooks();
        // Without a registered question the change counts as confirmed.
        if (h.confirmInventoryChange && !h.confirmInventoryChange(QStringLiteral("Owner Type?"))) {
            const QStringList items = m_.items(F::mcbOwnType);
            // Items have the form "text|code", so the part before the bar is matched to find the
            // former choice.
            for (int i = 0; i < items.size(); ++i)
                if (items.at(i).section(u'|', 0, 0) == entered)
                    m_.setIndex(F::mcbOwnType, i);
            // The new type is already in the snapshot by now, so a refused change has to be taken
            // back there too, and the lessee page with it.
            session_.snapshot().Own1Type = m_.code(F::mcbOwnType);
            session_.engine().UpdateLesseePage();
        }
    }
    SetOwnerNameCaptions();
    // The text is read again instead of using the earlier copy: after a refusal the box shows the
    // former type, the two are equal and nothing is cleared.
    if (!entered.isEmpty() && entered != m_.text(F::mcbOwnType)) {
        QString from;
        // The former type is known only by its text; its code is looked up in the list, so
        // "INDIVIDUAL|I" gives "I". Without a match it stays empty and nothing is cleared.
        for (const QString& item : m_.items(F::mcbOwnType))
            if (item.section(u'|', 0, 0) == entered)
                from = item.section(u'|', 1);
        if (ClearsOwnerData(from, m_.code(F::mcbOwnType)))
            clearOwner1();
    }
    // Anyone but an individual who does not stand at one owner has the number put to its default.
    if (m_.code(F::mcbOwnType) != QLatin1String("I") && m_.code(F::mcbNumOfOwners) != QLatin1String("1"))
        applyDefault(F::mcbNumOfOwners);
    for (FieldId id : {F::mcbOwn2JointTenants, F::mcbLesseeType, F::mcbNumOfLessee})
        applyDefault(id);
}

void OwnerPage::mcbNumOfOwnersChange() {
    if (m_.code(F::mcbNumOfOwners) == QLatin1String("2")) {
        applyDefault(F::mcbOwn2JointTenants);
    }
    // The number decides whether the second licence and the co-owner group show, and true lets an
    // empty second licence take its default.
    ApplyOwnerTypeLayout(true);
}

void OwnerPage::SetOwnerNameCaptions() {
    // Called without defaults, so setting captions alone does not choose a state for the clerk.
    ApplyOwnerTypeLayout();
    // A lease names its lessee with the lessee type's captions.
    if (session_.snapshot().Own1Type.str() == QLatin1String("L"))
        if (auto* lessee = session_.findChild<LesseePage*>())
            lessee->SetLesseeCaptions();
    // The list holds caption and hint for the first box, then caption and hint for the second.
    // Every type but the individual uses the company's texts.
    const QStringList c = AddressPages::ownerNameCaptions(individual() ? QStringLiteral("I") : QStringLiteral("C"));
    m_.setCaption(F::edOwn1FirstMiddleCompany, c.at(0));
    m_.setCaption(F::edOwn1LastNameContinuation, c.at(2));
    // A name holding a character the host cannot receive keeps that warning
    // as its hint until the clerk mends it.
    const EntryValGroups& groups = session_.groups();
    if (!groups.hasUnsendableText(F::edOwn1FirstMiddleCompany))
        m_.setHint(F::edOwn1FirstMiddleCompany, c.at(1));
    if (!groups.hasUnsendableText(F::edOwn1LastNameContinuation))
        m_.setHint(F::edOwn1LastNameContinuation, c.at(3));
}

void OwnerPage::ApplyOwnerTypeLayout(bool defaults) {
    const bool ind = individual();
    const bool x = tempTag();
    // What only a temporary tag shows: its group on the Tag/Sticker page,
    // the state the vehicle is to be titled in and an individual's licence
    // states; a temporary tag has no Maryland title number. The Add FEIN
    // question is no individual's.
    m_.setVisible(F::gb60dayTempTag, x);
    m_.setVisible(F::mcbStateToBeTitled, x);
    m_.setVisible(F::edVehTitleNo, !x);
    m_.setVisible(F::mcb60dayOwn1License, x && ind);
    m_.setVisible(F::mcb60dayOwn2License, x && ind && m_.code(F::mcbNumOfOwners) == QLatin1String("2"));
    m_.setVisible(F::mcbOwn1AddrChgNewSoundex, !ind);
    m_.setVisible(F::cbbCountry, x && ind && m_.code(F::mcb60dayOwn1License) == QLatin1String("OC"));
    m_.setVisible(F::cbCountry2, x && m_.code(F::mcb60dayOwn2License) == QLatin1String("OC"));
    m_.setHint(F::mcbOwn1AddrChgNewSoundex, ind ? QStringLiteral("Does the address differ from MVA files?")
                                                : QStringLiteral("Select YES if QEL should issue a new soundex for this company"));
    // A deal being shown keeps what it was stored with; the defaults and
    // the emptied box follow the clerk's changes.
    const bool editing = session_.engine().screenReady();
    if (x && editing && defaults) {
        for (FieldId box : {F::mcb60dayOwn1License, F::mcbStateToBeTitled})
            if (m_.code(box).isEmpty())
                m_.selectCode(box, QStringLiteral("MD"));
        if (m_.code(F::mcbNumOfOwners) == QLatin1String("2") && m_.code(F::mcb60dayOwn2License).isEmpty())
            m_.selectCode(F::mcb60dayOwn2License, QStringLiteral("MD"));
        // A box the program set fires no change: what it shows now is
        // checked, so a state it shows counts as chosen.
        recheck({F::mcb60dayOwn1License, F::mcbStateToBeTitled, F::mcb60dayOwn2License});
        // The county follows the states as when the clerk leaves their boxes:
        // a Maryland owner's is a list of the state's counties from the start.
        if (ind)
            session_.addresses().ApplyTempTagOwnerCounty();
    }
    if (x) {
        if (ind) {
            // The answer is cleared only while the clerk is working on the deal, so showing a
            // stored one does not alter it.
            if (editing)
                m_.clear(F::mcbOwn1AddrChgNewSoundex);
            m_.setCaption(F::mcbOwn1AddrChgNewSoundex, QString());
        } else {
            m_.setCaption(F::mcbOwn1AddrChgNewSoundex, kAddFeinCaption);
        }
        // An empty or "MD" licence state gives "CustomerID:", any other code, "OC" included, gives
        // "Drivers Lic #".
        const auto idCaption = [this](FieldId licence) {
            const QString state = m_.code(licence);
            return state.isEmpty() || state == QLatin1String("MD") ? QStringLiteral("CustomerID:")
                                                                   : QStringLiteral("Drivers Lic #");
        };
        m_.setCaption(F::edOwn1Soundex, idCaption(F::mcb60dayOwn1License));
        m_.setCaption(F::edOwn2Soundex, idCaption(F::mcb60dayOwn2License));
        // mcb60dayLicenseChange() can clear a country, so it is kept away from a deal that is only
        // being shown.
        if (editing) {
            mcb60dayLicenseChange(1);
            mcb60dayLicenseChange(2);
        }
    } else {
        m_.setCaption(F::mcbOwn1AddrChgNewSoundex, ind ? QString() : kAddFeinCaption);
        m_.setCaption(F::edOwn1Soundex, QStringLiteral("CustomerID:"));
        m_.setCaption(F::edOwn2Soundex, QStringLiteral("CustomerID:"));
    }
    // For any other transaction status the group's visibility is left as it was.
    if (in(session_.snapshot().TransactionStatus.str(), {"P", "R", "T"}))
        m_.setVisible(F::gbCoOwner, m_.code(F::mcbNumOfOwners) == QLatin1String("2"));
    session_.engine().UpdateLesseePage();
    // Comes last, when the owner type and tag code have had their effect on the rest of the page.
    placeLesseeGroup();
}

void OwnerPage::placeLesseeGroup() {
    // A temporary tag for a leased vehicle names the lessee first, on the
    // Owner page, and the owner as the lessor.
    const bool onOwnerPage = tempTag() && session_.snapshot().Own1Type.str() == QLatin1String("L");
    m_.setCaption(F::gbOwner, onOwnerPage ? QStringLiteral("Lessor") : QStringLiteral("Owner"));
    // The warning's text is its table caption; a blank caption shows none
    // (an empty one would fall back to the table).
    m_.setCaption(F::lblLesseeWarning,
                  onOwnerPage ? QStringLiteral("For 60 temp tags, Lessee Information is on the Owner Tab")
                              : QStringLiteral(" "));
    // The captions are set on every call, but the signal goes out only when the group really
    // changes place.
    if (onOwnerPage == lesseeOnOwnerPage_)
        return;
    // Stored before the signal, so that a receiver which triggers the layout again finds the new
    // place and no second signal follows.
    lesseeOnOwnerPage_ = onOwnerPage;
    emit lesseePlaceChanged(onOwnerPage);
}

void OwnerPage::mcb60dayLicenseChange(int owner) {
    // Off a temporary tag the country boxes are left alone; the layout hides them.
    if (!tempTag())
        return;
    const FieldId licence = owner == 1 ? F::mcb60dayOwn1License : F::mcb60dayOwn2License;
    const FieldId country = owner == 1 ? F::cbbCountry : F::cbCountry2;
    const bool outOfCountry = m_.code(licence) == QLatin1String("OC");
    // A country left from an earlier choice must not be kept once the licence is no longer "OC".
    if (!outOfCountry)
        m_.clear(country);
    m_.setEnabled(country, outOfCountry);
    // A country row is shown only for a licence from abroad.
    m_.setVisible(country, outOfCountry);
    // The country rule depends on the licence code, so the box is judged again after it was
    // cleared or opened.
    recheck({country});
}

void OwnerPage::RefreshOwnerPage() {
    // Runs the whole layout too, but without defaults, so a refresh from another page does not
    // fill in empty states.
    SetOwnerNameCaptions();
    session_.addresses().ShowTempTagAddressBox();
    session_.engine().RefreshVehicleGroups();
}

void OwnerPage::ownerNameToSnapshot(FieldId box) {
    DealSnapshot& s = session_.snapshot();
    const QString text = m_.text(box);
    // Each name box has its own place in the snapshot; any other box is ignored.
    switch (box) {
    case F::edOwn1FirstMiddleCompany: s.Own1Name = text; break;
    case F::edOwn1LastNameContinuation: s.Own1LastName = text; break;
    case F::edOwn2FirstMiddle: s.Own2FirstMiddle = text; break;
    case F::edOwn2LastName: s.Own2LastName = text; break;
    default: break;
    }
}

// ---- handlers ------------------------------------------------------------------------------

void OwnerPage::installHandlers() {
    EntryHooks& h = session_.hooks();
    // Gives other parts of the session a way to refresh this page through the hook, without
    // knowing the class.
    session_.pageHooks().set(DealHook::RefreshOwnerPage, [this](const DealHookCall&) { RefreshOwnerPage(); });
    connect(&m_, &FieldModel::activePageChanged, this, [this](EntryPage page) {
        if (page == EntryPage::Owner)
            OwnerSheetShow();
    });
    connect(&m_, &FieldModel::valueChanged, this, [this](FieldId id, ChangeOrigin origin) {
        // Changes the cases below cause are ignored if they come back here. What such a change
        // would have set off must be called directly, as the layout does with
        // mcb60dayLicenseChange().
        if (busy_)
            return;
        busy_ = true;
        switch (id) {
        case F::edOwn1FirstMiddleCompany:
        case F::edOwn1LastNameContinuation:
        case F::edOwn2FirstMiddle:
        case F::edOwn2LastName:
            // What the clerk types and what a look-up fills are the deal's
            // names; the save writes them from here. A deal being loaded
            // shows the names it was read with.
            if (origin == ChangeOrigin::User || session_.engine().screenReady())
                ownerNameToSnapshot(id);
            // Runs after the name has reached the snapshot. The first name is rechecked along with
            // it, as its rule requires a value once an individual's last name is filled.
            if (origin == ChangeOrigin::User && id == F::edOwn1LastNameContinuation) {
                RefreshOwnerPage();
                recheck({id, F::edOwn1FirstMiddleCompany});
            }
            if (origin == ChangeOrigin::User && id == F::edOwn2LastName)
                recheck({id, F::edOwn2FirstMiddle});
            break;
        case F::edOwn1Soundex:
        case F::edOwn2Soundex:
        case F::edCSLName:
        case F::edCSMName:
            // A look-up or a load that fills these boxes does not refresh the page; only typing
            // does.
            if (origin == ChangeOrigin::User) {
                RefreshOwnerPage();
                recheck({id, F::edOwn1FirstMiddleCompany});
            }
            break;
        case F::mcbOwnType:
            // Selections made by the program, such as the one in OwnerSheetShow(), must not run
            // the change again.
            if (origin == ChangeOrigin::User)
                mcbOwn1TypeChange();
            break;
        case F::mcbNumOfOwners:
            if (origin == ChangeOrigin::User)
                mcbNumOfOwnersChange();
            break;
        case F::mcbOwn1AddrChgNewSoundex:
            // Runs for every origin, because the name and address rules depend on this answer
            // however it was set.
            recheck({F::edOwn1Soundex, F::edOwn1FirstMiddleCompany, F::edOwn1LastNameContinuation, F::edOwn1Street,
                     F::edOwn1Zip, F::mcbOwn1City, F::cbOwn1County, id});
            break;
        case F::mcb60dayOwn1License: mcb60dayLicenseChange(1); break;
        case F::mcb60dayOwn2License: mcb60dayLicenseChange(2); break;
        case F::mcbAcquisitionType:
        case F::deAcquisitionDate:
            recheck({F::dePaperworkReceivedDate, F::deDeliveryDate, F::edtDealer2});
            break;
        case F::mcbOwnershipDocType: {
            // No issue date for a maker's certificate.
            const bool mco = m_.code(id) == QLatin1String("MCO");
            // Cleared before the recheck, whose rule then reports the box as disabled.
            if (mco)
                m_.clear(F::deOwnershipDocIssueDate);
            recheck({F::deOwnershipDocIssueDate});
            break;
        }
        case F::chkOOS: recheck({F::edCSId}); break;
        case F::mcbAcquisitionRelation: {
            if (origin != ChangeOrigin::User)
                break;
            const QString code = m_.code(id);
            // Only the first character of the code is kept, "AB" becoming "A", and a cleared box
            // is stored as a space instead of an empty string.
            session_.snapshot().RepPlateType[3] = code.isEmpty() ? QStringLiteral(" ") : code.left(1);
            break;
        }
        default: break;
        }
        // Every case has to leave by break. A return inside the switch would keep busy_ set, and
        // all later changes would be ignored.
        busy_ = false;
    });
    h.addExitHandler(F::mcbOwnType, [this](FieldModel&, FieldId id) {
        // The default may alter the type, so it comes before the copy to the snapshot, and both
        // come before mcbOwnTypeExit(), which relies on them.
        applyDefault(id);
        session_.snapshot().Own1Type = m_.code(F::mcbOwnType);
        mcbOwnTypeExit();
    });
    h.addExitHandler(F::mcbNumOfOwners, [this](FieldModel&, FieldId id) { applyDefault(id); });
    // The mailing-address action offers what the mailing street allows
    // each time its list opens.
    h.addDropDownHandler(F::UDMailAdd, [](FieldModel& model, FieldId) { EntryFieldHandlers::UDMailAddDropDown(model); });
    for (FieldId box : {F::mcbOwn1AddrChgNewSoundex, F::mcbOwn2JointTenants})
        h.addExitHandler(box, [this](FieldModel&, FieldId id) { applyDefault(id); });
    for (FieldId city : {F::mcbOwn1City, F::mcbOwn2City})
        h.addExitHandler(city, [this](FieldModel&, FieldId id) {
            // Each city rechecks the street, zip and county of its own owner only.
            const bool one = id == F::mcbOwn1City;
            recheck(one ? QList<FieldId>{F::edOwn1Street, F::edOwn1Zip, F::mcbOwn1City, F::cbOwn1County}
                        : QList<FieldId>{F::edOwn2Street, F::edOwn2Zip, F::mcbOwn2City, F::cbOwn2County});
        });
    h.addExitHandler(F::mcbAcquisitionType, [this](FieldModel&, FieldId) {
        recheck({F::mcbAcquJudiriction, F::ceVehSalesPrice, F::edOwn1Soundex});
        // The estimate is asked for here only when the acquisition is a gift.
        if (m_.code(F::mcbAcquisitionType) == QLatin1String("GIFT"))
            session_.pageHooks().call(DealHook::EstimateExciseTax);
    });
    h.addExitHandler(F::deDeliveryDate, [this](FieldModel&, FieldId) {
        session_.pageHooks().call(DealHook::EstimateExciseTax);
    });
    // A licence state the clerk chose gives the state to be titled, and a
    // box left empty its Maryland default; a box only passed through changes
    // nothing the clerk did not see.
    h.addExitHandler(F::mcb60dayOwn1License, [this](FieldModel&, FieldId id) {
        // Taken before other boxes are set; it also tells the layout below whether defaults may be
        // filled in.
        const bool chosen = m_.changedSinceEntry(id);
        // "OC" and an empty licence are not passed on as the state the vehicle is to be titled in.
        if (chosen && m_.code(id) != QLatin1String("OC") && m_.code(id) != QString())
            m_.selectCode(F::mcbStateToBeTitled, m_.code(id));
        ApplyOwnerTypeLayout(chosen);
        recheck({F::deOwn1DateOfBirth, id});
    });
    h.addExitHandler(F::mcb60dayOwn2License, [this](FieldModel&, FieldId id) {
        // The second owner's licence may bring in defaults but, unlike the first one's, does not
        // set the state to be titled.
        ApplyOwnerTypeLayout(m_.changedSinceEntry(id));
        recheck({F::edOwn2Soundex, F::deOwn2DateOfBirth, F::edOwn2FirstMiddle, F::edOwn2LastName, F::mcbOwn2City,
                 F::edOwn2Zip, F::cbOwn2County, id});
    });
}

// ---- OwnerValGroup -----------------------------------------------------------------------

void OwnerPage::setRule(FieldId id, std::function<TValStatus()> rule) {
    // Fits a rule without arguments to the validator's signature. The rules reach their box by its
    // id, so the control passed in is not needed.
    session_.hooks().setValidator(id, [rule = std::move(rule)](TValControlItem*, EntryControl*, TValStatus& s) {
        s = rule();
    });
}

TValStatus OwnerPage::birthDate(FieldId id, const QString& licence) const {
    // A licence state still empty counts as foreign here, so the birth date is required until "MD"
    // is chosen.
    const bool foreign = tempTag() && individual() && licence != QLatin1String("MD");
    if (foreign)
        return TValControlItem::BlankStatus(m_.control(id));
    const QString text = m_.storage(id).trimmed();
    // A date that is too short, or one of an owner who is not an individual, is not held against
    // the deal.
    if (text.size() < 6 || !individual())
        return vsOptional;
    const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return d.isValid() && d > today() ? vsInvalid : vsOptional;
}

TValStatus OwnerPage::documentDate(FieldId id, bool requiredBase) const {
    const QString text = m_.storage(id);
    // requiredBase matters only for an empty box; a date that was entered is always tested against
    // the limits below.
    if (text.isEmpty())
        return requiredBase ? vsInvalid : vsOptional;
    const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    const QDate bought = QDate::fromString(m_.storage(F::deAcquisitionDate), QStringLiteral("yyyyMMdd"));
    // The date must lie from the acquisition date to today, both included. Bought on the 5th with
    // today the 9th, the 5th and the 9th pass, the 4th and the 10th do not. Without a readable
    // acquisition date every entered date is invalid.
    if (!bought.isValid() || !d.isValid() || d < bought || d > today())
        return vsInvalid;
    return vsValid;
}

void OwnerPage::installValidators() {
    const auto blank = [this](FieldId id) { return TValControlItem::BlankStatus(m_.control(id)); };
    const auto requiredIf = [blank](FieldId id, bool required) { return required ? blank(id) : vsOptional; };
    const auto cp = [this] { return session_.snapshot().PlateTagCode.str() == QLatin1String("CP"); };
    // Takes the licence box, so the same test serves both owners; an empty licence is foreign as
    // well.
    const auto foreign = [this](FieldId licence) {
        return tempTag() && individual() && m_.code(licence) != QLatin1String("MD");
    };
    const auto twoOwners = [this] { return m_.code(F::mcbNumOfOwners) == QLatin1String("2"); };

    setRule(F::edOwn1FirstMiddleCompany, [=, this] {
        const bool yes = m_.text(F::mcbOwn1AddrChgNewSoundex) == QLatin1String("YES");
        // Four separate grounds: a company answering YES, an individual whose last name is filled,
        // a foreign licence on a temporary tag, and plate code CP.
        const bool required = (!individual() && yes) ||
                              (individual() && !m_.text(F::edOwn1LastNameContinuation).isEmpty()) ||
                              foreign(F::mcb60dayOwn1License) || cp();
        return requiredIf(F::edOwn1FirstMiddleCompany, required);
    });
    setRule(F::edOwn1LastNameContinuation, [=, this] {
        // The last name is required of an individual with plate code CP or with a foreign licence,
        // and is otherwise optional.
        return requiredIf(F::edOwn1LastNameContinuation,
                          (cp() && individual()) || foreign(F::mcb60dayOwn1License));
    });
    for (FieldId id : {F::edOwn1Street, F::edOwn1Zip, F::mcbOwn1City})
        setRule(id, [=, this] {
            if (foreign(F::mcb60dayOwn1License))
                return blank(id);
            // With the answer NO the address may stay blank as long as both zip and city are
            // empty. Once either is filled, all three boxes are tested for blanks.
            if (m_.text(F::mcbOwn1AddrChgNewSoundex) == QLatin1String("NO") && m_.text(F::edOwn1Zip).isEmpty() &&
                m_.text(F::mcbOwn1City).isEmpty() && !cp())
                return vsOptional;
            return blank(id);
        });
    setRule(F::deOwn1DateOfBirth, [this] { return birthDate(F::deOwn1DateOfBirth, m_.code(F::mcb60dayOwn1License)); });
    setRule(F::deOwn2DateOfBirth, [=, this] {
        return birthDate(F::deOwn2DateOfBirth,
                         m_.code(twoOwners() ? F::mcb60dayOwn2License : F::mcb60dayOwn1License));
    });
    setRule(F::edOwn2FirstMiddle, [=, this] {
        // A last name without a first name is not accepted; the foreign licence counts only when
        // there are two owners.
        return requiredIf(F::edOwn2FirstMiddle, !m_.text(F::edOwn2LastName).isEmpty() || cp() ||
                                                    (foreign(F::mcb60dayOwn2License) && twoOwners()));
    });
    setRule(F::edOwn2LastName, [=, this] {
        return requiredIf(F::edOwn2LastName,
                          (cp() && individual()) || (foreign(F::mcb60dayOwn2License) && twoOwners()));
    });
    for (FieldId id : {F::edOwn2Street, F::edOwn2Zip, F::mcbOwn2City, F::mcbOwn2JointTenants})
        setRule(id, [=, this] {
            // An individual with a Maryland licence on a temporary tag may leave these blank; in
            // every other case they are required.
            if (tempTag() && individual() && m_.code(F::mcb60dayOwn2License) == QLatin1String("MD"))
                return vsValid;
            return blank(id);
        });
    for (FieldId id : {F::edFEIN, F::edFEINL})
        setRule(id, [this, id] { return m_.text(id).size() == 9 ? vsValid : vsInvalid; });
    setRule(F::deOwnershipDocIssueDate, [=, this] {
        return m_.code(F::mcbOwnershipDocType) == QLatin1String("MCO") ? vsDisabled
                                                                       : blank(F::deOwnershipDocIssueDate);
    });
    setRule(F::mcbAcquJudiriction, [=, this] {
        return requiredIf(F::mcbAcquJudiriction, m_.code(F::mcbAcquisitionType) == QLatin1String("SAMOOS"));
    });
    setRule(F::edCSId, [=, this] { return m_.checked(F::chkOOS) ? blank(F::edCSId) : vsValid; });
    setRule(F::deCSDoB, [this] {
        const QString text = m_.storage(F::deCSDoB);
        const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        // Stricter than birthDate(): a missing or unreadable date is invalid here as well, and
        // today is the last day accepted.
        return text.size() > 5 && d.isValid() && d <= today() ? vsValid : vsInvalid;
    });
    setRule(F::dePaperworkReceivedDate, [this] {
        // The date may be missing for the two dealer types and while no type is chosen; for all
        // others it is required.
        const bool base = !in(m_.code(F::mcbAcquisitionType), {"MDDLR", "OOSDLR", ""});
        return documentDate(F::dePaperworkReceivedDate, base);
    });
    setRule(F::deDeliveryDate, [this] {
        const QString ptc = session_.snapshot().PlateTagCode.str();
        // For a plate tag code outside this list the date is not looked at. An empty code goes on
        // to the date test.
        if (!ptc.isEmpty() && !in(ptc, {"N", "W", "L", "T"}))
            return vsValid;
        // The reverse of the paperwork date: here the two dealer types are the ones that require
        // it.
        return documentDate(F::deDeliveryDate, in(m_.code(F::mcbAcquisitionType), {"MDDLR", "OOSDLR"}));
    });
    setRule(F::cbbCountry, [=, this] {
        // Looks at the licence code alone, matching the condition under which
        // mcb60dayLicenseChange() enables the box.
        return requiredIf(F::cbbCountry, m_.code(F::mcb60dayOwn1License) == QLatin1String("OC"));
    });
    setRule(F::cbCountry2, [=, this] {
        return requiredIf(F::cbCountry2, m_.code(F::mcb60dayOwn2License) == QLatin1String("OC"));
    });
    // These boxes never hold the deal back, whatever they contain.
    for (FieldId id : {F::cbOwn1County, F::cbOwn2County, F::edOwnCustNumber, F::cbxBeneficiaryInd, F::edOwn1MAddress,
                       F::edOwn1MZip, F::cbOwn1MCity, F::edOwn1MState, F::edCSMName})
        setRule(id, [] { return vsOptional; });
}
