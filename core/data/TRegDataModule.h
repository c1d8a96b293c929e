#pragma once

#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QChar>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>

// A name and address exchanged with the owner, lienholder and insurer tables.
// Each field keeps at most its width (longer values are cut on assignment).
struct TNameAddressRec {
    QString Id;              // 13: customer id, lien code or insurer code
    QString Name;            // 45
    QString Address;         // 30
    QString City;            // 30
    QString State;           // 2
    QString Zip;             // 9
    QString ExemptionNumber; // 12
    QString County;          // 22
    QString Continuation;    // 45

    // Cuts every field to its width.
    void Fit();
    void Clear() { *this = TNameAddressRec(); }
};

// Which table and key LookupNameAddress searches.
enum class NameAddressKind {
    OwnerById = 0,
    OwnerByName = 1,
    LienByCode = 2,
    PrivateLienByName = 3,
    InsurerByCode = 4,
    InsurerByName = 5,
};

// The registration data module: the deal, inquiry, template and reference
// tables every window works on, the company switch, the rules that run when
// deal rows are deleted, and the deal-level services (look-ups, code texts,
// corrections, document lists, reminders).
class TRegDataModule {
    // The deal table the windows show and its detail: reached only through
    // ShownDeal (core/shown/ShownDeal.h), which only the windows' rooms may
    // include. Declared first, as the module's other datasets follow them.
    friend class ShownDeal;
    db::Table RegTbl;   // Regt of the company; master of Regt2Tbl
    db::Table Regt2Tbl; // Regt2, detail of RegTbl on Control

public:
    TRegDataModule();
    ~TRegDataModule();
    TRegDataModule(const TRegDataModule&) = delete;
    TRegDataModule& operator=(const TRegDataModule&) = delete;

    // ---- datasets ---------------------------------------------------------------
    // (The deal table the windows show is private, above: a run finds and
    // writes its deals through a cursor of its own, core/data/RunDealCursor.h.)
    db::Table RegCommTbl;
    db::Table RegImportTbl;
    db::Table RegPurgeTbl;
    db::Table RegCorrTbl;
    db::Table InqTbl;
    db::Table InqArchTbl;
    db::Table InqRegTbl;
    db::Table DefTemplateTbl;
    db::Table FindKeyTbl; // a second cursor on DefTemplate, to find free ids
    db::Table DefaultsTbl;
    db::Table MakeTbl;
    db::Table BodyTbl;
    db::Table PlateTbl;
    db::Table VehicleClassTbl;
    db::Table CompanyTbl;
    db::Table OwnerTbl;
    db::Table LienTbl;
    db::Table InsTbl;
    db::Query BaseQuery;
    db::Query TblsQuery;
    db::Query ZipQry;
    db::Query RegQuery;
    db::Query TempTagQuery;
    db::Query qryTempTag;

    // Stands the deal's detail cursor on the deal's detail row as stored now
    // when it stands on none: a row another station started since this one
    // read the deal (an imported deal gets its row with its first save) is
    // the row an edit writes, under the same check of what was shown as any
    // edit; an edit of the empty cursor would start a second row.
    void FollowStoredDealDetail();

    // Gives a cursor on the company's deals and one on their detail rows the
    // rules of the deal tables: the detail follows the deal (opened and
    // closed with it, standing on the deal's row), an edit of a deal starts
    // the edit of its detail row (a new one when it has none), a cancel
    // cancels it, and a deleted deal takes its detail row and its linked
    // admin-flags deal with it unless the host has had that deal. RegTbl and
    // every RunDealCursor are wired so; the module outlives both cursors.
    void WireDealCursor(db::Table& deals, db::Table& details);

    // The dataset of that component name ("InqTbl", "MakeTbl" ...), or
    // nullptr; the windows' deal cursor is none of them.
    db::DataSet* FindDataSet(const QString& componentName) const;

    // The windows' deal cursor and its detail read their rows again, staying
    // on the deal they stood on: a run wrote deals a window may show, and a
    // cursor sees another's change of the row it stands on only when it
    // moves. Nothing is written: a cursor a window is editing is left alone.
    void RereadShownDeal();
    // A field of the deal the windows' cursor stands on, as read ("" when
    // it stands on none): for a lower layer that follows the deal shown.
    QString ShownDealField(const QString& field);

    // ---- hand-over lists ----------------------------------------------------------
    // Control numbers handed from the registration list to the entry form on
    // the clerk's command (Open, Transmit, New: none), sorted, each with the
    // deal's status letter; EditListReady while a hand-over waits to be
    // taken. The inquiry references the inquiry list hands to the inquiry
    // window the same way, each with its ready mark ("M").
    QMap<QString, QChar> EditList;
    bool EditListReady = true;
    QMap<QString, QChar> InqEditList;
    bool InqEditListReady = true;
    QString PendingAdminFlagsControl;

    // ---- databases and company -------------------------------------------------
    // 0 dbBase (DATA), 1 dbTbls (TBLS), 2 dbCompany (the active company's folder).
    void SetDatabasePath(int which);
    void SwitchCompany();
    void OpenLookupTables();
    void CloseLookupTables();
    void EmptyRegtComm();

    // ---- templates ----------------------------------------------------------------
    int CurrentTemplateId();
    QString CurrentTemplateName();
    void LocateTemplate(const QString& description);
    // Appends every template's description with its id.
    void ListTemplates(QStringList& names, QList<int>& ids);

    // ---- code texts ---------------------------------------------------------------
    static QString StatusText(const QString& status);
    // The status as the deal lists and the entry form show it: StatusText,
    // and for a deal the host holds as pending (status P, or R once the form
    // counts it ready with the host's pending answer "0P" in `transStat`)
    // the words that a second Transmit completes it. An F&I station (type
    // 1) resends only temporary tags, so it gets the words only for those.
    static QString StatusCaption(const QString& status, const QString& transStat, const QString& plateTagCode,
                                 int stationType);
    // The type text of `code`; a new deal's ("N", "NR") depends on the
    // deal's own PlateEmissionCode and EmisTestType: the first form reads
    // them from the deal table's current row.
    QString PlateTagCodeText(const QString& code);
    static QString PlateTagCodeText(const QString& code, const QString& plateEmissionCode,
                                    const QString& emisTestType);
    static QString FormTransactionCode(const QString& plateTagCode, const QString& plateType,
                                       const QString& oldPlateType, const QString& emisTestType,
                                       const QString& plateEmissionCode);
    // The first owner's name as the list shows it, of the deal table's
    // current row; the second form of the deal's name fields.
    QString OwnerDisplayName();
    static QString OwnerDisplayName(const QString& own1Type, const QString& lastName, const QString& firstName,
                                    const QString& middleName);
    // The same name written into `name` (its room kept), for a reader that
    // makes one for each of many deals.
    static void OwnerDisplayNameInto(QString& name, QStringView own1Type, QStringView lastName,
                                     QStringView firstName, QStringView middleName);
    // The one join of a deal's name fields. The entry form keeps the typed
    // first and middle names as their first 20 characters in the first-name
    // field and the rest in the middle-name field, so a first name of 20 or
    // more characters runs on into the middle name without a blank.
    static constexpr int FirstNameWidth = 20;
    static QString JoinNames(const QString& first, const QString& last);
    // JoinNames(first, last), a blank and the suffix: with first, middle and
    // last name the name in reading order.
    static QString JoinNamesSuffix(const QString& first, const QString& last, const QString& suffix);
    // Last name first: the last name, ", " and the joined first and middle
    // names, trimmed.
    static QString JoinNamesLastFirst(const QString& last, const QString& first, const QString& middle);
    // The first and middle name as two printed values: a first-name field cut
    // at its 20th character gives the whole typed name as first name and no
    // middle name.
    static std::pair<QString, QString> FirstAndMiddle(const QString& first, const QString& middle);
    static QString PadCode(const QString& code);

    // ---- single-value look-ups ------------------------------------------------------
    QString DmvMakeOfPolk(const QString& polkMakeCode);
    QString MakeFullName(const QString& dmvMakeCode);
    QString DmvMakeOfName(const QString& prefix);
    QString BodyDmvCode(const QString& keyField, const QString& value, bool errFlag);
    QString BodyVehicleClass(const QString& keyField, const QString& value);
    QString VehicleBodyClass(const QString& vehicleClass);
    QString OwnerName(const QString& customerId);
    QString QelBodyCodeOfDesc(const QString& dmvBodyDesc);
    bool GvwRequired(const QString& bodyCode, const QString& useType, const QString& vehicleClass);
    bool IsPlateSwitchCode(const QString& code);
    // A temporary tag (PlateTagCode X or XI) of the company is pending (P);
    // false also when the database cannot answer.
    bool HasOpenTempTags();
    bool ZipLookup(const QString& zip, QStringList& cities, QString& county, QString& state);

    // ---- names and addresses --------------------------------------------------------
    void LookupNameAddress(NameAddressKind kind, TNameAddressRec& rec);
    // Stores the customer of `rec` (ID, name, continuation, address, county,
    // exemption number) in the saved customers, over the row of its ID in any
    // letters or as a new row; nothing when the name is empty.
    void SaveOwner(const TNameAddressRec& rec);
    // Gives the deal `oldControl` the number `newControl`: its Regt row (with
    // `status` as TransactionStatus, and a TransStat of exactly "0" cleared)
    // and its Regt2 row, in one transaction. Throws db::Error, changing
    // nothing, when the new number is taken or the deal is gone.
    void RenameDeal(const QString& oldControl, const QString& newControl, const QString& status);

    // ---- item lists ("description|code") -------------------------------------------
    void FillPlateCategories(QStringList& items);
    void FillPlateTypes(QStringList& items);
    void ListMakes(QStringList& list, bool mapItems);
    void ListBodies(QStringList& list);
    void ListVehicleClasses(QStringList& list);
    void ListInsurers(const QString& orderBy, QStringList& list);
    void ListPrivateLienholders(const QString& orderBy, QStringList& list);
    void ListBodyUseTypes(QStringList& list, const QString& bodyCode);
    void ListUseVehicleClasses(QStringList& list, const QString& bodyCode, const QString& useType);
    // The reference codes of one list of Lookup.db (its TABLENAME, "TAGRR" the
    // tag return's reasons): "DESCRIPTION|CODE", sorted.
    void ListLookupCodes(QStringList& list, const QString& tableName);
    static void ListGrossWeights(QStringList& list, const QString& kind, const QString& exclude, int low, int high,
                                 bool codedItems);

    // ---- corrections and document lists --------------------------------------------
    void BeginCorrection();
    void SnapshotForCorrection(const QStringList& controls);
    void RestoreFromCorrection();
    void EmptyCorrection();
    QString CorrectionField(const QString& fieldName);
    void DocumentListOfDeal(const QString& control, db::DataSet& regt, db::DataSet& regt2);
    void DocumentSectionsOfDeal(const QString& control, db::DataSet& regt, db::DataSet& regt2);
    // Further complete entries the entry form collects for the next packing.
    QString PendingSection9Extras;

    // ---- temporary tags, reminders, document bundles --------------------------------
    // A completed temporary tag of `tableName` copied to a new deal of the
    // type `number` under the number the "Change Control Number" question
    // gives; `control` becomes it. A lease keeps its lessee where every
    // deal's entry form reads it and its owner count as stored
    // (LesseeColumns); a second owner it holds beside its lessee is kept and
    // the clerk told that the form does not show one.
    bool ChangeTempTagControl(QString& control, const QString& tableName, int number);
    void PendingDealsReminder();
    void UnsubmittedDocumentsReminder();
    // The document sections of the deal `control` unpacked into its detail
    // row and its document bundle asked for (the bundle's id kept there, the
    // deal marked when it has documents), the deal found and written by its
    // key through a cursor of its own (a step of a recovery run).
    void RequestDocumentBundle(const QString& control);
    // Why a deal whose linked admin-flags deal is `linkedControl` may not
    // be deleted ("" when it may): the host has had the admin-flags deal.
    // Asked inside the deletion's transaction, it reads what the deletion
    // will find.
    QString AdminFlagsKeepDeal(const QString& linkedControl) const;

private:
    void WireDealTable(db::Table& table);
    void DealBeforeDelete(db::DataSet& ds, db::Table* details);
    void DealAfterDelete(db::DataSet& ds);
    void EnsureFavoriteColumns();
    // Opens `query` with `lines` and bound `params`, runs `read` over it, closes it.
    void RunQuery(db::Query& query, const QStringList& lines, const QVariantList& params,
                  const std::function<void(db::Query&)>& read);
    QString FirstValue(db::Query& query, const QString& table, const QString& resultColumn,
                       const QString& keyColumn, const QString& value);

    QHash<QString, db::DataSet*> byName_;
};

// The one registration data module, made at start-up by the main window.
extern TRegDataModule* RegDataModule;
