/*
 * Turns one row of a form's field table into the key and value pairs that fill the form. Apply
 * uses the row's code as an index into a table of free functions and calls the one found there
 * with this object, through which it reaches the builder, the row's columns and the child rows.
 * Value rules return an optional text, which pairOf adds under the row's own key; the box,
 * character and group rules add their pairs themselves, the last two mostly under the child rows'
 * keys. The columns D, S and T change meaning from rule to rule: a field name, a literal, a "|"
 * list or a mere switch. The builder's hooks may be unset, so the rules test them before calling.
 */
#include "printing/dmv/KVFieldRules_p.h"

#include "core/data/TRegDataModule.h"
#include "platform/db/Query.h"
#include "printing/dmv/FieldCodes.h"
#include "printing/dmv/TRptFieldRecord.h"
#include "printing/dmv/TTreeList.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <optional>

// D, S and T are the row's data name, static value and table name. T need not name a table:
// ifLease reads it as a field to compare with S, combined as a mode word, subString as a plain
// switch. Check the rule before reading a meaning into a column.
KVFieldRules::KVFieldRules(TKVBuilder2& builder, const TRptFieldRecord& row, const TTreeList& node, TKVList& list)
    : b(builder), key(row.EFormFieldName()), T(row.TableName()), D(row.DataName()), S(row.StaticVal()),
      code(row.FieldCode()), node(node), list(list) {}

QString KVFieldRules::codeName() const { return FieldCodeName(code); }

void KVFieldRules::add(const QString& value) const { list.Add(key, value); }

// For rules that fill child rows: the pair goes under the child's form field name instead of this
// row's key.
void KVFieldRules::add(const QString& k, const QString& value) const { list.Add(k, value); }

namespace {

using C = TFieldCode;
// A value rule's result: the value of the row's one pair, or no pair at all.
using Value = std::optional<QString>;
// Not the same as an empty text: returning QString() still adds a pair with an empty value, while
// noPair adds nothing to the list. Keep the two apart when changing a rule.
constexpr std::nullopt_t noPair = std::nullopt;

// Compares whole parts without regard to case and without trimming: "p" is in "P|T", "P " is not.
// An empty list splits into one empty part, so an empty value counts as being in an empty list.
bool inParts(const QString& value, const QString& list) {
    const QStringList parts = list.split(QLatin1Char('|'));
    return std::any_of(parts.begin(), parts.end(),
                       [&](const QString& p) { return p.compare(value, Qt::CaseInsensitive) == 0; });
}

// value() gives an empty text for a missing part, so a one-name list yields no name when the
// second is asked for; callers test for that.
QString pick(const QString& names, bool second) { return names.split(QLatin1Char('|')).value(second ? 1 : 0); }

QString formatAddress(const QString& address, const QString& city, const QString& state, const QString& zip) {
    // With no part filled the result is empty rather than bare commas. A single missing part keeps
    // its separators: "1 Elm", no city, "CA", "90001" gives "1 Elm, , CA 90001".
    if (address.isEmpty() && city.isEmpty() && state.isEmpty() && zip.isEmpty())
        return {};
    return (address + QStringLiteral(", ") + city + QStringLiteral(", ") + state + QLatin1Char(' ') + zip).trimmed();
}

// Start and length from "start|length" (0 for a part that is not a number);
// the substring counts from 1 like the forms' supplier does.
QString substringBy(const QString& text, const QString& spec) {
    const QStringList parts = spec.split(QLatin1Char('|'));
    const int start = parts.value(0).trimmed().toInt();
    const int length = parts.value(1).trimmed().toInt();
    // Needed before the call to mid, which takes a length of -1 as "up to the end" and would
    // return the rest of the text.
    if (length <= 0)
        return {};
    // "3|2" on "ABCDE" becomes mid(2, 2) and gives "CD". A start below 1 is read as 1, and a start
    // past the end gives an empty text.
    return text.mid(std::max(start, 1) - 1, length);
}

// Expects a whole number of cents, so "1250" is 1250. Blank text or text that does not parse as a
// whole number counts as 0, without an error.
qint64 centsOf(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

bool individualOrLessee(const QString& owner) { return owner == QLatin1String("I") || owner == QLatin1String("L"); }

// The row's field D as a whole number for its rule; `ok` false (with an
// error) when it is not one.
int wholeNumber(const KVFieldRules& c, const QString& text, bool& ok) {
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        c.error(c.codeName() + QStringLiteral(": field ") + c.D + QStringLiteral(" is not a whole number"));
    // This is 0 after a failed parse, so callers must test `ok` and not the number.
    return n;
}

// ---- plain values -------------------------------------------------------------------

Value normal(const KVFieldRules& c) { return c.D.isEmpty() ? QString() : c.f(c.D); }

// S steps in only when the field D names is empty. A row without D gives an empty value, not S.
Value withDefault(const KVFieldRules& c) {
    if (c.D.isEmpty())
        return QString();
    const QString v = c.f(c.D);
    return v.isEmpty() ? c.S : v;
}

Value fixedText(const KVFieldRules& c) { return c.S; }
// An exempt odometer still gives a pair, with an empty value.
Value unlessOdometerExempt(const KVFieldRules& c) { return c.b.OdometerExempt() ? QString() : c.S; }
Value unlessTradeInExempt(const KVFieldRules& c) { return c.b.OdometerExempt(true) ? QString() : c.S; }

Value fuelName(const KVFieldRules& c) {
    if (c.D.isEmpty())
        return noPair;
    static const QHash<QChar, QString> fuels{
        {u'A', "ALCOHOL"}, {u'B', "HYBRID"}, {u'C', "FUEL CELL"}, {u'D', "DIESEL"}, {u'F', "FLEX FUEL"},
        {u'G', "GAS"}, {u'L', "PROPANE"}, {u'N', "CNG"}, {u'P', "PLUG-IN ELECTRIC"}, {u'T', "NATURAL GAS"}};
    const QString fuel = c.f(c.D);
    // Only the first character counts, and it must be upper case: "G" gives "GAS", while "g" or a
    // letter outside the table gives an empty value. The test for empty text guards at(0).
    return fuel.isEmpty() ? QString() : fuels.value(fuel.at(0));
}

Value money(const KVFieldRules& c) { return c.D.isEmpty() ? QString() : TKVBuilder2::MoneyText(c.f(c.D)); }
Value customerNo(const KVFieldRules& c) { return KVFieldRules::afterCustomerMark(c.f(c.D)); }

Value ifInSet(const KVFieldRules& c) {
    const QString value = c.f(c.D);
    // The != works as an exclusive or. With N() false the value is kept when it is in S; with N()
    // true it is kept when it is not. The check-box rules use the same pattern.
    return (inParts(value, c.S) != c.N()) ? value : QString();
}

// D names the field that is tested and T the field that is printed. N() plays no part here, unlike
// in ifInSet.
Value lookupIfInSet(const KVFieldRules& c) { return inParts(c.f(c.D), c.S) ? c.f(c.T) : QString(); }

Value ifBody(const KVFieldRules& c) {
    // S is matched against the vehicle's body, not against D; D only names the field to print when
    // the body fits.
    if ((inParts(c.f("VehBody"), c.S) != c.N()) && !c.D.isEmpty())
        return c.f(c.D);
    return QString();
}

Value ifTransferTag(const KVFieldRules& c) {
    const QString tag = c.f("PlateTagCode");
    // The empty test must come first, as at(0) needs a character. A tag code starting with "L" or
    // "l" gives an empty value, as does an empty code.
    if (!tag.isEmpty() && tag.at(0).toUpper() != QLatin1Char('L') && !c.D.isEmpty())
        return c.f(c.D);
    return QString();
}

// The fields D names ("A|B|..."), the later non-blank ones joined by S.
Value combined(const KVFieldRules& c) {
    // T is a mode word here, not a field: with it the fields print only for a company whose
    // Comptype is "L".
    if (c.T == QLatin1String("IfCompTitleTradeVehInfo") && c.b.CompanyField("Comptype") != QLatin1String("L"))
        return QString();
    const QStringList names = c.D.split(QLatin1Char('|'));
    // split returns at least one part, so first() is valid even when D is empty. The first field
    // is taken as it stands; only the later ones are skipped when blank. With S ", " the values
    // "x", " " and "z" give "x, z".
    QString v = c.f(names.first());
    for (int i = 1; i < names.size(); ++i) {
        const QString more = c.f(names[i]);
        if (!more.trimmed().isEmpty())
            v += c.S + more;
    }
    return v;
}

Value subString(const KVFieldRules& c) {
    // T serves only as a switch: it must be filled, but its text is not used. S holds the
    // "start|length" pair.
    const QString text = c.T.isEmpty() ? QString() : c.f(c.D);
    return text.trimmed().isEmpty() ? QString() : substringBy(text, c.S);
}

// ---- owners, lessees and liens -------------------------------------------------------

bool lesseeSide(const KVFieldRules& c) { return !c.T.isEmpty() && c.f(c.T) == c.S; }

QString ownerName(const KVFieldRules& c) {
    return TRegDataModule::JoinNamesSuffix(c.f("Own1FirstName"), c.f("Own1MiddleName"), c.f("Own1LastName"));
}

// The first lessee LeaseName names, whole.
QString lesseeName(const KVFieldRules& c) { return c.lessees().value(0); }

QString ownerFirstOrMiddle(const KVFieldRules& c, const char* first, const char* middle, const char* letter) {
    // The first and middle names are merged by FirstAndMiddle before the letter picks a part, so
    // the "F" and "M" boxes are cut from the same text and differ only in the letter passed on.
    return TKVBuilder2::NamePart(TRegDataModule::FirstAndMiddle(c.f(first), c.f(middle)).first, letter);
}

Value fullName(const KVFieldRules& c) { return ownerName(c); }

Value fullName2(const KVFieldRules& c) {
    return c.ownerType() == QLatin1String("I")
               ? TRegDataModule::JoinNamesLastFirst(c.f("Own1LastName"), c.f("Own1FirstName"), c.f("Own1MiddleName"))
               : c.f("Own1LastName");
}

Value fullName3(const KVFieldRules& c) {
    return lesseeSide(c)
               ? lesseeName(c)
               : TRegDataModule::JoinNamesSuffix(c.f("Own2FirstName"), c.f("Own2MiddleName"), c.f("Own2LastName"));
}

// The second owner, last name first; on the lessee side the second lessee
// whole, as the Lessee page keeps it (the record's Lease2 columns name no
// lessee: earlier versions kept a temporary tag's own values there).
Value fullName4(const KVFieldRules& c) {
    const bool lessee = lesseeSide(c);
    // The count is compared as text, and which count is read depends on the side: LeaseNames for
    // lessees, OwnNames for owners. Anything but "2" gives an empty value before a name is read.
    if (c.f(lessee ? "LeaseNames" : "OwnNames") != QLatin1String("2"))
        return QString();
    return lessee ? c.lessees().value(1)
                  : TRegDataModule::JoinNamesLastFirst(c.f("Own2LastName"), c.f("Own2FirstName"),
                                                       c.f("Own2MiddleName"));
}

// The counterpart of fullNameLessee: for the same filled D and S exactly one of the two rules
// reads a name and the other gives an empty value. With D empty both are empty.
Value fullName5(const KVFieldRules& c) { return !c.D.isEmpty() && c.S != c.f(c.D) ? ownerName(c) : QString(); }
Value fullNameLessee(const KVFieldRules& c) { return !c.D.isEmpty() && c.f(c.D) == c.S ? lesseeName(c) : QString(); }

Value ifLease(const KVFieldRules& c) {
    // D lists two field names, the owner's and then the lessee's. With "OwnCity|LeaseCity" the
    // second is read when field T equals S, otherwise the first.
    const QString part = pick(c.D, c.f(c.T) == c.S);
    return part.isEmpty() ? QString() : c.f(part);
}

// With N() true the text appears when there is no lien instead of when there is one.
Value ifLiens(const KVFieldRules& c) { return ((c.lienCount() > 0) != c.N()) ? c.S : QString(); }

// Part S (F, M or L) of the owner's name by the owner type in field T.
Value ownerNamePart(const KVFieldRules& c) {
    const QString owner = c.f(c.T);
    const QString part = c.S.trimmed().toUpper();
    if (part == QLatin1String("F")) {
        // For types C and L the name stands undivided in Own1LastName, so the whole of it goes
        // into the first-name box. Parts M and L fall through to an empty value for these types,
        // which keeps the name from printing twice.
        if (owner == QLatin1String("C") || owner == QLatin1String("L"))
            return c.f("Own1LastName");
        if (owner == QLatin1String("I"))
            return ownerFirstOrMiddle(c, "Own1FirstName", "Own1MiddleName", "F");
    } else if (part == QLatin1String("M") && owner == QLatin1String("I")) {
        return ownerFirstOrMiddle(c, "Own1FirstName", "Own1MiddleName", "M");
    } else if (part == QLatin1String("L") && owner == QLatin1String("I")) {
        return c.f("Own1LastName");
    }
    return QString();
}

// Part S of the co-owner's name, or of the lessee's for a lease.
Value coOwnerNamePart(const KVFieldRules& c) {
    const QString owner = c.f(c.T);
    const QString part = c.S.trimmed().toUpper();
    const bool lease = owner == QLatin1String("L");
    const bool individual = owner == QLatin1String("I");
    if (part == QLatin1String("F")) {
        if (lease) {
            const QString kind = c.f("LeaseNameType");
            if (kind == QLatin1String("C"))
                return lesseeName(c);
            if (kind == QLatin1String("I"))
                return TKVBuilder2::NamePart(lesseeName(c), "F");
        } else if (individual) {
            return ownerFirstOrMiddle(c, "Own2FirstName", "Own2MiddleName", "F");
        }
    } else if (part == QLatin1String("M")) {
        if (lease && c.f("LeaseNameType") == QLatin1String("I"))
            return TKVBuilder2::NamePart(lesseeName(c), "M");
        if (individual)
            return ownerFirstOrMiddle(c, "Own2FirstName", "Own2MiddleName", "M");
    } else if (part == QLatin1String("L")) {
        if (individual)
            return c.f("Own2LastName");
        if (lease && c.f("LeaseNameType") == QLatin1String("I"))
            return TKVBuilder2::NamePart(lesseeName(c), "L");
    }
    return QString();
}

Value coOwnerSoundex(const KVFieldRules& c) {
    const QString owner = c.ownerType();
    // The owner type chooses the source: OwnSupp2 for I, Lease1Id for L, nothing for other types.
    // S then cuts a piece out of it, so "1|4" takes the first four characters.
    const QString text = owner == QLatin1String("I")   ? c.f("OwnSupp2")
                         : owner == QLatin1String("L") ? c.f("Lease1Id")
                                                       : QString();
    return text.trimmed().isEmpty() ? QString() : substringBy(text, c.S);
}

// ---- decrypted values ----------------------------------------------------------------

// D, or for a row with T its first or second name by whether T's field is S.
QString decryptName(const KVFieldRules& c) { return c.T.isEmpty() ? c.D : pick(c.D, c.f(c.T) == c.S); }

Value decrypted(const KVFieldRules& c) {
    const QString d = decryptName(c);
    // DecryptField is given the field's name, not its text, so an empty name has to be caught
    // here.
    return d.isEmpty() ? QString() : c.b.DecryptField(d);
}

Value decryptedDate(const KVFieldRules& c) {
    const QString d = decryptName(c);
    const QString owner = c.ownerType();
    if (!d.isEmpty() && individualOrLessee(owner))
        return KVFieldRules::showDate(c.readYmd(c.b.DecryptField(d), d));
    return QString();
}

Value decryptedLicenceAndBirth(const KVFieldRules& c) {
    const QString id = c.b.DecryptField("Own1ID");
    // The parts are joined by single spaces and not trimmed, so a blank part leaves its space in
    // place. The date is read only when Own1ID decrypts to something.
    return c.b.DecryptField("OwnSupp1") + ' ' + c.f("OwnChg1") + ' ' +
           (id.isEmpty() ? QString() : KVFieldRules::showDate(c.readYmd(id, "Own1ID")));
}

// ---- the company and the selling dealer -------------------------------------------------

// A company field by letter S (name, contact, licence, tax number, address,
// city, state, zip): the selling dealer's when the deal names one.
QString companyByLetter(const KVFieldRules& c) {
    const QString& letter = c.S;
    // The length test is needed because contains() would also accept an empty text or a run such
    // as "NK". Letters are matched in upper case only.
    if (letter.size() != 1 || !QStringLiteral("NKLTACSZ").contains(letter))
        return QString();
    // The licence is answered from the company even when the deal names a dealer: this returns
    // before QELL1 is read, and the dealer's table has no entry for L.
    if (letter == QLatin1String("L"))
        return c.b.CompanyField("DMVLicense");
    const QString dealer = c.f("QELL1");
    if (!dealer.isEmpty()) {
        static const QHash<QString, QString> dealerFields{{"N", "DealerName"}, {"K", "Contact"}, {"T", "SalesTaxNo"},
                                                          {"A", "Address"},    {"C", "City"},    {"S", "State"},
                                                          {"Z", "Zip"}};
        return c.b.DealerField(dealer, dealerFields.value(letter));
    }
    // The same letters as for the dealer, but two columns differ: Name1 for DealerName and
    // Address1 for Address. A letter added to one table needs its entry in the other.
    static const QHash<QString, QString> companyFields{{"N", "Name1"},   {"K", "Contact"}, {"T", "SalesTaxNo"},
                                                       {"A", "Address1"}, {"C", "City"},    {"S", "State"},
                                                       {"Z", "Zip"}};
    return c.b.CompanyField(companyFields.value(letter));
}

// A filled D is read straight from the company, whatever dealer the deal names. Only the letter in
// S can lead to the dealer's record.
Value companyField(const KVFieldRules& c) { return !c.D.isEmpty() ? c.b.CompanyField(c.D) : companyByLetter(c); }
Value mainField(const KVFieldRules& c) { return c.D.isEmpty() ? QString() : c.b.CompanyField(c.D); }

Value companyIfInSet(const KVFieldRules& c) {
    // Both D and T are company columns here, where lookupIfInSet reads deal fields: D is tested
    // against S and T is printed.
    return (inParts(c.b.CompanyField(c.D), c.S) != c.N()) ? c.b.CompanyField(c.T) : QString();
}

Value companyTitleTradeInfo(const KVFieldRules& c) { return c.ifCompTitleTradeVehInfo(c.D); }

Value companyAddress(const KVFieldRules& c) {
    // The dealer is preferred on the same condition as in companyByLetter, so a form that mixes
    // this rule with single letters shows one party's address throughout.
    const QString dealer = c.f("QELL1");
    TKVBuilder2& b = c.b;
    return !dealer.isEmpty() ? formatAddress(b.DealerField(dealer, "Address"), b.DealerField(dealer, "City"),
                                             b.DealerField(dealer, "State"), b.DealerField(dealer, "Zip"))
                             : formatAddress(b.CompanyField("Address1"), b.CompanyField("City"),
                                             b.CompanyField("State"), b.CompanyField("Zip"));
}

// ---- addresses -------------------------------------------------------------------------

Value fullAddress(const KVFieldRules& c) {
    return lesseeSide(c) ? formatAddress(c.f("LeaseAddress"), c.f("LeaseCity"), c.f("LeaseState"), c.f("LeaseZip"))
                         : formatAddress(c.f("OwnAddress1"), c.f("OwnCity"), c.f("OwnState"), c.f("OwnZip"));
}

Value dwellingAddress(const KVFieldRules& c) {
    return (c.f("OwnDwellAddr1") + ", " + c.f("OwnDwellCity") + ", " + c.f("OwnDwellState") + " " +
            c.f("OwnDwellZip"))
        .trimmed();
}

Value lesseeAddress(const KVFieldRules& c) {
    return (c.f("LeaseAddress") + ' ' + c.f("LeaseCity") + ' ' + c.f("LeaseState") + ' ' + c.f("LeaseZip")).trimmed();
}

Value trailerSitus(const KVFieldRules& c) {
    // The state is tied to the street address: "5 Oak St" and "Fresno" give "5 Oak St Fresno CA",
    // while without the address only "Fresno" is left after trimming.
    const QString address = c.f("VehSitusAddr1");
    return (address + ' ' + c.f("VehSitusCity") + ' ' + (address.isEmpty() ? QString() : QStringLiteral("CA")))
        .trimmed();
}

Value stateName(const KVFieldRules& c) { return c.b.StateDescription(); }

Value county(const KVFieldRules& c) {
    if (c.D.isEmpty())
        return noPair;
    const QString text = c.f(c.D).trimmed();
    if (text.isEmpty())
        return QString();
    bool ok = false;
    const int n = wholeNumber(c, text, ok);
    if (!ok)
        return QString();
    // The hook, when set, turns the number into the text to print. Without it the number prints in
    // plain form, so "07" becomes "7".
    return c.b.OnHelpCounty ? c.b.OnHelpCounty(n) : QString::number(n);
}

Value markedName(const KVFieldRules& c) { return c.D.isEmpty() ? Value() : c.b.ParseMarked(c.D); }

Value markedState(const KVFieldRules& c) {
    if (c.D.isEmpty())
        return noPair;
    // S is the state to print; the marked text in D only decides whether it appears. Nothing found
    // gives an empty value, where markedZip gives no pair.
    return c.b.ParseMarked(c.D).isEmpty() ? QString() : c.S;
}

Value markedZip(const KVFieldRules& c) {
    const QString zip = c.D.isEmpty() ? QString() : c.b.ParseMarked(c.D);
    // Cuts a longer code to its first five characters: "90210-1234" prints as "90210".
    return zip.isEmpty() ? Value() : zip.left(5);
}

// ---- the vehicle and the trade-in --------------------------------------------------------

Value vehicleBody(const KVFieldRules& c) { return c.b.BodyDescription(c.f(c.D)); }
Value vehicleMake(const KVFieldRules& c) { return c.b.MakeName(c.f(c.D)); }

Value vehicleClass(const KVFieldRules& c) {
    const QString type = c.b.BodyVehType(c.f(c.D));
    // Without the hook the vehicle type itself is the value.
    return c.b.OnBodyClass ? c.b.OnBodyClass(type) : type;
}

Value yearMake(const KVFieldRules& c) {
    // S is a second field name in this rule, not a literal. With fields holding "2019" and "FORD"
    // the result is "2019/FORD".
    if (c.D.isEmpty() || c.S.isEmpty())
        return noPair;
    return c.f(c.D) + '/' + c.f(c.S);
}

// The weight in field D; none for a trailer.
Value weight(const KVFieldRules& c) {
    if (c.b.BodyVehType(c.f("VehBody")) == QLatin1String("L"))
        return QString();
    const QString text = c.D.isEmpty() ? QString() : c.f(c.D);
    // A missing weight gives no pair, whereas a trailer, a text that is not a number and a number
    // below 1 all give an empty value. Printing the parsed number drops leading zeros: "0450"
    // becomes "450".
    if (text.isEmpty())
        return noPair;
    bool ok = false;
    const int n = wholeNumber(c, text, ok);
    return ok && n >= 1 ? QString::number(n) : QString();
}

Value tradeInMake(const KVFieldRules& c) {
    // T only switches the rule on; D names the field with the trade-in's VIN, from which tradeMake
    // finds the make. An empty VIN is not looked up.
    const QString vin = c.T.isEmpty() ? QString() : c.f(c.D);
    return vin.isEmpty() ? QString() : c.tradeMake(vin);
}

Value tradeInYear(const KVFieldRules& c) { return c.tradeYear(); }

// ---- dates --------------------------------------------------------------------------------

Value dateStd(const KVFieldRules& c) { return c.D.isEmpty() ? Value() : c.dateOfField(c.D); }

Value dateOfBirth(const KVFieldRules& c) {
    if (c.D.isEmpty())
        return noPair;
    return individualOrLessee(c.ownerType()) ? c.dateOfField(c.D) : QString();
}

// The date named by D, or the delivery date when D is empty.
Value dateSold(const KVFieldRules& c) {
    if (c.D.isEmpty())
        return c.dateOfField("NotaryDate");
    const QString sold = c.f(c.D);
    if (sold.isEmpty())
        return noPair;
    return KVFieldRules::showDate(c.readYmd(sold, c.D));
}

Value today(const KVFieldRules& c) {
    // D is only a condition: its field must be filled for today's date to print, but its content
    // is not used. Without D the date prints unconditionally.
    if (!c.D.isEmpty() && c.f(c.D).isEmpty())
        return noPair;
    return KVFieldRules::showDate(c.b.Today());
}

Value todayPart(const KVFieldRules& c) {
    const Value date = today(c);
    // Cuts the part out of the text that today() has formatted, so DatePart has to understand the
    // form showDate writes. A missing pair is passed on as it is.
    return date ? TKVBuilder2::DatePart(*date, c.S, c.N()) : date;
}

Value dateOfBirthPart(const KVFieldRules& c) { return TKVBuilder2::DatePart(c.dateOfField(c.D), c.S, false); }

Value monthAndYear(const KVFieldRules& c) {
    const QDate d = c.D.isEmpty() ? QDate() : c.readYmd(c.f(c.D), c.D);
    // Capital MM is the month; lower-case mm would be minutes in Qt. A date in March 2021 prints
    // as "03/2021", and an invalid or blank one gives no pair.
    return d.isValid() ? d.toString(QStringLiteral("MM/yyyy")) : Value();
}

// ---- fees and taxes ------------------------------------------------------------------------

qint64 tradeAllowance(const KVFieldRules& c) {
    // The two amounts are alternatives and are not added: 500000 and 650000 cents give 650000. A
    // blank one counts as 0 and so leaves the other in force.
    return std::max(centsOf(c.f("TradeAmount")), centsOf(c.f("TradeModel")));
}

Value taxablePrice(const KVFieldRules& c) {
    // The sum is done in whole cents, so nothing is rounded: 2000000 less an allowance of 650000
    // passes 1350000 on to AmountText.
    const qint64 cost = centsOf(c.f("Cost"));
    return TKVBuilder2::AmountText(cost - tradeAllowance(c));
}

Value maxTradeAmount(const KVFieldRules& c) { return TKVBuilder2::AmountText(tradeAllowance(c)); }

// An amount as the fee line prints it; none for zero.
Value unlessZero(const QString& amount) { return amount.trimmed() != QLatin1String("0.00") ? amount : Value(); }

Value grossTax(const KVFieldRules& c) { return unlessZero(CentsToText(std::int32_t(centsOf(c.f("LocalTax"))))); }
// A zero fee gives no pair, unlike taxablePrice and maxTradeAmount, which give one for every
// amount.
Value collectableFee(const KVFieldRules& c) { return unlessZero(CentsToText(c.fees().Amount2)); }
Value netTaxCollected(const KVFieldRules& c) { return unlessZero(CentsToText(c.fees().Amount3)); }

// ---- check boxes ----------------------------------------------------------------------------

const QString kOn = QStringLiteral("On");
const QString kOff = QStringLiteral("Off");

QString onOff(bool on) { return on ? kOn : kOff; }

void ifResident(const KVFieldRules& c) {
    // S names a field here, and it is decrypted only when field D is "I". N() turns the whole
    // condition round, so with it the box is on for any owner who fails either test.
    c.add(onOff((c.f(c.D) == QLatin1String("I") && !c.b.DecryptField(c.S).isEmpty()) != c.N()));
}

void parseAnd(const KVFieldRules& c) {
    if (!c.D.isEmpty()) {
        // Called for what it leaves in the builder: the returned text is dropped and SlashSeen
        // then answers for this field. Another ParseMarked call between the two lines would change
        // the answer.
        c.b.ParseMarked(c.D);
        c.add(onOff(c.b.SlashSeen()));
    }
}

void parseOr(const KVFieldRules& c) {
    if (!c.D.isEmpty()) {
        // As in parseAnd, the parse must come directly before OrSeen, which reports on the field
        // parsed last.
        c.b.ParseMarked(c.D);
        c.add(onOff(c.b.OrSeen()));
    }
}

void checkBox(const KVFieldRules& c) {
    if (c.T == QLatin1String("IfCompTitleTradeVehInfo") && c.b.CompanyField("Comptype") != QLatin1String("L")) {
        // For other company types the box gets an empty value, neither On nor Off.
        c.add(QString());
    } else if (c.D.isEmpty()) {
        // no pair
    } else if (c.T == QLatin1String("BayPlateSeries") || c.T == QLatin1String("AgriPlateSeries")) {
        // The two plate words in T are turned into their field codes, which tell plateSeries what
        // to look up. N() does not invert the test on this path.
        const int series = int(c.T == QLatin1String("BayPlateSeries") ? C::BayPlateSeries : C::AgriPlateSeries);
        c.add(onOff(inParts(c.plateSeries(series, c.D), c.S)));
    } else {
        c.add(onOff(inParts(c.f(c.D), c.S) != c.N()));
    }
}

void checkIfTwo(const KVFieldRules& c) {
    // The count field depends on the owner type, as a lease counts its lessees. Without exactly
    // "2" the box is off whatever N() says; only with two names are D and S looked at.
    const QString count = c.f(c.ownerType() == QLatin1String("L") ? "LeaseNames" : "OwnNames");
    if (count != QLatin1String("2"))
        c.add(kOff);
    else if (c.D.isEmpty())
        c.add(QString());
    else
        c.add(onOff(inParts(c.f(c.D), c.S) != c.N()));
}

void checkIfLiens(const KVFieldRules& c) { c.add(onOff((c.lienCount() > 0) != c.N())); }
void checkIfSet(const KVFieldRules& c) { c.add(onOff(c.b.DealFieldBool(c.D) != c.N())); }
void checkPassenger(const KVFieldRules& c) {
    c.add(onOff((c.b.BodyVehType(c.f("VehBody")) == QLatin1String("P")) != c.N()));
}
// The test is whether TradeBody is filled. The ! binds before the !=, so N() inverts the finished
// test: on for a filled field normally, on for an empty one with N() true.
void checkIfExempt(const KVFieldRules& c) { c.add(onOff(!c.f("TradeBody").isEmpty() != c.N())); }

void checkIfDcTempTag(const KVFieldRules& c) {
    // A field T other than "DC" gives no pair at all rather than Off. S is matched without N().
    if (!c.T.isEmpty() && !c.D.isEmpty() && c.f(c.T) == QLatin1String("DC"))
        c.add(onOff(inParts(c.f(c.D), c.S)));
}

// ---- character boxes: one sub-row a character or a part ---------------------------------------

const TRptFieldRecord& subRow(const TTreeList& node, int i) {
    // The cast is unchecked: each child node must carry a TRptFieldRecord, and i must be below
    // node.Count(). The callers here test the count first.
    return *static_cast<const TRptFieldRecord*>(node.Child(i)->Data());
}

// Sub-row i gets character i + 1 of `text`; sub-rows beyond its end get nothing.
void spreadCharacters(const KVFieldRules& c, const QString& text) {
    // Stops at the shorter of the two: "ABC" over five sub-rows gives three pairs, and over two
    // sub-rows only "A" and "B" are placed.
    for (int i = 0; i < c.node.Count() && i < text.size(); ++i)
        c.add(subRow(c.node, i).EFormFieldName(), QString(text.at(i)));
}

// Month, day and four-digit year into sub-rows 0 to 2; later sub-rows empty.
void spreadDate(const KVFieldRules& c, const QDate& d, bool blank) {
    // An invalid date adds no pairs, whereas a valid one with `blank` set adds an empty value for
    // every sub-row.
    if (!d.isValid())
        return;
    // March 9, 2024 gives "03", "09" and "2024"; the month and day keep their leading zero.
    for (int i = 0; i < c.node.Count(); ++i) {
        QString v;
        if (!blank && i == 0)
            v = d.toString(QStringLiteral("MM"));
        else if (!blank && i == 1)
            v = d.toString(QStringLiteral("dd"));
        else if (!blank && i == 2)
            v = QString::number(d.year());
        c.add(subRow(c.node, i).EFormFieldName(), v);
    }
}

void characters(const KVFieldRules& c) { spreadCharacters(c, c.D.isEmpty() ? QString() : c.f(c.D)); }

void licenceCharacters(const KVFieldRules& c) {
    QString text;
    // The hook gets the deal and the field's name, not its text, so it reads the field itself.
    // Without the hook or without a deal the stored text is spread as it is.
    if (!c.D.isEmpty())
        text = c.b.OnDecodeDL && c.deal() ? c.b.OnDecodeDL(*c.deal(), c.D) : c.f(c.D);
    spreadCharacters(c, text);
}

// Six odometer digits, zero-padded; blanks when exempt or empty.
void odometerCharacters(const KVFieldRules& c) {
    QString text = c.D.isEmpty() ? c.S : c.f(c.D);
    // Six spaces and not an empty text, so that the first six sub-rows still get a pair each.
    // Otherwise a short reading is padded on the left: "4521" becomes "004521".
    if (c.b.OdometerExempt() || text.isEmpty())
        text = QString(6, QLatin1Char(' '));
    else if (text.size() < 6)
        text = QString(6 - text.size(), QLatin1Char('0')) + text;
    spreadCharacters(c, text);
}

// A "mmddyy" text (two-digit year as TwoDigitYear reads it); invalid (with
// an error) for anything else that is not blank.
QDate shortOdometerDate(const KVFieldRules& c) {
    const QString t = c.f(c.D).trimmed();
    if (t.isEmpty())
        return QDate();
    QDate d;
    // "030924" splits into month 03, day 09 and year text "24", which TwoDigitYear completes. Any
    // other length leaves the year empty and the date invalid, and so ends in the error below.
    const QString year = t.size() == 6 ? TKVBuilder2::TwoDigitYear(t.mid(4, 2)) : QString();
    if (!year.isEmpty())
        d = QDate(year.toInt(), t.left(2).toInt(), t.mid(2, 2).toInt());
    // A valid date is not proof enough, because toInt accepts a sign: "+10924" would pass as
    // January 9. Hence the test that every character is a digit.
    if (!d.isValid() || !std::all_of(t.begin(), t.end(), [](QChar ch) { return ch.isDigit(); })) {
        c.error(c.codeName() + QStringLiteral(": field ") + c.D + QStringLiteral(" is not a date"));
        return QDate();
    }
    return d;
}

// The odometer date, blank when the odometer is exempt; a field of another
// table ("A.B") holds it as yyyymmdd.
void odometerDate(const KVFieldRules& c) {
    if (c.D.isEmpty())
        return;
    const QDate d = c.D.contains(QLatin1Char('.')) ? c.readYmd(c.f(c.D), c.D) : shortOdometerDate(c);
    // The exemption is asked about only for a valid date. An exempt odometer then gives empty
    // values, while a missing date gives no pairs, exempt or not.
    spreadDate(c, d, d.isValid() && c.b.OdometerExempt());
}

void dateParts(const KVFieldRules& c) {
    if (!c.D.isEmpty())
        spreadDate(c, c.readYmd(c.f(c.D), c.D), false);
}

// Area code from S into sub-row 0, the number into sub-row 1, when field D
// is filled.
void phoneParts(const KVFieldRules& c) {
    // S carries the ten digits of the number and D only decides whether they print. "9165550123"
    // becomes "916" and "555-0123"; with a single sub-row only the area code is added.
    if (!c.D.isEmpty() && !c.b.ParseMarked(c.D).isEmpty() && !c.S.isEmpty() && c.node.Count() > 0) {
        c.add(subRow(c.node, 0).EFormFieldName(), c.S.left(3));
        if (c.node.Count() > 1)
            c.add(subRow(c.node, 1).EFormFieldName(), c.S.mid(3, 3) + QLatin1Char('-') + c.S.mid(6, 4));
    }
}

// ---- groups of boxes --------------------------------------------------------------------------

void checkGroup(const KVFieldRules& c) {
    // Unconditional: neither D nor the sub-rows' static values are looked at.
    for (int i = 0; i < c.node.Count(); ++i)
        c.add(subRow(c.node, i).EFormFieldName(), kOn);
}

// Sub-row 0 on when field D is S, sub-row 1 on otherwise.
void switchGroup(const KVFieldRules& c) {
    if (c.D.isEmpty() || c.node.Count() < 2)
        return;
    const QString value = c.f(c.D);
    // The comparison is exact, with no "|" list and no ignoring of case. An empty field does not
    // match even an empty S, so sub-row 1 is then the one that is on.
    const bool on = !value.isEmpty() && value == c.S;
    c.add(subRow(c.node, 0).EFormFieldName(), onOff(on));
    c.add(subRow(c.node, 1).EFormFieldName(), onOff(!on));
}

// Sub-row 0 on for a corporation (company field D is "C"), sub-row 1 otherwise.
void companyType(const KVFieldRules& c) {
    if (c.D.isEmpty() || c.node.Count() < 1)
        return;
    const QString value = c.b.CompanyField(c.D);
    // An unknown company type leaves both boxes without a pair, where switchGroup would turn the
    // second one on.
    if (value.isEmpty())
        return;
    const bool on = value == QLatin1String("C");
    c.add(subRow(c.node, 0).EFormFieldName(), onOff(on));
    // One sub-row is enough here: a form with just the corporation box gets that box alone.
    if (c.node.Count() > 1)
        c.add(subRow(c.node, 1).EFormFieldName(), onOff(!on));
}

// The sub-row whose static value is the acquisition code is on.
void acquired(const KVFieldRules& c) {
    const QString value = c.b.OnAcquired && c.deal() ? c.b.OnAcquired(*c.deal(), c.D) : QString();
    // Without this flag an empty code would equal the static value of a sub-row that has none and
    // turn it on. With no code, no hook or no deal every box is Off.
    const bool active = !value.isEmpty();
    for (int i = 0; i < c.node.Count(); ++i) {
        const TRptFieldRecord& sub = subRow(c.node, i);
        c.add(sub.EFormFieldName(), onOff(active && value == sub.StaticVal()));
    }
}

// The caption of every sub-row whose own check holds, under the row's key.
void radioGroup(const KVFieldRules& c) {
    // Decides for the whole group: field D must be filled or, without D, S must be. Otherwise no
    // caption is added.
    const bool active = c.D.isEmpty() ? !c.S.isEmpty() : !c.f(c.D).isEmpty();
    for (int i = 0; i < c.node.Count(); ++i) {
        const TRptFieldRecord& sub = subRow(c.node, i);
        QString w;
        const C subCode = C(sub.FieldCode());
        // The sub-row's own code decides where its value comes from. Three codes are handled
        // specially; with any other code the value is simply the field the sub-row names, or empty
        // without a name.
        if (subCode == C::IfCompTitleTradeVehInfo)
            w = c.ifCompTitleTradeVehInfo(sub.DataName());
        else if (subCode == C::BayPlateSeries || subCode == C::AgriPlateSeries)
            w = c.plateSeries(int(subCode), sub.DataName());
        else if (!sub.DataName().isEmpty())
            w = c.f(sub.DataName());
        // A sub-row's value is tested against its own static value, and "N" in its table name
        // inverts the test. A blank value does not count even when inverted. With value "T" and
        // static value "P|T" the caption is added. The loop does not stop at a match, so
        // overlapping sub-rows add several pairs under one key.
        if (active && !w.trimmed().isEmpty() && inParts(w, sub.StaticVal()) != (sub.TableName() == QLatin1String("N")))
            c.add(sub.Caption());
    }
}

// ---- the table ------------------------------------------------------------------------------

using Rule = void (*)(const KVFieldRules&);

// A value rule as a table rule: its one pair, when it gives one.
template <Value (*value)(const KVFieldRules&)>
void pairOf(const KVFieldRules& c) {
    // Tests whether a value is present, not whether it is empty, so an empty text still becomes a
    // pair. Taking the rule as a template argument makes each instance a plain function that fits
    // the Rule pointer.
    if (const Value v = value(c))
        c.add(*v);
}

// SalesTax, CombOwnCoOwn, BayPlateSeries and AgriPlateSeries have no rule of
// their own: they give no pair (the plate series serve check boxes and radio
// groups as the sub-row's code).
const std::array<Rule, FieldCodeCount>& rules() {
    // Built once, at the first call, and only read afterwards.
    static const std::array<Rule, FieldCodeCount> table = [] {
        // The braces set every entry to null, which is how Apply recognises a code without a rule.
        std::array<Rule, FieldCodeCount> t{};
        // Entries are placed by code, so their order here is free. A code listed twice would keep
        // the later rule. A new value rule must be wrapped in pairOf, while a rule that adds its
        // own pairs goes in bare.
        const std::initializer_list<std::pair<C, Rule>> byCode = {
            // plain values
            {C::Normal, pairOf<normal>},
            {C::Default, pairOf<withDefault>},
            {C::Static, pairOf<fixedText>},
            {C::SttNotXmpt, pairOf<unlessOdometerExempt>},
            {C::SttNotXmpt2, pairOf<unlessTradeInExempt>},
            {C::FuelName, pairOf<fuelName>},
            {C::Money, pairOf<money>},
            {C::CustomerNo, pairOf<customerNo>},
            {C::IfInSet, pairOf<ifInSet>},
            {C::LookupIfInset, pairOf<lookupIfInSet>},
            {C::IfBody, pairOf<ifBody>},
            {C::CheckIFTransTag, pairOf<ifTransferTag>},
            {C::Combineflds, pairOf<combined>},
            {C::SubString, pairOf<subString>},
            // owners, lessees and liens
            {C::FullName, pairOf<fullName>},
            {C::FullName2, pairOf<fullName2>},
            {C::FullName3, pairOf<fullName3>},
            {C::FullName4, pairOf<fullName4>},
            {C::FullName5, pairOf<fullName5>},
            {C::FullNameLessee, pairOf<fullNameLessee>},
            {C::IfLease, pairOf<ifLease>},
            {C::IfLiens, pairOf<ifLiens>},
            {C::ParseOwnNameFld, pairOf<ownerNamePart>},
            {C::ParseCoOwnNameFld, pairOf<coOwnerNamePart>},
            {C::ParseCoownerSoundex, pairOf<coOwnerSoundex>},
            // decrypted values
            {C::Decrypt, pairOf<decrypted>},
            {C::DecryptDate, pairOf<decryptedDate>},
            {C::DecryptDLGDOB, pairOf<decryptedLicenceAndBirth>},
            // the company and the selling dealer
            {C::CompanyFld, pairOf<companyField>},
            {C::MainFld, pairOf<mainField>},
            {C::CompIfInSet, pairOf<companyIfInSet>},
            {C::IfCompTitleTradeVehInfo, pairOf<companyTitleTradeInfo>},
            {C::CompAddr, pairOf<companyAddress>},
            // addresses
            {C::FullAddr, pairOf<fullAddress>},
            {C::DwellAddr, pairOf<dwellingAddress>},
            {C::Lessee, pairOf<lesseeAddress>},
            {C::Trailer, pairOf<trailerSitus>},
            {C::StateName, pairOf<stateName>},
            {C::County, pairOf<county>},
            {C::ParseName, pairOf<markedName>},
            {C::ParseState, pairOf<markedState>},
            {C::ParseZip, pairOf<markedZip>},
            // the vehicle and the trade-in
            {C::VehBody, pairOf<vehicleBody>},
            {C::VehMake, pairOf<vehicleMake>},
            {C::VehClass, pairOf<vehicleClass>},
            {C::YearMake, pairOf<yearMake>},
            {C::WeightStd, pairOf<weight>},
            {C::TradeVehMake, pairOf<tradeInMake>},
            {C::TradeVehYear, pairOf<tradeInYear>},
            // dates
            {C::DateStd, pairOf<dateStd>},
            {C::DateDOB, pairOf<dateOfBirth>},
            {C::DateSold, pairOf<dateSold>},
            {C::CurrentDate, pairOf<today>},
            {C::CurrDTEParse, pairOf<todayPart>},
            {C::ParseDOBFld, pairOf<dateOfBirthPart>},
            {C::ParseShortDate, pairOf<monthAndYear>},
            // fees and taxes
            {C::CompTaxablePrice, pairOf<taxablePrice>},
            {C::MaxTradeAmount, pairOf<maxTradeAmount>},
            {C::CompGrossTax, pairOf<grossTax>},
            {C::CompCollectablefee, pairOf<collectableFee>},
            {C::CompNetTaxColl, pairOf<netTaxCollected>},
            // check boxes
            {C::IfResident, ifResident},
            {C::ParseAnd, parseAnd},
            {C::ParseOr, parseOr},
            {C::CheckBox, checkBox},
            {C::CheckIf2, checkIfTwo},
            {C::CheckIfLiens, checkIfLiens},
            {C::CheckIfSet, checkIfSet},
            {C::CheckPasngr, checkPassenger},
            {C::CheckIfExempt, checkIfExempt},
            {C::CheckIFDCTempTag, checkIfDcTempTag},
            // character boxes
            {C::ParseVIN, characters},
            {C::ParseRS, characters},
            {C::ParseDL, licenceCharacters},
            {C::ParseODO, odometerCharacters},
            {C::ParseOdoDate, odometerDate},
            {C::ParseDate, dateParts},
            {C::ParsePhone, phoneParts},
            // groups of boxes
            {C::CheckGrp, checkGroup},
            {C::SwitchGrp, switchGroup},
            {C::CompType, companyType},
            {C::Acquired, acquired},
            {C::RadioGrp, radioGroup},
        };
        // The index is not checked, so each code listed above must lie below FieldCodeCount.
        for (const auto& [code, rule] : byCode)
            t[std::size_t(code)] = rule;
        return t;
    }();
    return table;
}

} // namespace

void KVFieldRules::Apply() {
    // The code comes from the row's data and operator[] does no bounds check; a negative code
    // would turn into a huge index. Such a row adds nothing and raises no error.
    if (code < 0 || code >= FieldCodeCount)
        return;
    if (const Rule rule = rules()[std::size_t(code)])
        rule(*this);
}
