/*
 * Carries one inquiry answer into the deal row of Regt and its row in Regt2. Transfer copies the
 * answer into memory, may ask the host for a better body code and vehicle class, then finds or
 * makes the deal inside a transaction and lets the apply functions chosen by the option letter
 * fill it. They run in a fixed order (vehicle, owner, then the part special to the letter), and a
 * later one overwrites fields an earlier one has set. The text rules that cut names, city lines,
 * weights and fees keep no state and can be called on their own.
 */
#include "host/workflow/inquiry/TInqTransfer.h"

#include "core/data/DealColumns.h"
#include "core/forms/controls/DateMaskLogic.h"
#include "core/data/TCompany.h"
#include "core/config/TGlobal.h"
#include "core/config/TQELApplication.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TRegRecord.h"
#include "host/exchange/DataSetRow.h"
#include "host/exchange/HostSession.h"
#include "host/workflow/inquiry/TInqHost.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"

#include <QDate>

namespace {

constexpr int kLineLength = 60;
constexpr int kNameHeadLength = 45;
constexpr int kMaxNameWords = 5;
constexpr int kFirstNameLength = 20;
constexpr int kMiddleNameLength = 10;

// The answer's values, read once before anything else touches the inquiry
// tables (the vehicle-class inquiry adds and removes a row of Inquiry.db).
class Answer {
public:
    // Keys are stored in upper case and looked up in upper case, so the spelling of a column's
    // name does not matter.
    explicit Answer(db::DataSet& ds) {
        const host::DataSetRow row(ds);
        for (const QString& name : row.fieldNames())
            values_.insert(name.toUpper(), row.fieldText(name));
    }
    // A column the row does not have reads as an empty string, the same as an empty field, so
    // callers need no check of the layout.
    QString operator[](const char* name) const { return values_.value(QString::fromLatin1(name).toUpper()); }
    QString line(const char* name) const { return (*this)[name].left(kLineLength); }

private:
    QHash<QString, QString> values_;
};

// "MAKE/BO/MODEL" read as make, body code and model.
struct MakeBody {
    // Stays false for a text without a slash; the three parts are then empty.
    bool hasSlash = false;
    QString make;
    QString body;
    QString model;
};

// "FORD/4D/F150" gives make FORD, body 4D, model F150. With a single slash, as in "FORD/F150", the
// body stays empty. With more slashes the model is what follows the last one, and the body is the
// first two characters after the first slash.
MakeBody readMakeBody(const QString& text) {
    MakeBody mb;
    const qsizetype first = text.indexOf(u'/');
    if (first < 0) return mb;
    const qsizetype last = text.lastIndexOf(u'/');
    mb.hasSlash = true;
    mb.make = text.left(first);
    if (last > first) mb.body = text.mid(first + 1, last - first - 1).left(2);
    mb.model = text.mid(last + 1);
    return mb;
}

// The deal being changed: the transfer table in edit state.
class Deal {
public:
    // The table is held by reference: it must outlive this object and be in edit state before the
    // first set().
    Deal(db::Table& table, QString control) : t_(table), control_(std::move(control)) {}
    void set(const char* field, const QString& value) { t_[field].setAsString(value); }
    QString get(const char* field) const { return t_[field].asString(); }
    // One field of the deal's Regt2 row (made when the deal has none yet).
    void setRegt2(const char* field, const QString& value) {
        // A cursor of its own on the deal table's database, so the write belongs to the
        // transaction Transfer has begun there. The row is posted at once, and a second call finds
        // the row the first one made.
        db::Table regt2(t_.database(), "Regt2");
        regt2.open();
        if (regt2.isEmpty() || !regt2.locate("Control", control_)) {
            regt2.append();
            regt2["Control"].setAsString(control_);
        } else {
            regt2.edit();
        }
        regt2[field].setAsString(value);
        regt2.post();
        regt2.close();
    }
    const QString& control() const { return control_; }

private:
    db::Table& t_;
    QString control_;
};

// All three fields are written or none: a line without a comma leaves the deal's city, state and
// ZIP as they were.
void setCityLine(Deal& deal, const QString& line, const char* city, const char* state, const char* zip) {
    QString c, s, z;
    if (!TInqTransfer::SplitCityLine(line, c, s, z)) return;
    deal.set(city, c);
    deal.set(state, s);
    deal.set(zip, z);
}

// The insurer of the answer: its name, else the name the insurer table keeps
// for its code.
void applyInsurer(Deal& deal, const Answer& a) {
    // InsCo comes from the answer whenever it brings a name or has no code to look up; only a code
    // without a name leads to the query.
    const QString code = a["InsCode"];
    deal.set("InsCode", code);
    if (code.isEmpty() || !a["InsName"].isEmpty()) {
        deal.set("InsCo", a["InsName"]);
    } else {
        // The insurer table of the DATA/BASE folder, which keeps a copy of
        // every shared table.
        db::Query q(AppPaths->DataBaseDir);
        q.setSql("Select Name from Insco where Code = :Code");
        q.setParam("Code", code);
        q.open();
        // A code the table does not know empties InsCo, so the name of an earlier insurer never
        // stays beside the new code.
        deal.set("InsCo", q.isEmpty() ? QString() : q["Name"].asString());
        q.close();
    }
    deal.set("InsPolicy", a["InsPolicy"]);
}

// A name line's supplement (its last word, as the deal stores it), the marker
// letter at the place that word starts and the head before it.
struct NameLine {
    // Null when the line is empty or ends in a blank, because no word starts at the cut then;
    // SplitName takes its final word in that case.
    QChar marker;
    QString head;
};

NameLine readNameLine(Deal& deal, const QString& line, const char* suppField) {
    // The supplement is written first and its length read back from the deal, so the cut follows
    // what the field really keeps. "JOHN Q DOE D123" stores D123, which puts the cut at 11, the
    // marker at "D" and the head at "JOHN Q DOE " with its final blank.
    deal.set(suppField, TInqTransfer::LastWord(line));
    const qsizetype cut = line.size() - deal.get(suppField).size();
    NameLine n;
    n.marker = cut >= 0 && cut < line.size() ? line.at(cut) : QChar();
    n.head = line.left(std::max<qsizetype>(cut, 0));
    return n;
}

// First and last name are written even when empty. The middle name is written only when the first
// name overflowed, so otherwise the deal keeps the one it has.
void setNames(Deal& deal, const NameLine& line, const char* first, const char* middle, const char* last) {
    const TInqTransfer::NameParts parts = TInqTransfer::SplitName(line.head, line.marker);
    deal.set(first, parts.first);
    if (parts.middleSet) deal.set(middle, parts.middle);
    deal.set(last, parts.last);
}

QString chopTrailingBlanks(QString text) {
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// Fills what all owners share, then splits on OwnType1. The company branch returns early, so the
// name splitting and the second owner below it are for individuals only.
void applyOwner(Deal& deal, const Answer& a) {
    const QString qel7 = a["QEL7"];
    // An answer marked "NR" keeps the deal's plate tag code and expiry. RegNew::PreloadRows puts
    // that mark on title inquiries of the Tag Only and 30 Day Metal Tag types.
    if (qel7 != QLatin1String("NR")) {
        deal.set("PlateTagCode", "T");
        deal.set("MultiExpDate", a["ExpDate"]);
    }
    // One LEASED among Cond1 to Cond10 is enough, and the loop stops there. It matters only in the
    // company branch.
    bool leased = false;
    for (int i = 1; i <= 10 && !leased; ++i)
        leased = a[QStringLiteral("Cond%1").arg(i).toLatin1().constData()].contains(QLatin1String("LEASED"));

    // One owner is assumed here; the second-owner part at the end raises this to "2".
    deal.set("OwnNames", "1");
    applyInsurer(deal, a);
    if (qel7 == QLatin1String("SR")) {
        deal.set("VehVIN", a["VIN"]);
        deal.set("VehPrevTitleDate", a["ExpDate"]);
    }
    deal.set("Own1ID", a["OwnDL1"]);
    const NameLine owner1 = readNameLine(deal, a.line("OwnLine1"), "OwnSupp1");
    deal.set("OwnCounty", a["OwnLine4"].toUpper());
    deal.set("OwnAddress1", a["OwnLine2"]);
    setCityLine(deal, a.line("OwnLine3"), "OwnCity", "OwnState", "OwnZIP");
    deal.set("Plate", a["LicenseReq"]);
    // This row is posted while the deal is still being edited; both become final only with the
    // commit in Transfer.
    deal.setRegt2("OldPlateType", a["DealerReq"]);

    // Any type but "I" counts as a company, an empty one included.
    if (a["OwnType1"] != QLatin1String("I")) {
        deal.set("Own1Type", "C");
        // A company name is not split into words: the whole head goes into the last name, less the
        // blank that stood before the supplement.
        deal.set("Own1LastName", chopTrailingBlanks(owner1.head));
        if (!a["Ownership"].isEmpty()) deal.set("Own2LastName", a["Ownership"]);
        if (!leased) return;
        deal.set("Own1Type", "L");
        if (a["OwnDL2"].isEmpty()) {
            deal.set("LeaseNameType", "C");
        } else {
            deal.set("Own2ID", a["OwnDL2"]);
            deal.set("LeaseNameType", "I");
        }
        // "SMITH JOHN S123" gives id S123 and name "SMITH JOHN". "C/O JOHN DOE" has no id: its
        // first four characters are dropped and up to 50 of the rest, "JOHN DOE", are the name.
        const QString line6 = a.line("OwnLine6");
        if (!line6.contains(QLatin1String("C/O"))) {
            deal.set("Lease1Id", TInqTransfer::LastWord(line6));
            deal.set("LeaseName", chopTrailingBlanks(TInqTransfer::Head(line6)));
        } else {
            deal.set("LeaseName", line6.mid(4, 50));
        }
        deal.set("LeaseAddress", a["OwnLine7"]);
        setCityLine(deal, a.line("OwnLine8"), "LeaseCity", "LeaseState", "LeaseZIP");
        deal.set("LeaseCounty", a["OwnLine9"]);
        return;
    }

    deal.set("Own2ID", a["OwnDL2"]);
    const bool secondOwner = !deal.get("Own2ID").isEmpty();
    deal.set("Own1Type", "I");
    setNames(deal, owner1, "Own1FirstName", "Own1MiddleName", "Own1LastName");
    if (!secondOwner) return;
    deal.set("OwnNames", "2");
    deal.set("Own2Type", "I");
    const NameLine owner2 = readNameLine(deal, a.line("OwnLine6"), "OwnSupp2");
    setNames(deal, owner2, "Own2FirstName", "Own2MiddleName", "Own2LastName");
    deal.set("OwnDwellAddr1", a["OwnLine7"]);
    setCityLine(deal, a.line("OwnLine8"), "OwnDwellCity", "OwnDwellState", "OwnDwellZIP");
    deal.set("OwnMailCity", a["OwnLine9"].toUpper());
}

// Runs before the owner part and the parts special to a letter, which may replace what it sets.
void applyVehicle(Deal& deal, const Answer& a, const QString& enhancedBody, const QString& vehicleClass) {
    deal.set("VehicleStatus", "U");
    deal.set("VehYear", a["ModelYear"]);
    const MakeBody mb = readMakeBody(a["MakeBody"]);
    if (mb.hasSlash) {
        deal.set("VehMake", mb.make);
        if (!vehicleClass.isEmpty()) deal.set("VehType", vehicleClass);
        // The host's enhanced body wins over the two-character code cut from the answer. Without a
        // slash in MakeBody the make, type and body of the deal stay untouched.
        deal.set("VehBody", enhancedBody.isEmpty() ? mb.body : enhancedBody);
    }
    deal.set("VehVIN", a["VIN"]);
    deal.set("VehGrossWeight", TInqTransfer::GrossWeight(a["Weight"]));
    deal.set("EmisStationNum", a["TitleReq"]);
    deal.set("VehOdom", a["Odometer"]);
    deal.set("SafetyInspDate", a["VehInsCode"]);
    // An amount is left out here because applyTagReturn puts it into RegFee. An empty CurrentFee
    // is no amount, so it empties ExtraTax.
    if (!TInqTransfer::IsFeeAmount(a["CurrentFee"])) deal.set("ExtraTax", a["CurrentFee"]);
    deal.set("VehModel", mb.model);
    deal.set("OwnExempt", a["EmisCert"]);
}

// Must follow applyVehicle and applyOwner: it replaces the plate tag code "T" by "AF", and the
// plate taken from LicenseReq by the one in License. Some target fields carry values their names
// do not suggest, such as InsStatus in LienA1MiddleName.
void applyAdminFlags(Deal& deal, const Answer& a) {
    deal.set("TransType", "REGT");
    deal.set("TransactionStatus", "O");
    deal.set("PlateTagCode", "AF");
    deal.set("Plate", a["License"]);
    deal.set("PlateType", a["DealerReq"]);
    deal.set("Fee2", a["LsrCode"]);
    deal.set("DisabledCode", a["LsrNameType"]);
    deal.set("LienA1MiddleName", a["InsStatus"]);
    deal.set("Section9", a["Section9"]);
}

// Must follow applyVehicle and applyOwner: EmisStationNum changes from TitleReq to Title, VehType
// from the vehicle class to DealerReq, and PlateTagCode from "T" to "CP".
void applyTagReturn(Deal& deal, const Answer& a) {
    deal.set(DealColumns::Sticker, a["DecalYearNum"]);
    deal.setRegt2("PlateType", a["DealerReq"]);
    deal.set("EmisStationNum", a["Title"]);
    deal.set("VehicleStatus", "U");
    deal.set("VehType", a["DealerReq"]);
    deal.set("InsEffDate", a["DMVDate"]);
    deal.set("PlateIssueDate", a["DMVDate"]);
    deal.set("PlateExpDate", a["ExpDate"]);
    // "135.00" is stored as "13500". A use-type text leaves RegFee as it is.
    if (TInqTransfer::IsFeeAmount(a["CurrentFee"])) deal.set("RegFee", TInqTransfer::FeeWithoutPoint(a["CurrentFee"]));
    // The same value RegNew::DoneValues gives a tag return that was preloaded.
    deal.set("MultiDate", "20");
    deal.set("PlateTagCode", "CP");
    deal.set("TransType", "REGT");
    deal.set("MsgInd", Settings ? Settings->ImportSourceCode("M") : QStringLiteral("MANM"));
    deal.set("TransactionStatus", "J");
    // Reads back the weight applyVehicle has just written and drops one leading zero: "03700"
    // becomes "3700".
    const QString weight = deal.get("VehGrossWeight");
    if (weight.startsWith(u'0')) deal.set("VehGrossWeight", weight.mid(1));
}

void applyRenewal(Deal& deal, const Answer& a) {
    deal.set("TransType", "RENC");
    // The last four characters of the first 20, so a 17-character VIN ending in 1234 gives "1234".
    deal.set("VehVIN", a["VIN"].left(20).right(4));
    deal.set("Plate", a["License"]);
    deal.setRegt2("PlateType", a["DealerReq"]);
    applyInsurer(deal, a);
    // An answer with a first owner id renews for two years, one without for a single year. During
    // 2030 that means 1 January 2032 or 1 January 2031.
    const int years = a["OwnDL1"].isEmpty() ? 1 : 2;
    deal.set("PlateExpDate", DateMaskLogic::dateToStorage(QDate(plat::clock().today().year() + years, 1, 1)));
    deal.set("PlateTagCode", "SR");
    deal.setRegt2("OldPlateType", a["DealerReq"]);
}

// Asked before each cancel, since an exception can also arrive when no change is pending.
bool isEditing(const db::DataSet& ds) {
    return ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
}

// One attempt of the vehicle-class inquiry: true when the session opened.
bool classAttempt(const QString& vin, const QString& reference, const QString& requestor,
                  const QString& bodyCode, QString& makeBody, QString& regClass) {
    db::Table inquiries(db::Database::CompanyAlias, "Inquiry");
    inquiries.open();
    // Stays invalid until the temporary row exists, so a failure while making it deletes nothing.
    db::Bookmark temporary;
    bool opened = false;
    try {
        TRegRecord::NewInquiry(inquiries, reference, requestor);
        // Taken at once, so that every later step can return to this row and delete exactly it,
        // wherever the cursor stands by then.
        temporary = inquiries.bookmark();
        inquiries.edit();
        inquiries["VINReq"].setAsString(vin);
        inquiries["Request"].setAsString(vin);
        inquiries["MakeReq"].setAsString(bodyCode);
        inquiries["BatchSeq"].setAsString("M");
        inquiries["QEL4"].setAsString("F");
        inquiries["QEL5"].setAsString("F");
        inquiries["ReasonCode"].setAsString("VB");
        // Posted before the session opens, so no edit is pending on the row when the exchange
        // starts.
        inquiries.post();

        opened = HostOpen(ActiveCompany ? ActiveCompany->QELCode : QString(), 0) == 0;
        // The inner handler ends the session before the outer one removes the row. Without it a
        // failed exchange would leave the session open.
        try {
            if (opened) TInqHost::SendOne(inquiries);
        } catch (...) {
            HostClose();
            throw;
        }
        HostClose();
        // The results are set only when the session opened, and they are read before the row that
        // holds them is deleted.
        if (opened) {
            makeBody = inquiries["MakeBody"].asString();
            regClass = inquiries["RegClassCode"].asString();
        }
    } catch (...) {
        // The pending edit is dropped first, as the cursor has to move to the bookmarked row for
        // the delete. The exception then goes on to the caller.
        if (isEditing(inquiries)) inquiries.cancel();
        if (temporary.isValid() && inquiries.gotoBookmark(temporary)) inquiries.deleteRecord();
        throw;
    }
    // Also reached when the session did not open, so the temporary row goes either way.
    if (inquiries.gotoBookmark(temporary)) inquiries.deleteRecord();
    inquiries.close();
    return opened;
}

} // namespace

// "JOHN DOE" gives "DOE"; a line that ends in a blank gives an empty word.
QString TInqTransfer::LastWord(const QString& line) {
    const QString l = line.left(kLineLength);
    const qsizetype blank = l.lastIndexOf(u' ');
    return blank < 0 ? l : l.mid(blank + 1);
}

QString TInqTransfer::Head(const QString& line) {
    const QString l = line.left(kLineLength);
    // What LastWord leaves over: "JOHN DOE" gives "JOHN " and a single word gives an empty head.
    return l.left(l.size() - LastWord(l).size());
}

bool TInqTransfer::SplitCityLine(const QString& line, QString& city, QString& state, QString& zip) {
    const QString l = line.left(kLineLength);
    const qsizetype comma = l.indexOf(u',');
    if (comma < 0) return false;
    city = l.left(comma);
    // In "TOWSON, MD 21204" the comma is at 6, the state starts at 8 and the ZIP at 11. A line
    // that ends sooner gives a shorter or empty part.
    state = l.mid(comma + 2, 2);
    zip = l.mid(comma + 5, 9);
    return true;
}

QStringList TInqTransfer::NameWords(const QString& head) {
    QStringList words;
    QString rest = head.left(kNameHeadLength);
    while (words.size() < kMaxNameWords) {
        const qsizetype blank = rest.indexOf(u' ');
        // Only a blank closes a word, so "JOHN Q DOE " has three words, but the same text without
        // its final blank has two. That is why heads are passed with the blank that Head and
        // readNameLine keep. Two blanks in a row make an empty word, which counts towards the
        // five.
        if (blank < 0) break;
        words << rest.left(blank);
        rest = rest.mid(blank + 1).left(kNameHeadLength);
    }
    return words;
}

TInqTransfer::NameParts TInqTransfer::SplitName(const QString& head, QChar marker) {
    NameParts parts;
    const QStringList words = NameWords(head);
    if (words.isEmpty()) return parts; // no word: empty first and last names, the middle name left alone
    qsizetype lastIndex = words.size() - 1;
    // Searching from the end lets the later of two matching words win: for "DAVID DOE " and marker
    // "D" the last name is DOE and the first name DAVID.
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        if (!marker.isNull() && words.at(i).startsWith(marker)) {
            lastIndex = i;
            break;
        }
    }
    QString firstText = words.first();
    if (lastIndex >= 2) firstText += u' ' + words.at(1);
    if (lastIndex >= 3) firstText += u' ' + words.at(2);

    // With marker "D", "JOHN DOE A B " gives the last name "DOE B A".
    parts.last = words.at(lastIndex);
    for (qsizetype i = words.size() - 1; i > lastIndex; --i)
        if (!words.at(i).isEmpty()) parts.last += u' ' + words.at(i);

    parts.first = firstText.left(kFirstNameLength);
    // "CHRISTOPHER ALEXANDER" has 21 characters: the first 20 stay in the first name and the final
    // "R" becomes the middle name.
    if (firstText.size() > kFirstNameLength) {
        parts.middle = firstText.mid(kFirstNameLength, kMiddleNameLength);
        parts.middleSet = true;
    }
    return parts;
}

QString TInqTransfer::GrossWeight(const QString& weight) {
    // "+3700/X" is cut to "+3700" and becomes "3701", the same pair of values RegNew::DecodeValues
    // writes for weights above and up to 3700.
    const QString w = weight.section(u'/', 0, 0);
    if (w == QLatin1String("+3700")) return QStringLiteral("3701");
    if (w == QLatin1String("-3700")) return QStringLiteral("3700");
    return w;
}

QString TInqTransfer::FeeWithoutPoint(const QString& fee) {
    QString f = fee;
    const qsizetype point = f.indexOf(u'.');
    if (point >= 0) f.remove(point, 1);
    return f;
}

// The blanks around the text are ignored. "135.00" and "135" are amounts; an empty text, a lone
// ".", "1.2.3" and "-5" are not.
bool TInqTransfer::IsFeeAmount(const QString& currentFee) {
    const QString fee = currentFee.trimmed();
    bool digit = false;
    int points = 0;
    for (const QChar c : fee) {
        if (c == u'.') ++points;
        else if (c.isDigit()) digit = true;
        else return false;
    }
    return digit && points <= 1;
}

void TInqTransfer::VehicleClassInquiry(const QString& vin, const QString& reference, const QString& requestor,
                                       const QString& bodyCode, QString& enhancedBody,
                                       QString& vehicleClass) {
    enhancedBody.clear();
    vehicleClass.clear();
    // Held in locals so the caller's strings stay empty when either attempt finds no session.
    QString makeBody, regClass;
    if (!classAttempt(vin, reference, requestor, bodyCode, makeBody, regClass)) return;
    // A vehicle class from the first attempt is not kept on its own: if the second session does
    // not open, both results stay empty.
    if (makeBody.isEmpty() && !classAttempt(vin, reference, requestor, QString(), makeBody, regClass)) return;
    enhancedBody = makeBody;
    vehicleClass = regClass;
}

void TInqTransfer::Transfer(db::DataSet& answerRow) {
    const Answer a(answerRow);
    const QString option = a["TransferOption"].left(1);
    if (option.isEmpty() || option == QLatin1String("N")) return;
    // Checked before the host is asked or any row is touched, as the data module is needed at the
    // very end.
    if (!RegDataModule)
        throw db::Error(QStringLiteral("The registration tables are not open; the inquiry answer cannot be "
                                       "transferred."));
    const QChar letter = option.at(0);
    const bool vehicle = letter == u'V' || letter == u'A' || letter == u'C';
    // A vehicle answer marked "NR" also fills the owner, so one inquiry serves both.
    const bool owner = letter == u'O' || letter == u'A' || letter == u'C' ||
                       (letter == u'V' && a["QEL7"] == QLatin1String("NR"));

    // The host exchange runs before the deal's transaction: no other station
    // waits on the deal table while the host answers.
    QString enhancedBody, vehicleClass;
    // Without a slash applyVehicle would use neither result, so the exchange is spared.
    if (vehicle && readMakeBody(a["MakeBody"]).hasSlash && Settings &&
        Settings->UseEnhancedVehicleBodyClass())
        VehicleClassInquiry(a["VIN"], a["Reference"], a["Requestor"], readMakeBody(a["MakeBody"]).body,
                            enhancedBody, vehicleClass);

    const QString control = a["Requestor"];
    // The deal is found and written by its key through a cursor of the
    // transfer's own.
    db::Table deals(QString::fromLatin1(db::Database::CompanyAlias), QStringLiteral("Regt"));
    deals.open();
    try {
        // Declared inside the try block, so on an exception it is destroyed before the handler
        // below cancels and closes the table.
        db::Transaction tx(deals.database());
        if (deals.isEmpty() || !deals.locate("Control", control)) {
            if (letter == u'W')
                TRegRecord::NewRenewal(deals, control);
            else
                TRegRecord::NewRegistration(deals, control, false);
            // Looks the new row up again, so the edit below cannot fall on another deal wherever
            // the making left the cursor.
            if (!deals.locate("Control", control))
                throw db::Error(QStringLiteral("The deal %1 could not be made.").arg(control));
        }
        deals.edit();
        Deal deal(deals, control);
        // The order counts: the parts for "A", "C" and "W" come last so that their codes stand.
        if (vehicle) applyVehicle(deal, a, enhancedBody, vehicleClass);
        if (owner) applyOwner(deal, a);
        if (letter == u'A') applyAdminFlags(deal, a);
        if (letter == u'C') applyTagReturn(deal, a);
        if (letter == u'W') applyRenewal(deal, a);
        // The post must come before the commit, or the deal's fields would not be part of it.
        deals.post();
        tx.commit();
    } catch (...) {
        if (isEditing(deals)) deals.cancel();
        deals.close();
        throw;
    }
    deals.close();
    // Runs only after the commit and the close, so the deal on the screen is read with its new
    // values.
    RegDataModule->RereadShownDeal();
}
