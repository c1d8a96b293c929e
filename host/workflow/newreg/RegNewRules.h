#pragma once

#include "host/VinServices.h"

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The rules of the "New Transaction" dialog (TRegNewForm) as plain functions
// over one state struct: which deal types and fields are usable at this
// station for this company and user, what the preload asks the host, and what
// Done writes into the new deal. The dialog only binds its widgets to them.
//
// Deal types are the indexes the setting "NewRegType" stores: 0 Title
// Registration, 3 Duplicate Title, 4 Renewal, 5 Substitute Tag, 6 Substitute
// Sticker, 7 Duplicate Registration, 8 Title Only (9 when a salvage company's
// button is captioned "Salvage Certificate"), 10 60 Day Temp Tag, 11
// In-Transit, 12 Tag Only, 13 Temporary Title Reg, 14 30 Day Metal Tag, 15
// Admin Flags, 16 Tag Return, 18 Tag Transfer, 20 Address Change.
namespace RegNew {

enum DealType : int {
    dtTitleRegistration = 0,
    dtDuplicateTitle = 3,
    dtRenewal = 4,
    dtSubstituteTag = 5,
    dtSubstituteSticker = 6,
    dtDuplicateRegistration = 7,
    dtTitleOnly = 8,
    dtSalvageCertificate = 9,
    dtTempTag60 = 10,
    dtInTransit = 11,
    dtTagOnly = 12,
    dtTemporaryTitleReg = 13,
    dtMetalTag30 = 14,
    dtAdminFlags = 15,
    dtTagReturn = 16,
    dtTagTransfer = 18,
    dtAddressChange = 20,
};

// The buttons of the "Deal Type" group in their layout order (Title Only
// stands for 8 and 9).
const QList<int>& ButtonOrder();
// The caption of a type's button.
QString CaptionOf(int type);

// Who works the dialog: fixed while it is open.
struct Context {
    int stationType = 0;
    QChar companyType = QLatin1Char('D'); // letter of "DRFLSVMBN"
    QString role;                         // two characters
    bool addressChangeAllowed = true;
    int regProcTypeNew = 1; // 0 1-step only, 1 2-step only, 2 the clerk's choice
    int rememberedProc = 0; // "NewTransProc": 0 1-step, 1 2-step
};

// The company of type S at a station not of type 1: the Title Only button is
// "Salvage Certificate" (type 9).
bool SalvageCaptioned(const Context& c);
// The type Title Only's button has for this context (8 or 9).
int TitleOnlyType(const Context& c);
// The visible buttons in display order: role "YN" sees only 60 Day Temp Tag,
// In-Transit and Tag Return, in that order.
QList<int> VisibleTypes(const Context& c);
// Whether the button of `type` is enabled (before any field values count).
bool TypeEnabled(const Context& c, int type);

// The type chosen when the dialog opens, from the remembered "NewRegType".
int InitialType(const Context& c, int remembered);
// The remembered processing mode as 0 1-step / otherwise 2-step.
int RememberedMode(const Context& c);
// 2-step after a deal-type change: Title Registration and Title Only take the
// remembered mode, every other type is 1-step.
bool TwoStepAfterTypeChange(const Context& c, int type);

// The dialog's values the rules read and, where a field becomes disabled,
// empty.
struct State {
    QString control;
    int type = dtTitleRegistration;
    bool twoStep = false;
    bool fastEntry = false;
    // preload
    QString tag, tagType, preloadOwnerId, vin, title;
    // fast entry
    QString ownerType, ownerId, coOwnerId, vehicleType, fastVin, ratedWeight, lienholders, registrationType;
};

// What is enabled (and, for the two type lists, usable).
struct Enabling {
    QMap<int, bool> types;
    bool allDisabled = false; // no control number: every group control is off
    bool oneStep = false, twoStep = false, processingGroup = false, fastEntryBox = false;
    bool templateGroup = false, ownerGroup = false, vehicleGroup = false, fastGroup = false;
    bool preloadOwnerId = false, tag = false, tagType = false, vin = false, title = false;
    bool preload = false, inquiryResults = false, done = false;
    bool fastOwnerId = false, fastCoOwnerId = false;
    // The preload owner customer ID is shown (60 Day Temp Tag, In-Transit)
    // instead of tag, tag type and title number.
    bool ownerIdShown = false;
    QString ownerGroupCaption;
};

// Runs the enabling rules: replaces a chosen type that is no longer usable,
// empties disabled fields in `s` and answers what is enabled.
Enabling Update(const Context& c, State& s);

// One "description|code" list of the fast-entry group.
struct FastEntryLists {
    QStringList registrationTypes, vehicleTypes;
    QString registrationSelected, vehicleSelected; // codes; empty: none
};
FastEntryLists FastEntryListsOf(int type);

// One row of InquiryReg.db the preload makes.
struct PreloadRow {
    QString reference;
    QMap<QString, QString> fields;
};
// The rows of a preload in the order they are sent.
QList<PreloadRow> PreloadRows(const State& s);

// What Done writes for a type.
struct DealTypeRow {
    bool renewalMaker = false; // NewRenewal, else NewRegistration
    bool noDefaults = false;
    QString transType;         // empty: by mode (REGT 1-step, PEND 2-step)
    QString status;
    QString plateTagCode;      // empty: kept from the row
    QMap<QString, QString> extra;
};
DealTypeRow RowOf(int type);
// Fields Done writes into the deal (MsgInd included). `keptPlateTagCode` is
// the row's code for the types that keep it; `preloaded` selects Tag
// Return's MultiDate.
QMap<QString, QString> DoneValues(int type, bool twoStep, bool preloaded, const QString& msgInd,
                                  const QString& keptPlateTagCode);
// The fast-entry values (only those filled).
QMap<QString, QString> FastEntryValues(const State& s);

// A decode of the fast-entry VIN.
struct Decode {
    QString make;      // decoder's make code
    QString body;      // decoder's body code
    QString year;      // two digits
    int weight = 0;    // 9999: none
    int resultCode = 0; // 0: the VIN decoded cleanly
    bool checkDigitValid = false;
};
// The table look-ups the decode rules use.
struct DecodeLookups {
    std::function<QString(const QString&)> dmvMakeOfPolk;
    std::function<bool(const QString&)> bodyKnown;          // POLKBodyCode or DMVBodyCode
    std::function<QString(const QString&)> bodyVehicleClass; // by POLKBodyCode
    std::function<bool(const QString&)> vehicleClassKnown;
};
// "49" -> "2049", "51" -> "1951"; not a number -> "".
QString ExpandDecodedYear(const QString& twoDigits);
// The deal fields the decode gives (only for resultCode 0).
QMap<QString, QString> DecodeValues(const Decode& d, const QString& ratedWeight, const DecodeLookups& lookups);

// The VIN boxes' verdict: 0 valid, 1 invalid, 2 optional (empty). `decode`
// answers a 17-character VIN, read as the inquiry window reads it
// (VinDecodeAccepted); nothing means no decoder is available (the VIN then
// counts as valid).
int VinTest(const QString& vin, const std::function<std::optional<VinDecodeResult>(const QString&)>& decode);

// Why Preload keeps the preload VIN box's `vin` from being sent (empty when
// its VIN test is not invalid): a VIN the decoder cannot match, or one with
// a "?" for a character not known. The box is named as the inquiry window
// names its own.
QString PreloadVinRefusal(const QString& vin,
                          const std::function<std::optional<VinDecodeResult>(const QString&)>& decode);

// Key filters: the tag box drops % ( ) ; < > @ [ \ ] ^ _ ` { | } ~; every
// other field lets only letters, digits, backspace and the copy, paste, cut
// and undo control characters pass.
bool TagKeyAllowed(QChar c);
bool FieldKeyAllowed(QChar c);

// Which of the remembered choices closing writes.
struct Remembered {
    int regType = 0, transProc = 0, inqResults = 0, defTemplate = 0;
};
struct RememberWrites {
    bool transProc = false, inqResults = false, defTemplate = false; // regType: always
};
RememberWrites ToRemember(const Remembered& atCreation, const Remembered& now, int type);

// The preload print setting of an "Inquiry Results" index: Display 2, Print 1,
// Skip 0.
int PreloadPrintOf(int inquiryResults);

} // namespace RegNew
