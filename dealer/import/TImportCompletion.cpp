/*
 * Fills in an imported deal row: deal type, transaction type and status, company codes, vehicle
 * data from the VIN, insurer and lienholder codes. Settings and company data are gathered into an
 * ImportCompletionContext, and CompleteImportedDeal works from that context, the row and the
 * decoder function it was given. The order of its steps matters, since later ones read fields that
 * earlier ones wrote, above all PlateTagCode and the weights. Second lessees that do not fit are
 * remembered by Control until LesseesLeftOutText turns them into a message.
 */
#include "dealer/import/TImportCompletion.h"

#include "core/config/TGlobal.h"
#include "core/data/LesseeColumns.h"
#include "core/data/TCompany.h"
#include "core/data/TRegDataModule.h"
#include "core/data/TRegRecord.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "services/vin/TActiveVinExplosion.h"

#include <QMap>
#include <utility>

namespace {

QString text(db::DataSet& row, const char* field) {
    return row[QLatin1String(field)].asString();
}
void set(db::DataSet& row, const char* field, const QString& value) {
    row[QLatin1String(field)].setAsString(value);
}
// Blanks around the number are allowed; an empty text or one such as 12.5 gives the fallback.
int numberOr(const QString& value, int fallback) {
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// The one code of the rows of `query` in `column`; empty for none or for two
// different codes.
QString singleCode(db::Query& query, const QString& column) {
    query.open();
    QString code;
    bool first = true;
    for (query.first(); !query.eof(); query.next()) {
        const QString value = query[column].asString();
        // The flag, not an empty code, marks the first row: an empty code followed by 0012 counts
        // as two different codes, while 0012 twice gives 0012.
        if (first) {
            code = value;
            first = false;
        } else if (value != code) {
            code.clear();
            break;
        }
    }
    query.close();
    return code;
}

// A lease's second lessee that the deal-file import left in the import
// table's own columns goes where the Lessee page keeps it. Returns the
// second lessee's name when the two names do not fit there together: it
// stays in those columns, whole, for the clerk to be told.
QString takeImportedSecondLessee(db::DataSet& row) {
    // The move is worked out on a map of the columns, and the row gets back just the columns the
    // move names.
    QMap<QString, QString> values;
    for (const QString& column : LesseeColumns::ImportedSecondLesseeColumns())
        values.insert(column, row[column].asString());
    for (const QString& column : LesseeColumns::TakeImportedSecondLessee(values))
        row[column].setAsString(values.value(column));
    return LesseeColumns::ImportedSecondLesseeLeftOut(values);
}

} // namespace

DecodedVehicle ActiveVinDecoder(const QString& vin) {
    DecodedVehicle v;
    if (!ActiveVinExplosion)
        return v;
    try {
        ActiveVinExplosion->DecodeVIN(QString());
        ActiveVinExplosion->DecodeVIN(vin);
    } catch (const std::exception&) {
        return v;
    }
    // The getters run without a match too, so callers must test decoded before using the other
    // fields, as CompleteImportedDeal does.
    v.decoded = !ActiveVinExplosion->NoMatch();
    ActiveVinExplosion->GetModelYear(v.modelYear);
    ActiveVinExplosion->GetMake(v.make);
    ActiveVinExplosion->GetBody(v.body);
    ActiveVinExplosion->GetFuel(v.fuel);
    ActiveVinExplosion->GetModel(v.model);
    v.weight = ActiveVinExplosion->GetWeight();
    v.checkDigitValid = ActiveVinExplosion->CheckDigitValid();
    return v;
}

ImportCompletionContext ImportCompletionContext::FromSettings() {
    ImportCompletionContext c;
    if (Settings) {
        c.importType = Settings->ImportType();
        c.importExtension = Settings->ImportExtension();
        c.defaultDealType = Settings->DefaultImportTransType_New();
        c.directDealType = Settings->DirImpDefaultImportTransType();
        c.leaseRegPeriod = Settings->LeaseRegPeriod();
        c.regProcTypeNew = Settings->RegProcType_New();
        c.weightImport = Settings->WeightImport();
        c.useEnhancedVehicleBodyClass = Settings->UseEnhancedVehicleBodyClass();
        c.programVersion = Settings->ProgramVersion();
        // The source code is looked up by extension, so importExtension must be set before this
        // line.
        c.importSourceCode = Settings->ImportSourceCode(c.importExtension);
    }
    if (ActiveCompany) {
        c.companyType = int(ActiveCompany->CompType);
        c.dmvLicense = ActiveCompany->DMVLicense;
        c.qelCode = ActiveCompany->QELCode;
    }
    c.directMode = c.importType == QLatin1String("D");
    return c;
}

TImportCompletion::TImportCompletion(ImportCompletionContext context, ImportVinDecoder decoder)
    : ctx_(std::move(context)), decoder_(std::move(decoder)) {}

// Deals outside the given controls are left out of the message; when none remains the text is
// empty.
QString TImportCompletion::LesseesLeftOutText(const QStringList& controls) const {
    QStringList lines;
    for (auto it = lesseesLeftOut_.cbegin(); it != lesseesLeftOut_.cend(); ++it)
        if (controls.contains(it.key()))
            lines << QStringLiteral("%1: %2").arg(it.key(), it.value());
    if (lines.isEmpty())
        return {};
    return QStringLiteral("The second lessee of these imported deals is not on their Lessee page: the deal keeps both "
                          "lessees' names together in %1 characters, and these names take more.\n\n%2\n\nOpen "
                          "each deal and type its second lessee's name, shortened, on its Lessee page.")
        .arg(LesseeColumns::NamesWidth())
        .arg(lines.join(QLatin1Char('\n')));
}

// The type from the settings wins over the one the deal brought: L and XI give L, empty and XI
// give XI, both empty give X.
QString TImportCompletion::DirectDealType(const QString& chosen, const QString& imported) {
    if (!chosen.isEmpty())
        return chosen;
    return imported.isEmpty() ? QStringLiteral("X") : imported;
}

void TImportCompletion::CompleteImportedDeal(db::DataSet& row) {
    ApplyDefaults(row, true, false);
    set(row, "Version", ctx_.programVersion);
    set(row, "StateCode", QStringLiteral("MD01"));
    set(row, "QELLevel", QStringLiteral("3"));

    // A file import overwrites the row's deal type. This has to stand before dealType is read
    // below, which decides between REGT, RENC and PEND.
    if (ctx_.importType == QLatin1String("F"))
        set(row, "PlateTagCode", ctx_.defaultDealType);
    else if (ctx_.importType == QLatin1String("D"))
        set(row, "PlateTagCode", DirectDealType(ctx_.directDealType, text(row, "PlateTagCode")));

    if (text(row, "Own1Type") == QLatin1String("L"))
        set(row, "RegMonths", ctx_.leaseRegPeriod);
    const QString leftOut = takeImportedSecondLessee(row);
    if (!leftOut.isEmpty())
        lesseesLeftOut_.insert(text(row, "Control"), leftOut);

    const int type = ctx_.companyType;
    const bool registeringCompany = type != ctR && type != ctF && type != ctSalvage;
    const QString dealType = text(row, "PlateTagCode");
    static const QStringList kRegistered = {"X", "XI", "L", "LR", "NR"};
    // REGT results as soon as one of the three tests fails. With regProcTypeNew 1 and a
    // registering company, X gives REGT with J, SR gives RENC with I, and a type outside the list,
    // even an empty one, gives PEND with I.
    if (ctx_.regProcTypeNew != 0 && registeringCompany && !kRegistered.contains(dealType)) {
        if (dealType == QLatin1String("SR")) {
            set(row, "TransType", QStringLiteral("RENC"));
            set(row, "TransactionStatus", QStringLiteral("I"));
        } else {
            set(row, "TransType", QStringLiteral("PEND"));
            set(row, "TransactionStatus", QStringLiteral("I"));
            if (text(row, "Lien1Date").isEmpty() && text(row, "LienNames").isEmpty())
                set(row, "LienNames", QStringLiteral("P"));
        }
    } else {
        set(row, "TransType", QStringLiteral("REGT"));
        set(row, "TransactionStatus", QStringLiteral("J"));
    }

    set(row, "Dealer", ctx_.dmvLicense);
    set(row, "CompanyCode", ctx_.qelCode);
    set(row, "MsgInd", ctx_.importSourceCode);

    // Counts above 2 become 2; a text that is no number counts as 0 here and stays as imported.
    const QString owners = text(row, "OwnNames");
    if (!owners.isEmpty() && numberOr(owners, 0) > 2)
        set(row, "OwnNames", QStringLiteral("2"));

    if (type == ctSalvage) {
        set(row, "VehicleStatus", QStringLiteral("U"));
        set(row, "LienNames", QStringLiteral("N"));
    }
    if (!ctx_.directMode && ctx_.importExtension == QLatin1String("REY") && type != ctDealer && type != ctV &&
        type != ctM && type != ctOutOfState)
        set(row, "Own1Type", QStringLiteral("C"));

    const QString vin = text(row, "VehVIN");
    // Without a VIN, a decoder or a match, this block leaves the vehicle fields and weights alone.
    if (!vin.isEmpty() && decoder_) {
        const DecodedVehicle vehicle = decoder_(vin);
        if (vehicle.decoded) {
            if (text(row, "VehYear").isEmpty())
                set(row, "VehYear", TGlobal::ExpandYear(vehicle.modelYear));
            if (RegDataModule) {
                const QString make = text(row, "VehMake");
                // The imported make stays only when the lookup knows it; otherwise the lookup of
                // the decoder's make replaces it, even with an empty result.
                if (make.isEmpty() || RegDataModule->DmvMakeOfPolk(make.trimmed()).isEmpty())
                    set(row, "VehMake", RegDataModule->DmvMakeOfPolk(vehicle.make));
                const QString body = text(row, "VehBody");
                if (body.isEmpty() || RegDataModule->QelBodyCodeOfDesc(body.trimmed()).isEmpty())
                    set(row, "VehBody", DecoderBodyIfKnown(vehicle.body));
            }
            if (!vehicle.fuel.isEmpty())
                set(row, "VehFuel", vehicle.fuel);
            set(row, "VehGVW", ChooseWeight(ctx_.weightImport, text(row, "VehGVW"), vehicle.weight));
            // Must run before SetWeightClass, which refills an empty VehGVW from the gross weight.
            // With weightImport 1, an imported VehGrossWeight of 6000 and decoder weight 0, VehGVW
            // is emptied here and becomes 6000 there.
            if ((ctx_.weightImport == 1 || ctx_.weightImport == 2) && (vehicle.weight == 0 || vehicle.weight == 9999))
                set(row, "VehGVW", QString());
            const QString bodyClass =
                RegDataModule ? RegDataModule->BodyVehicleClass(QStringLiteral("PolkBodyCode"), vehicle.body.left(3))
                              : QString();
            SetWeightClass(row, ctx_.weightImport, vehicle, bodyClass);
        }
    }

    // The lookup's result replaces InsCode even when it is empty, so an unknown or ambiguous
    // insurer name clears an imported code.
    const QString insurer = text(row, "InsCo");
    if (!insurer.isEmpty())
        set(row, "InsCode", InsurerCodeOf(insurer));

    if (!ctx_.directMode && ctx_.importExtension == QLatin1String("UCS")) {
        if (!text(row, "Lien1LastName").isEmpty())
            set(row, "Lien1Code", LienCodeOf(text(row, "Lien1LastName"), text(row, "Lien1City"), text(row, "Lien1Zip")));
        if (!text(row, "Lien2LastName").isEmpty())
            set(row, "Lien2Code", LienCodeOf(text(row, "Lien2LastName"), text(row, "Lien2City"), text(row, "Lien2Zip")));
    }
}

// With 5200 imported and 6000 decoded, modes 0 and 1 give 5200, 2 gives 6000 and 3 gives empty;
// mode 1 takes the 6000 when the import is blank.
QString TImportCompletion::ChooseWeight(int weightImport, const QString& imported, std::uint16_t decoderWeight) {
    switch (weightImport) {
    case 0:
        return imported;
    case 1:
        return imported.trimmed().isEmpty() ? QString::number(decoderWeight) : imported;
    case 2:
        return QString::number(decoderWeight);
    case 3:
        return QString();
    default:
        return imported;
    }
}

// Class 7000 accepts whatever weight; 26000 accepts 25001 to 26000. A blank or unreadable class
// counts as 0 and matches nothing, which SetWeightClass relies on for trucks.
bool TImportCompletion::WeightClassMatches(const QString& weightClass, const QString& weight) {
    const int c = numberOr(weightClass, 0);
    const int w = numberOr(weight, 0);
    if (c == 7000)
        return true;
    if (c == 10000)
        return w >= 7001 && w <= 10000;
    if (c > 10000)
        return w <= 80000 && w <= c && w > c - 1000;
    return false;
}

QString TImportCompletion::TruckWeightClass(int w) {
    if (w < 1 || w > 80000)
        return QString();
    if (w <= 7000)
        return QStringLiteral("07000");
    if (w <= 10000)
        return QStringLiteral("10000");
    // Rounds up to a full thousand by integer division: 25200 gives 26199 / 1000 = 26, so 26000,
    // while 26000 itself stays 26000.
    return QString::number((w + 999) / 1000 * 1000);
}

void TImportCompletion::SetWeightClass(db::DataSet& row, int weightImport, const DecodedVehicle& vehicle,
                                       const QString& bodyClass) {
    // Has to be read before the next line fills the field; afterwards an imported weight and a
    // decoder weight look alike.
    const bool wasBlank = text(row, "VehGrossWeight").isEmpty();
    set(row, "VehGrossWeight", ChooseWeight(weightImport, text(row, "VehGrossWeight"), vehicle.weight));
    // 9999 doubles as the mark for a missing or unreadable weight, and no class is computed for
    // it.
    const int w = numberOr(text(row, "VehGrossWeight"), 9999);
    if (text(row, "VehGVW").isEmpty() && w != 9999 && (weightImport == 1 || weightImport == 2))
        set(row, "VehGVW", QString::number(w));
    // Modes 0 and 3 end here, and so does mode 1 when the import brought a gross weight; the
    // weight chosen above then stays in VehGrossWeight. The test for an empty class also guards
    // at(0) below.
    if (bodyClass.isEmpty() || w == 9999 || !(weightImport == 2 || (weightImport == 1 && wasBlank)))
        return;
    const QChar letter = bodyClass.at(0).toUpper();
    QString weightClass;
    if (letter == QLatin1Char('A') || letter == QLatin1Char('M')) {
        weightClass = w <= 3700 ? QStringLiteral("3700") : QStringLiteral("3701");
    } else if (letter == QLatin1Char('T')) {
        // A class already filled is computed from W as a blank one is, so a
        // truck never keeps an empty class.
        weightClass = TruckWeightClass(w);
        // The class comes from the gross weight but must fit VehGVW: with w 25200 and VehGVW 9000,
        // class 26000 fails and becomes 07000. An empty class, as w 0 gives, fails the same way.
        if (!WeightClassMatches(weightClass, text(row, "VehGVW")))
            weightClass = QStringLiteral("07000");
    } else if (w > 0) {
        weightClass = w <= 3700 ? QStringLiteral("3700") : QStringLiteral("3701");
    }
    set(row, "VehGrossWeight", weightClass);
}

QString TImportCompletion::DecoderBodyIfKnown(const QString& decodedBody) {
    if (decodedBody.isEmpty())
        return QString();
    db::Query q(db::Database::TblsAlias);
    q.addSql(QStringLiteral("select POLKBodyCode from Body where POLKBodyCode = :Code"));
    q.setParam(QStringLiteral("Code"), decodedBody);
    q.open();
    const bool known = !q.isEmpty();
    q.close();
    return known ? decodedBody : QString();
}

QString TImportCompletion::InsurerCodeOf(const QString& name) {
    db::Query q(db::Database::BaseAlias);
    q.addSql(QStringLiteral("select Code from Insco where Name = :Name"));
    q.setParam(QStringLiteral("Name"), name);
    QString code = singleCode(q, QStringLiteral("Code"));
    // Pads to four characters, 12 to 0012; the empty test keeps an unknown insurer from becoming
    // 0000.
    if (!code.isEmpty() && code.size() < 4)
        code = code.rightJustified(4, QLatin1Char('0'));
    return code;
}

// Name, city and the first five characters of the zip must all match, so 21201-1234 is looked up
// as 21201. Matching rows with different codes give an empty result.
QString TImportCompletion::LienCodeOf(const QString& name, const QString& city, const QString& zip) {
    db::Query q(db::Database::BaseAlias);
    q.addSql(QStringLiteral("select LienCode from Lien where Name = :Name and City = :City and Zip = :Zip"));
    q.setParam(QStringLiteral("Name"), name);
    q.setParam(QStringLiteral("City"), city);
    q.setParam(QStringLiteral("Zip"), zip.left(5));
    return singleCode(q, QStringLiteral("LienCode"));
}
