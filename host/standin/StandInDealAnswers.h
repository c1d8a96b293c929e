#pragma once

#include "host/standin/HostStandIn.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The stand-in host's default answer to deal requests (kind 0), answering
// the way the state does from the host store of the requesting account:
//
// - Fee schedule (collection "FeeSchedule", key PlateTagCode): rows of
//   months, heaviest empty weight and fee amounts in cents; the first row
//   whose months equal RegMonths (0: any) and whose weight limit is not below
//   VehEmptyWeight gives the fees, of which a deal is charged those its kind
//   is charged (StandInDealKinds: no title fee on a renewal, no fee on a
//   tag return or an address change).
// - Pools "Plate", "Sticker" and "TempTag": the plate (into Plate) and
//   sticker (into Lien1FirstName, the deal's sticker number) a deal gets
//   when its request carries none and its kind gets them from the host
//   (StandInDealKinds: a renewal a sticker, a title only, a transfer, a
//   duplicate registration or an admin-flags deal neither); temporary tags
//   for X/XI deals (into Plate,
//   with the tag's expiry in PlateExpDate when the request has none: 60 days
//   from the delivery date, 91 for a reissue, 14 for an in-transit tag). A
//   pool that ran out is answered as the host does: a refusal ("NO PLATES
//   AVAILABLE - INVENTORY EXHAUSTED"), never an acceptance without the item.
//   Items a preliminary answer issued are held for the deal until its real
//   transaction is accepted; an answer that was a fee estimate gives them
//   back at once, and a hold whose real transaction was refused or never
//   came (an abandoned commit, no answer, a deal deleted before it) goes back
//   when its session ends (EndSession). A later preliminary answer for the
//   same deal keeps the held items its request still carries and gives back
//   the others.
// - One register of those numbers: a request carrying a number the host
//   chose for a deal and took back into its pool is refused ("PLATE 2DM0002
//   NOT ISSUED TO THIS DEAL"); a pool's number the host never issued that a
//   request carries (the dealer's own) is taken for that deal like an issued
//   one (a fee estimate takes nothing); and a new issue (kind N, X, XI or none) carrying a number issued to or
//   held for another deal, or recorded on another new issue that is not
//   backed out, is refused
//   ("PLATE 2DM0002 ALREADY ISSUED"); renewals, transfers and tag returns
//   carry the vehicle's registered plate and are not refused for it.
// - Admin flags (collection "AdminFlags", key plate): a real transaction on
//   a flagged plate is refused with the number of flags in DisabledCode, the
//   amount due in cents in Fee2 and the plate to clear in TradeMake and
//   TradePlateType; an AF deal clears the flags of its plate.
// - DMV records (collection "DmvRecords", key VIN): the name and address the
//   state holds; a differing owner name is answered with the state's name and
//   OwnChg1 "1", a differing address with the state's address and OwnCheck "1".
// - Registration cards (collection "RegCards", key control, or "*" for every
//   deal of a kind that gets one, StandInDealKinds: no temporary tag, whose
//   registration the dealer prints, no title only, tag return or admin-flags
//   deal): a completed deal whose control has a card gets
//   "REGCARD|<control>.pdf@" in Section9; the card is served by
//   GetRemoteFile under that name.
// - The down switch (record "Down" of collection "Settings"): "2" every deal
//   is answered TransStat "2"; "2R" TransStat "2R"; "silence" no answer
//   (result 3). A session that does not open is the stand-in's OpenResult
//   fault.
//
// Answers: a preliminary request ("PRLM") and a fee estimate get "0", a
// reference in LienA1MiddleName, plate and sticker when missing, the fees,
// EFTAmount and a fee-breakdown line in Msg1; nothing is recorded. A real
// transaction needs a reference the host issued (recorded for the control),
// except kinds without a preliminary phase (SI, AF, CP, BACK, X/XI carrying a
// tag): PEND/RENI/PNDR/PNDS "0P", REGT/RENC "0R", BACK "0X", UPDT and FINQ
// the state recorded. A correction carrying the owner's address the clerk
// chose against the state's record (OwnCheck "A": the address follow-up of
// an accepted deal) is answered "0" with the state the host holds the deal
// in, which it keeps: only the address of its copy of the deal changes. Every
// accepted real transaction carries the processing day
// ("yyyymmdd") in DMVDate and in Own2Character, the transaction date the
// daily reports select on. Temporary tags get OwnA2Suffix = Plate. Required fields
// missing, another company code ("INVALID COMPANY") and an unknown reference
// are refused with TransStat "1" and the reason in Msg1. Every answer echoes
// the request and overlays its own fields; an answer longer than 4095
// characters becomes result 2.
//
// Fees: the schedule's amounts are cents, and so is every fee field of the
// answer: the title fee in Fee3 (besides the host's own four-character
// TitleFee in whole dollars), RegFee the registration or a temporary tag's
// fee, TransferFee, LienFee, Fee4 the surcharge, Fee5 the miscellaneous fee,
// EFTAmount their total. The host's record of an accepted deal keeps them
// field by field (StandInRecorder::KeepDealFees), where the day's posting reads
// them.
//
// Fee amounts and pools are plausible data of this program, not the state's
// tariff.
class StandInDealAnswers {
public:
    static constexpr const char* DemoFileName = "DealAnswersDemo.json";
    static constexpr const char* DownText = "MVA SYSTEM NOT AVAILABLE";
    // The readable line of an accepted preliminary request (and so of a fee
    // estimate), with the total customer fees in dollars.
    static constexpr const char* PreliminaryLine = "PRELIMINARY ACCEPTED - TOTAL CUSTOMER FEES %1.%2";

    // Loads a JSON fixture for `account` in one transaction of the store:
    // {"feeSchedule": {"N": [{"months":24,"maxWeight":3700,"TitleFee":10000,
    //   "RegFee":13500,...}]}, "pools": {"Plate": [...], ...},
    //  "adminFlags": {"1AB2345": {"count":2,"feeCents":3500,"tradeMake":"",
    //   "tradePlateType":""}}, "dmvRecords": {"VIN": {"lastName":...,
    //   "firstName":...,"address":...,"city":...,"state":...,"zip":...}},
    //  "cards": ["A0000001"]}
    // Throws db::Error naming the fault for a document that is not valid JSON.
    static void Load(HostStore& store, const QString& account, const QByteArray& json);
    // Loads the file when the account has no fee schedule yet.
    static bool LoadFileIfEmpty(HostStore& store, const QString& account, const QString& path);

    static void SetDown(HostStore& store, const QString& account, const QString& mode);

    // The default answer (registered for kind 0 by Install).
    static std::optional<int> Answer(StandInExchange& exchange, HostStore& store, QString& reply);
    // The end of a session that sent for `account`: items held for
    // preliminary answers of that session whose real transaction never came
    // go back to their pools (registered for the session's end by Install).
    static void EndSession(HostStore& store, const QString& account, const QString& session);
    static void Install();
    static void Uninstall();

    // Whether a completed deal `control` has a registration card: the
    // fixture's cards name it, or hold "*" and the host's record of the deal
    // is of a kind that gets one.
    static bool HasCard(HostStore& store, const QString& account, const QString& control);
    // A one-page PDF card for `control` (the content GetRemoteFile serves).
    static QByteArray CardPdf(const QString& control);
    // The fee-breakdown line of Msg1 for the given amounts in cents.
    static QString FeeBreakdownLine(qint64 titleFee, qint64 lienFee, qint64 transferFee, qint64 miscFee,
                                    qint64 excise, qint64 total);
};
