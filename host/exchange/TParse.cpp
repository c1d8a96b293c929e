/*
 * Converts between a row of named fields and the host's message text. "$" separates fields, "^"
 * separates groups and "%" ends the message; empty positions at the end of a group and empty
 * groups at the end of the message are left out. Static tables, chosen by the kind number, give
 * each field its group, number and row name. Build walks a table in order and appends values,
 * while Parse counts markers and looks up the resulting group and number in the same table. The
 * password has its own source and is neither read from the row nor written to it.
 */
#include "host/exchange/TParse.h"

#include <QStringList>

namespace {

using Table = QList<THostField>;

// Numbers the names from 1 in the order given, so that order is the wire layout: inserting a name
// moves every later field of its group. The quint8 counter limits a group to 255 fields.
void addGroup(Table& t, quint8 group, const QStringList& names) {
    quint8 field = 1;
    for (const QString& n : names)
        t.append({group, field++, n});
}

QStringList msgFields() {
    QStringList l;
    for (int i = 1; i <= 10; ++i)
        l << QStringLiteral("Msg%1").arg(i);
    return l;
}

// Build and Parse find row fields by these names, so they must match the row's. A field's place
// follows from its group and number: VehVIN is field 5 of group 6, so a message with nothing else
// filled is five "^", four "$", the value and "%".
Table makeTransaction() {
    Table t;
    addGroup(t, 1, {"StateCode", "CompanyCode", "RequestCode", "UserID", "Password", "TransType", "TransStat",
                    "DMVDate", "TitleNum", "Version", "BatchSeq", "QELRef", "EFTDate", "EFTAmount", "MultiDate",
                    "RegCertFee", "QELLevel", "MsgInd"});
    addGroup(t, 2,
             {"OwnNames",        "Own1FirstName",    "Own1MiddleName",   "Own1LastName",    "Own1Type",
              "Own1ID",          "Own2FirstName",    "Own2MiddleName",   "Own2LastName",    "Own2Type",
              "Own2ID",          "OwnConnect",       "OwnSurvivor",      "OwnCheck",        "OwnAddress1",
              "OwnAddress2",     "OwnCity",          "OwnState",         "OwnZIP",          "OwnCounty",
              "OwnExempt",       "OwnSupp1",         "OwnSupp2",         "OwnChg1",         "OwnChg2",
              "OwnMailCity",     "OwnDwellAddr1",    "OwnDwellAddr2",    "OwnDwellCity",    "OwnDwellState",
              "OwnDwellZIP",     "OwnA1MiddleName",  "OwnA1Suffix",      "OwnA2MiddleName", "OwnA2Suffix",
              "OwnLocAddress1",  "OwnLocAddress2",   "OwnLocCity",       "OwnLocState",     "OwnLocZIP",
              "OwnLocCounty",    "Own1TimeAddress1", "Own1TimeAddress2", "Own1TimeCity",    "Own1TimeState",
              "Own1TimeZIP",     "Own1Sex",          "Own2Sex",          "Own1Character",   "Own2Character"});
    addGroup(t, 3,
             {"LienNames",   "Lien1FirstName", "Lien1MiddleName",  "Lien1LastName", "Lien1Address",
              "Lien1City",   "Lien1State",     "Lien1ZIP",         "Lien1Date",     "Lien2FirstName",
              "Lien2MiddleName", "Lien2LastName", "Lien2Address",  "Lien2City",     "Lien2State",
              "Lien2ZIP",    "Lien2Date",      "Lien1Code",        "Lien1Amount",   "Lien2Code",
              "Lien2Amount", "Lien1Id",        "LienA1MiddleName", "Lien1Chg",      "LienCheck",
              "Lien2Id",     "LienA2MiddleName", "Lien2Chg",       "Lien1Supp",     "Lien2Supp"});
    addGroup(t, 4,
             {"LeaseName",      "LeaseAddress",     "LeaseCity",       "LeaseState",     "LeaseZIP",
              "LeaseCounty",    "LeaseNameType",    "LeaseFirstName",  "LeaseMiddleName", "LeaseMail",
              "InsCo",          "InsPolicy",        "InsEffDate",      "InsExpDate",     "InsAgent",
              "InsAgentNo",     "InsAgentPhone",    "InsCode",         "InsType",        "LeaseNames",
              "LeaseChg1",      "LeaseChg2",        "Lease1Id",        "Lease1MiddleName", "LeaseSupp1",
              "Lease2NameType", "Lease2Id",         "LeaseSupp2",      "Lease2Name",     "Lease2FirstName",
              "Lease2MiddleName", "Lease2DOB",      "LeaseMailAddress", "LeaseMailCity", "LeaseMailState",
              "LeaseMailZIP",   "LeaseCheck",       "Lease1Sex",       "Lease1Character", "Lease2Sex",
              "Lease2Character"});
    addGroup(t, 5,
             {"VehicleStatus", "Dealer",    "Control",   "Cost",         "Tax",        "VehicleClass",
              "TradePlateType", "TradeMake", "TradeVIN",  "TradeYear",    "TradeBody",  "TradeCond",
              "TradeTitle",    "TradeOdom", "TradeAmount", "ExemptCode",  "ExemptNumber", "TradeModel",
              "Dealer2",       "Warranty",  "LuxuryTax", "DockTax",      "LocalTax",   "ExtraTax",
              "TradeToName",   "Certificate"});
    addGroup(t, 6,
             {"VehType",          "VehMake",         "VehBody",           "VehYear",         "VehVIN",
              "VehEmptyWeight",   "VehGrossWeight",  "VehFuel",           "VehAxle",         "VehOdom",
              "VehOdomStatus",    "VehPrevTitleNum", "VehPrevTitleDate",  "VINOverride",     "OutOfStateTitle",
              "VehCond",          "MotorHomeChassis", "MotorHomeBody",    "VehGVW",          "VehGrossCombWeight",
              "VehWeightOverride", "EmisInspInd",    "EmisInspDate",      "EmisTestType",    "EmisStationNum",
              "VehRecallInd",     "EmisInsExpDate",  "EmisOdom",          "SafetyInspCode",  "SafetyInspDate",
              "VehModel",         "VehCylinders",    "VehColor",          "VehDoors",        "VehTransmissionType",
              "EmissionsDoc"});
    addGroup(t, 7,
             {"PlateIssueDate", "PlateExpDate",       "PlateTagCode",       "PlateEmissionCode", "Plate",
              "PlateReserved",  "Unsticker",          "Sticker",            "PrevVehEmptyWeight", "PrevVehGrossWeight",
              "TitleFee",       "RegFee",             "RegMonths",          "PlateType",         "MultiExpDate",
              "TransferFee",    "LienFee",            "DisabledCode",       "RetiredCode",       "NotaryDate",
              "RepPlateType",   "RepPlate",           "RepDecal",           "Fee1",              "Fee2",
              "Fee3",           "Fee4",               "Fee5",               "Fee6"});
    addGroup(t, 8, msgFields());
    addGroup(t, 9, {"Section9"});
    return t;
}

Table makeInquiry() {
    Table t;
    addGroup(t, 1, {"StateCode", "CompCode", "ReqCode", "UserId", "Password", "TranType", "Status", "DMVDate",
                    "TitleNum", "Version", "BatchSeq", "QELRef", "QEL4", "QEL5", "QEL6", "QEL7", "QEL8"});
    // Appended by hand because addGroup would number it 18. Build follows table order and sends it
    // directly after QEL8; for position 17 Parse finds QEL8 first.
    t.append({1, 17, "QEL1"}); // the second entry numbered 17
    addGroup(t, 2, {"ReasonCode", "LicenseReq", "TitleReq", "MakeReq", "VINReq", "NameReq", "DealerReq", "PlateReq"});
    addGroup(t, 3, {"Reference", "Request", "Requestor"});
    addGroup(t, 4, {"Title",     "TitleDate",    "TitleChgDate", "License",   "LicenseDate", "CurrentFee",
                    "DealerNum", "Price",        "Tax",          "Odometer",  "CurOdometer", "PreOdometer",
                    "ModelYear", "MakeBody",     "VIN",          "Weight",    "Jurisdiction", "Power",
                    "ExpDate",   "DecalYearNum", "Color",        "RegClassCode", "VehInsCode", "EmisCert",
                    "EmisDate",  "EmisStatus"});
    addGroup(t, 5, {"OwnDL1", "OwnDL2", "OwnType1", "OwnType2", "OwnLine1", "OwnLine2", "OwnLine3", "OwnLine4",
                    "OwnLine5", "Ownership", "OwnLine6", "OwnLine7", "OwnLine8", "OwnLine9"});
    addGroup(t, 6, {"Lien1Date",  "Lien1Line1", "Lien1Line2", "Lien1Line3", "Lien2Date",   "Lien2Line1",
                    "Lien2Line2", "Lien2Line3", "Lien3Date",  "Lien3Line1", "Lien3Line2",  "Lien3Line3",
                    "Lien1Status", "Lien2Status", "Lien3Status", "LsrLastName", "LsrAddress", "LsrCity",
                    "LsrCounty",  "LsrCode",    "LsrNameType", "Lien4Date", "Lien4Line1",  "Lien4Line2",
                    "Lien4Line3", "Lien4Status", "Lien1Amt",  "Lien2Amt",   "Lien3Amt",    "Lien4Amt",
                    "LienAdditional", "InsCode", "InsName",   "InsPolicy",  "InsStatus"});
    addGroup(t, 7, {"Cond1", "Cond2", "Cond3", "Cond4", "Cond5", "Cond6", "Cond7", "Cond8", "Cond9", "Cond10"});
    addGroup(t, 8, msgFields());
    addGroup(t, 9, {"Section9"});
    return t;
}

Table makeCustomerInquiry() {
    Table t;
    addGroup(t, 1, {"StateCode", "CompCode", "ReqCode", "UserId", "Password", "TranType", "Status", "DMVDate",
                    "TitleNum", "Version", "BatchSeq", "QELRef", "QEL4", "QEL5", "QEL6", "QEL7", "QEL8"});
    addGroup(t, 2, {"ReasonCode", "LicenseReq", "TitleReq", "MakeReq", "VINReq", "NameReq", "DealerReq"});
    addGroup(t, 3, {"Reference", "Request", "Requestor"});
    QStringList g4{"CustomerID", "CustomerType", "CustomerName"};
    // Ten sets of twelve fields follow the three customer fields, so a number is 3 + 12 * (n - 1)
    // + the place in the base list: PlateNum3 is 3 + 24 + 5 = 32. The last is 123, within the
    // quint8 counter.
    for (int n = 1; n <= 10; ++n)
        for (const char* base : {"NumOwners", "NumLiens", "GarageJur", "TitleNum", "PlateNum", "PlateType",
                                 "ExpireDate", "ModelYear", "VehicleMake", "VehicleBody", "VehicleID", "PlateStatus"})
            g4 << QStringLiteral("%1%2").arg(QLatin1String(base)).arg(n);
    addGroup(t, 4, g4);
    addGroup(t, 8, msgFields());
    addGroup(t, 9, {"Section9"});
    return t;
}

Table makeRecoveryList() {
    Table t;
    addGroup(t, 1, {"StateCode", "CompanyCode", "RequestCode", "UserId", "Password", "TransType", "TransStat",
                    "DMVDate", "TitleNum", "Version", "BatchSeq", "QELRef", "EFTDate", "EFTAmount", "MultiDate",
                    "RegCertFee", "QelLevel", "MsgInd", "UnUsed"});
    addGroup(t, 2, {"ReqTransType", "FromDate", "ToDate"});
    addGroup(t, 3, {"ControlBlob"});
    addGroup(t, 8, msgFields());
    return t;
}

// Shared by both inventory tables so that their group 1 stays the same. It follows the transaction
// header up to BatchSeq, field 11, but MsgInd is field 12 here instead of 18.
QStringList inventoryHeader() {
    return {"StateCode", "CompanyCode", "RequestCode", "UserId", "Password", "TransType", "TransStat",
            "DMVDate",   "TitleNum",    "Version",     "BatchSeq", "MsgInd", "UnUsed"};
}

Table makeInventoryList() {
    Table t;
    addGroup(t, 1, inventoryHeader());
    addGroup(t, 2, {"INVUList"});
    addGroup(t, 8, msgFields());
    return t;
}

Table makeInventory() {
    Table t;
    addGroup(t, 1, inventoryHeader());
    QStringList g2;
    // Four fields for each number: PO3Date is field 4 * 2 + 3 = 11.
    for (int n = 1; n <= 10; ++n)
        g2 << QStringLiteral("PO%1Status").arg(n) << QStringLiteral("PO%1").arg(n) << QStringLiteral("PO%1Date").arg(n)
           << QStringLiteral("PO%1Open").arg(n);
    addGroup(t, 2, g2);
    // The list is in group 3 here but in group 2 of makeInventoryList, so a text must be parsed
    // with the kind it was built with.
    addGroup(t, 3, {"INVUList"});
    addGroup(t, 4, {"LienSection3", "IvDMVPoNumber"});
    addGroup(t, 8, msgFields());
    return t;
}

// The index in this list is the kind number, from 0 for the transaction to 5 for the inventory, so
// reordering changes what a caller's kind selects.
const QList<Table>& tables() {
    static const QList<Table> all{makeTransaction(),  makeInquiry(),       makeCustomerInquiry(),
                                  makeRecoveryList(), makeInventoryList(), makeInventory()};
    return all;
}

bool isMarker(QChar c) { return c == u'^' || c == u'$' || c == u'%'; }

// Stops at the first other character, so chopping "$" cannot reach into a group already closed by
// "^".
void chopTrailing(QString& text, QChar c) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == c)
        --n;
    text.truncate(n);
}

} // namespace

// An unknown kind gives an empty table, on which Build returns an empty text and Parse leaves the
// row untouched.
const QList<THostField>& TParse::FieldTable(quint8 kind) {
    static const QList<THostField> none;
    return kind < tables().size() ? tables().at(kind) : none;
}

// Accepts characters up to U+00FF except the markers: U+00E9 passes, U+20AC does not. In a memo
// group "$" is data, because Parse does not split there, but "^" and "%" would still end the group
// or the message.
bool TParse::Carries(QChar c, bool memoGroup) {
    return c.unicode() <= 0xFF && (!isMarker(c) || (memoGroup && c == u'$'));
}

bool TParse::IsPasswordField(const QString& fieldName) {
    return fieldName.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

void TParse::SetFieldText(host::HostRow& row, const QString& fieldName, const QString& text) const {
    row.setFieldText(fieldName, text);
}

// A field the row lacks, or one whose reading fails, counts as empty: Build then sends an empty
// position and later fields keep their places.
void TParse::GetFieldText(const host::HostRow& row, const QString& fieldName, QString& text) const {
    text.clear();
    try {
        if (row.hasField(fieldName))
            text = row.fieldText(fieldName);
    } catch (...) {
        text.clear();
    }
}

// With kind 4, StateCode "VA", RequestCode "01", INVUList "X" and nothing else, password included,
// the result is "VA$$01^X%"; with nothing filled it is "%". When a character is refused, the
// exception leaves `text` partly built, so it must not be sent.
void TParse::Build(const host::HostRow& row, QString& text, quint8 kind) const {
    text.clear();
    const QList<THostField>& table = FieldTable(kind);
    if (table.isEmpty())
        return;
    quint8 group = 1;
    bool memoGroup = false;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const THostField& e = table.at(i);
        if (e.group != group || i == 0) {
            if (e.group != group) {
                // The group's trailing empties go first, then one "^" is written per group number
                // passed, including numbers without entries: from group 2 to 8 that is six.
                chopTrailing(text, u'$');
                text.append(QString(e.group - group, u'^'));
                group = e.group;
            }
            // The first field decides for the whole group, as decideMemo does in Parse.
            memoGroup = row.isMemoField(e.name);
        }
        QString value;
        const bool password = IsPasswordField(e.name);
        if (password) {
            if (password_)
                value = password_();
        } else {
            GetFieldText(row, e.name, value);
        }
        // Checked before appending, since a stray marker would shift the fields after it for the
        // reader.
        for (QChar c : value) {
            if (Carries(c, memoGroup))
                continue;
            if (c.unicode() > 0xFF) {
                if (password)
                    throw HostMessageError(
                        QStringLiteral("The host password contains a character the host cannot receive. The message "
                                       "was not sent."));
                throw HostMessageError(QStringLiteral("The field %1 contains the character \"%2\", which the host "
                                                      "cannot receive. Replace it and send again.")
                                           .arg(e.name, c),
                                       e.name, c);
            }
            if (password)
                throw HostMessageError(
                    QStringLiteral("The host password contains the character \"%1\", which a host message cannot "
                                   "carry. The message was not sent.")
                        .arg(c));
            throw HostMessageError(QStringLiteral("The field %1 contains the character \"%2\", which a host message "
                                                  "cannot carry. Remove it and send again.")
                                       .arg(e.name, c),
                                   e.name, c);
        }
        text.append(value);
        text.append(u'$');
    }
    // The last group's "$" must go first, or they would shield the "^" of the empty groups before
    // them. Earlier groups lost their trailing "$" when they closed.
    chopTrailing(text, u'$');
    chopTrailing(text, u'^');
    text.append(u'%');
}

// Takes one value per pass and finds its place by counting markers. In "VA$$01^X%", VA is field 1,
// two "$" lead to field 3 for 01, "^" leads to group 2, field 1 for X, and "%" ends it. Empty
// positions are not stored, so the row keeps what it held there.
void TParse::Parse(host::HostRow& row, const QString& text, quint8 kind) const {
    const QList<THostField>& table = FieldTable(kind);
    if (table.isEmpty())
        return;
    // The cursor only moves forward and stops at this entry, which keeps table.at() in range for
    // groups or fields beyond the table.
    const qsizetype last = table.size() - 1;
    const qsizetype len = text.size();
    qsizetype pos = 0;
    int group = 1;
    int field = 1;
    qsizetype cursor = 0;

    // Moves to the group's first entry before any of its values is stored and asks the row whether
    // that is a memo. For a number without entries it looks at the next group that has some.
    auto decideMemo = [&]() {
        while (cursor < last && table.at(cursor).group < group)
            ++cursor;
        return row.isMemoField(table.at(cursor).name);
    };
    bool memo = decideMemo();

    for (;;) {
        // Scan for the next value.
        qsizetype start = pos;
        bool stop = false;
        while (pos < len) {
            const QChar c = text.at(pos);
            if (c == u'%') {
                // Remembered instead of returning at once, because a value directly before "%"
                // still has to be stored.
                stop = true;
                break;
            }
            if (c == u'$') {
                // In a memo group the value runs on over each "$" to "^", "%" or the end of the
                // text.
                if (memo) {
                    ++pos;
                    continue;
                }
                // A marker after characters ends the value but is left unread; the next pass meets
                // it at its start and counts it there.
                if (pos > start)
                    break;
                ++field;
                start = ++pos;
                continue;
            }
            if (c == u'^') {
                if (pos > start)
                    break;
                ++group;
                field = 1;
                start = ++pos;
                memo = decideMemo();
                continue;
            }
            ++pos;
        }
        // Also reached at the end of a text without "%", after its last value is stored.
        if (pos == start)
            return; // no value: the end of the message
        const QString value = text.mid(start, pos - start);

        // Store it where the table says.
        while (cursor < last && table.at(cursor).group < group)
            ++cursor;
        while (cursor < last && table.at(cursor).group == group && table.at(cursor).field < field)
            ++cursor;
        const THostField& e = table.at(cursor);
        // A position without a table entry is dropped, and so is a password that comes back.
        if (e.group == group && e.field == field && !IsPasswordField(e.name))
            SetFieldText(row, e.name, value);
        if (stop)
            return;
    }
}

void TParse::BuildMessage(const host::HostRow& row, QString& text, quint8 kind) {
    TParse().Build(row, text, kind);
}

// Parsing needs no password source, so a temporary TParse is enough.
void TParse::ParseMessage(host::HostRow& row, const QString& text, quint8 kind) {
    TParse().Parse(row, text, kind);
}
