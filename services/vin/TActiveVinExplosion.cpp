/*
 * Routes VIN decoding to one of two decoders and answers every result query from the decoder
 * selected at that moment. The first call that needs the choice goes through UsesWeb(), which runs
 * a warm-up decode; later calls reuse the stored flag. While the web decoder works on a VIN it
 * calls back into OnGetVinInfo(), which fetches the values, stores them in the sender and may
 * switch the flag to the library decoder. The rule lines read at construction serve
 * CheckHistoryRules(). InstallActiveVinServices() exposes both jobs to the rest of the program
 * through vinServices().
 */
#include "services/vin/TActiveVinExplosion.h"

#include "core/config/TQELApplication.h"
#include "host/VinServices.h"
#include "host/exchange/TCacheValues.h"
#include "platform/CiPath.h"
#include "platform/Clock.h"
#include "services/vin/TQelVINExplosion.h"
#include "services/vin/TVINExplosion.h"
#include "services/web/TVinParams.h"
#include "services/vin/VinDecoder.h"
#include "services/web/WebServiceStandIn.h"
#include "services/web/WebServices.h"

#include <QFile>
#include <QHash>

TActiveVinExplosion* ActiveVinExplosion = nullptr;

namespace {

// Text that is not a whole number counts as 0: " 25 " gives 25, while "25.5" and an empty text
// give 0. The rule tests below rely on this, as 0 there means "no limit" for a year range and "no"
// for a flag.
int wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

TActiveVinExplosion::TActiveVinExplosion(TVINExplosion* vinDecoder, TQelVINExplosion* qelVinDecoder,
                                         TCacheValues* cache)
    : vinDecoder_(vinDecoder), qelVinDecoder_(qelVinDecoder), cache_(cache) {
    // The built-in web-service stand-in answers VIN data from this decoder's
    // data set.
    if (auto* standIn = dynamic_cast<WebServiceStandIn*>(&webServices()))
        standIn->SetVinDataSource(&VinDecoder::WebVinData);

    // The handler captures this object, so it must not outlive it; the destructor takes it off
    // again.
    if (qelVinDecoder_)
        qelVinDecoder_->SetOnGetVinInfo([this](TQelPolkVIN& sender) { OnGetVinInfo(sender); });

    // Without paths or a readable file the rule list stays empty, and CheckHistoryRules() then
    // answers false for every vehicle.
    if (AppPaths) {
        QFile file(plat::ciPath(AppPaths->TblsDir + QStringLiteral("HistoryRules.txt")));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            while (!file.atEnd())
                historyRules_.append(QString::fromLatin1(file.readLine()).remove(QLatin1Char('\n')).remove(
                    QLatin1Char('\r')));
        }
    }

}

// Const because the getters call it, with the choice kept in mutable members. The first getter can
// therefore run a whole web decode.
bool TActiveVinExplosion::UsesWeb() const {
    if (!roadChosen_) {
        // Warm-up: a decode on the web decoder chooses the road. Chosen
        // first, as the warm-up's own answer reports back here.
        roadChosen_ = true;
        try {
            // Caught below, so a missing web decoder selects the library road like a failed
            // warm-up call does.
            if (!qelVinDecoder_)
                throw std::runtime_error("no web decoder");
            qelVinDecoder_->SetVIN(QLatin1String(WarmUpVIN));
            useQelDecoder_ = true;
        } catch (...) {
            useQelDecoder_ = false;
        }
    }
    // True implies that qelVinDecoder_ is set, since the flag is raised only after a call through
    // it. Callers use the pointer without testing it for that reason.
    return useQelDecoder_;
}

TActiveVinExplosion::~TActiveVinExplosion() {
    // The web decoder is used here, so it must still exist when the facade is destroyed.
    if (qelVinDecoder_)
        qelVinDecoder_->SetOnGetVinInfo(nullptr);
    // A newer facade may already have taken the global pointer; only this object's own entry is
    // reset.
    if (ActiveVinExplosion == this)
        ActiveVinExplosion = nullptr;
}

void TActiveVinExplosion::DecodeVIN(const QString& vin) {
    const QString trimmed = vin.trimmed();
    if (UsesWeb()) {
        qelVinDecoder_->SetVIN(trimmed);
    } else if (vinDecoder_) {
        try {
            vinDecoder_->SetVIN(trimmed);
        } catch (const EDLLLoadError&) {
            // Its data could not be loaded (said in the error log): as without a decoder.
        }
    }
}

// Runs inside the web decoder's SetVIN(), by way of TQelPolkVIN::GetVinInfo(). Whatever it stores
// in the sender is what that decode goes on to read.
void TActiveVinExplosion::OnGetVinInfo(TQelPolkVIN& sender) {
    const QString vin = sender.VehVIN.trimmed();
    // The same condition as in GetVinInfo(), so a direct call does not repeat a request for the
    // cached VIN either.
    if (vin == sender.VinInfo().VIN() && !sender.ForceVinRefresh)
        return;
    if (vin.isEmpty()) {
        // An empty VIN forgets the last answer without asking the service.
        sender.ClearVinInfo();
        return;
    }
    bool toLibrary = false;
    try {
        TCacheValues& cache = cache_ ? *cache_ : CacheValues();
        const VinDataResult result = RequestVinData(cache, vin, sender.ShowXML, sender.LogEvent);
        sender.FillVinInfo(result.ok, result.values);
        toLibrary = result.useLibraryDecoder;
    } catch (...) {
        // The new VIN must not keep the previous vehicle's answer.
        sender.FillVinInfo(false, QStringList());
        toLibrary = true;
    }
    // Outside the warm-up no line raises this flag again, so the switch lasts as long as the
    // object.
    if (toLibrary)
        useQelDecoder_ = false;
}

// All the getters follow this pattern: the road is looked up on each call, and without a library
// decoder the text is emptied, so the caller's old content never survives.
void TActiveVinExplosion::GetBody(QString& text) const {
    if (UsesWeb())
        text = qelVinDecoder_->Body;
    else
        text = vinDecoder_ ? vinDecoder_->Body : QString();
}

void TActiveVinExplosion::GetFuel(QString& text) const {
    if (UsesWeb())
        text = qelVinDecoder_->Fuel;
    else
        text = vinDecoder_ ? vinDecoder_->Fuel : QString();
}

void TActiveVinExplosion::GetMake(QString& text) const {
    if (UsesWeb())
        text = qelVinDecoder_->Make;
    else
        text = vinDecoder_ ? vinDecoder_->Make : QString();
}

void TActiveVinExplosion::GetModel(QString& text) const {
    // The model text the entry form shows: the spelled name, else the code.
    if (UsesWeb())
        text = qelVinDecoder_->ModelText.isEmpty() ? qelVinDecoder_->Model : qelVinDecoder_->ModelText;
    else if (vinDecoder_)
        text = vinDecoder_->ModelText.isEmpty() ? vinDecoder_->Model : vinDecoder_->ModelText;
    else
        text.clear();
}

void TActiveVinExplosion::GetModelYear(QString& text) const {
    if (UsesWeb())
        text = qelVinDecoder_->ModelYear;
    else
        text = vinDecoder_ ? vinDecoder_->Year : QString();
}

void TActiveVinExplosion::GetVehicleType(QString& text) const {
    if (UsesWeb())
        text = qelVinDecoder_->VehType;
    else
        text = vinDecoder_ ? vinDecoder_->VehType : QString();
}

std::uint16_t TActiveVinExplosion::GetWeight() const {
    if (UsesWeb())
        return qelVinDecoder_->Weight;
    return vinDecoder_ ? vinDecoder_->Weight : 0;
}

bool TActiveVinExplosion::CheckDigitValid() const {
    if (UsesWeb())
        return qelVinDecoder_->CheckDigitValid;
    return vinDecoder_ && vinDecoder_->CheckDigitValid;
}

// A missing library decoder gives false, which does not mean that a match was found.
bool TActiveVinExplosion::NoMatch() const {
    if (UsesWeb())
        return qelVinDecoder_->NoMatch;
    return vinDecoder_ && vinDecoder_->NoMatch;
}

// The class selects the rule lines: a T with body MH is judged by lines for "O", not by those for
// "T". "*" fits no line in CheckHistoryRules(), so an M with body AT gets false there.
QString TActiveVinExplosion::VehicleClassForRules(const QString& vehicleType, const QString& body) {
    const QString type = vehicleType.trimmed().toUpper();
    const QString b = body.trimmed().toUpper();
    if (type == QLatin1String("P"))
        return type;
    if (type == QLatin1String("T"))
        return (b == QLatin1String("ST") || b == QLatin1String("MH") || b == QLatin1String("TR")) ? QStringLiteral("O")
                                                                                                  : type;
    if (type == QLatin1String("M"))
        return b == QLatin1String("AT") ? QStringLiteral("*") : type;
    return QStringLiteral("*");
}

bool TActiveVinExplosion::CheckHistoryRules(const QString& body, const QString& vehicleType,
                                            const QString& currentTagType, const QString& modelYear,
                                            const QString& weight) {
    const int currentYear = plat::clock().today().year();
    const QString b = body.trimmed().toUpper();
    const QString t = currentTagType.trimmed().toUpper();
    const int w = wholeNumber(weight);
    const int y = wholeNumber(modelYear);
    const QString cls = VehicleClassForRules(vehicleType, b);
    // The comma is part of the key, so a line is considered only if one directly follows the
    // class; "VEHICLETYPE=P" at the end of a line is passed over.
    const QString key = QStringLiteral("VEHICLETYPE=") + cls + QLatin1Char(',');

    bool result = false;
    for (const QString& line : historyRules_) {
        const QString upper = line.toUpper();
        if (!upper.contains(key))
            continue;
        // Each line stands on its own: a key it lacks is absent.
        QHash<QString, QString> items;
        for (const QString& item : upper.split(QLatin1Char(','))) {
            const int eq = item.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            // Splitting at the first "=" leaves later ones in the value. When a key occurs twice
            // in a line, the last value wins.
            items.insert(item.left(eq).trimmed(), item.mid(eq + 1).trimmed());
        }
        const QString ruleClass = items.value(QStringLiteral("VEHICLETYPE"));
        bool match = !ruleClass.isEmpty() && ruleClass != QLatin1String("*") && ruleClass == cls;
        // The weight is tested only when both keys are present. With WEIGHT=6000, a weight of 6000
        // fails GT and passes LE; any other criteria text rejects the line.
        if (match && items.contains(QStringLiteral("WEIGHT")) && items.contains(QStringLiteral("WEIGHTCRITERIA"))) {
            const int limit = wholeNumber(items.value(QStringLiteral("WEIGHT")));
            const QString criteria = items.value(QStringLiteral("WEIGHTCRITERIA"));
            if (criteria == QLatin1String("GT"))
                match = w > limit;
            else if (criteria == QLatin1String("LE"))
                match = w <= limit;
            else
                match = false;
        }
        // The limits are ages in years, both inclusive. In 2024, low 25 and high 30 accept model
        // years 1994 to 1999. A limit that is 0, absent or unreadable is not applied.
        if (match && (items.contains(QStringLiteral("YEARRANGELOW")) || items.contains(QStringLiteral("YEARRANGEHIGH")))) {
            const int low = wholeNumber(items.value(QStringLiteral("YEARRANGELOW")));
            const int high = wholeNumber(items.value(QStringLiteral("YEARRANGEHIGH")));
            if (low > 0)
                match = currentYear - low >= y;
            if (match && high > 0)
                match = y >= currentYear - high;
        }
        // Only a line that has this key with a value other than 1 looks at the tag type, and it
        // then rejects types starting with N.
        if (match && items.contains(QStringLiteral("ALLOWMODIFICATION")) &&
            wholeNumber(items.value(QStringLiteral("ALLOWMODIFICATION"))) != 1)
            match = !t.startsWith(QLatin1Char('N'));
        if (match) {
            // The first fitting line decides, even when its RESULT is not 1, so the order of lines
            // in the file matters: special cases must stand before general ones.
            result = wholeNumber(items.value(QStringLiteral("RESULT"))) == 1;
            break;
        }
    }
    historyRulesResult_ = result;
    return result;
}

// Both functions read the global pointer at each call instead of capturing it, so one registration
// keeps working when the facade is replaced.
void InstallActiveVinServices() {
    vinServices().explode = [](const QString& vin) {
        TActiveVinExplosion* decoder = ActiveVinExplosion;
        if (!decoder) {
            VinDecodeResult result = DecodeVin(vin);
            result.noMatch = !result.decoded || result.status == 2;
            return result;
        }
        // An empty decode first, so nothing of the previous VIN is left over.
        try {
            // On the web road this clears the cached VIN, so the next decode requests the data
            // again even for the VIN decoded last. A failure here is dropped, while one from the
            // real decode reaches the caller.
            decoder->DecodeVIN(QString());
        } catch (...) {
        }
        decoder->DecodeVIN(vin);
        VinDecodeResult result;
        result.decoded = true;
        result.checkDigitValid = decoder->CheckDigitValid();
        result.noMatch = decoder->NoMatch();
        decoder->GetMake(result.make);
        decoder->GetBody(result.body);
        decoder->GetModelYear(result.year);
        decoder->GetModel(result.model);
        decoder->GetFuel(result.fuel);
        decoder->GetVehicleType(result.vehicleType);
        result.weight = decoder->GetWeight();
        // No match outranks the check digit: an unmatched VIN with a valid check digit still gives
        // 2.
        result.status = result.noMatch ? 2 : (result.checkDigitValid ? 0 : 1);
        return result;
    };
    vinServices().historyRules = [](const QString& body, const QString& vehicleType, const QString& tagType,
                                    const QString& modelYear, const QString& weight) {
        TActiveVinExplosion* decoder = ActiveVinExplosion;
        if (!decoder)
            return false;
        // An empty body is taken from the last decode, so explode has to run first for the same
        // vehicle. The other arguments are used as passed.
        QString decodedBody = body;
        if (decodedBody.isEmpty())
            decoder->GetBody(decodedBody);
        return decoder->CheckHistoryRules(decodedBody, vehicleType, tagType, modelYear, weight);
    };
}
