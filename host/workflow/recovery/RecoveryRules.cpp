/*
 * Holds the decisions of recovering deals from the host as functions on plain values, without
 * table or screen access. One part reads the host's replies: the list of control numbers, its
 * status and the outcome for a single deal. Another decides whether a deal passes the station's
 * filter and brings recovered codes into local form. The last part weighs owner values held here
 * against those returned and words the result for the clerk. No state is kept between calls.
 */
#include "host/workflow/recovery/RecoveryRules.h"

namespace {

// Filter values are compared as texts of at most 20 characters.
QString filterValue(const QString& text) {
    return text.left(20);
}

// Matches the whole kind, so it expects trimmed upper-case text, as RecoveryReplyStatus prepares
// it.
bool isRenewalKind(const QString& kind) {
    static const QStringList renewals{"SR", "SW", "ST", "SS", "D"};
    return renewals.contains(kind);
}

} // namespace

// Fields are counted from 1. In "A,,B" field 3 is "B"; field 2 is empty, and so are field 4 and
// field 0, so callers cannot tell a blank field from an absent one.
QString FilterField(const QString& text, int index, QChar separator) {
    if (index < 1) return {};
    const QStringList parts = text.split(separator);
    return index <= parts.size() ? parts.at(index - 1) : QString();
}

// Reads slots of eight characters up to a star or the batch limit. "AAAA1111BB22    CC*" gives
// AAAA1111, BB22 and CC: text before the star in its slot still counts, and what follows is
// ignored. Blank slots are skipped and do not use up the limit.
QStringList SplitControlBlob(const QString& blob) {
    QStringList controls;
    for (qsizetype at = 0; at < blob.size() && controls.size() < RecoveryListBatchLimit; at += 8) {
        QString slot = blob.mid(at, 8);
        const qsizetype star = slot.indexOf(u'*');
        const bool last = star >= 0;
        if (last) slot.truncate(star);
        const QString control = slot.trimmed();
        if (!control.isEmpty()) controls << control;
        if (last) break;
    }
    return controls;
}

TRecoveryListStatus RecoveryListStatus(const QString& transStat) {
    TRecoveryListStatus s;
    // Only the first character decides. An empty status becomes 0 here, which matches no case, so
    // it leaves the defaults of the struct just as an unknown code does.
    switch (transStat.isEmpty() ? char16_t(0) : transStat.at(0).unicode()) {
    case '0':
        s.ok = true;
        break;
    case '1':
        s.message = QStringLiteral("Fatal Edit Error");
        break;
    case '2':
        s.message = QStringLiteral("Data Base not available");
        break;
    case '3':
        // An empty list is a successful answer with a message, unlike codes 1 and 2, which carry a
        // message without ok.
        s.ok = true;
        s.message = QStringLiteral("No records available");
        break;
    case '4':
        s.ok = true;
        s.more = true;
        break;
    default:
        break;
    }
    return s;
}

// True for " 12 "; false for "0000", a negative number, text, an empty value, or a number too
// large for 64 bits.
bool IsPositiveContinuation(const QString& value) {
    bool ok = false;
    const qlonglong n = value.trimmed().toLongLong(&ok);
    return ok && n > 0;
}

// Turns the host's status into the message and the values to store. A status that is neither "1"
// alone nor has P, R or X as its second character returns the defaults, with changed not set here.
TRecoveryReply RecoveryReplyStatus(const QString& transStat, const QString& msg1,
                                   const QString& plateTagCode) {
    TRecoveryReply r;
    const QString kind = plateTagCode.trimmed().left(2).trimmed().toUpper();
    const QString stat = transStat.trimmed();
    // Compares the whole status: "1" alone is a failure, while "1P" goes on to be judged by its
    // second character.
    if (stat == QLatin1String("1")) {
        r.changed = true;
        r.msg10 = QStringLiteral("Failure: ") + msg1;
        return r;
    }
    const QChar second = stat.size() >= 2 ? stat.at(1).toUpper() : QChar();
    const QString renewalOrTitle = isRenewalKind(kind) ? QStringLiteral("RENC") : QStringLiteral("REGT");
    if (second == u'P') {
        r.changed = true;
        r.msg10 = QStringLiteral("Pending Registration Successfully Recovered");
        r.transactionStatus = QStringLiteral("P");
        r.transType = renewalOrTitle;
    } else if (second == u'R') {
        r.changed = true;
        r.msg10 = QStringLiteral("Completed Registration Successfully Recovered");
        r.transactionStatus = QStringLiteral("T");
        r.transType = renewalOrTitle;
    } else if (second == u'X') {
        r.changed = true;
        r.transactionStatus = QStringLiteral("X");
        // A void of kind X or XI concerns a temp tag and stays a REGT deal; for other kinds the
        // same letter means a registration backed out, recorded as BACR with status 1X.
        if (kind == QLatin1String("X") || kind == QLatin1String("XI")) {
            r.transType = QStringLiteral("REGT");
            r.msg10 = QStringLiteral("Voided Temp Tag Successfully Recovered");
        } else {
            r.transType = QStringLiteral("BACR");
            r.transStat = QStringLiteral("1X");
            r.msg10 = QStringLiteral("Registration Previously Backed Out");
        }
    }
    return r;
}

// Applies only to station type 3. The filter holds up to four rules of five fields: owner type,
// status, kind, exclude flag and make. One matching rule admits the deal; if no rule is filled in,
// none can match and the deal is refused.
bool RecoveryFilterAllows(const QString& filter, int stationType, const TRecoveryFilterDeal& deal) {
    if (stationType != 3) return true;
    const QString own = filterValue(deal.own1Type);
    const QString status = filterValue(deal.vehicleStatus);
    const QString kind = filterValue(deal.plateTagCode);
    const QString make = filterValue(deal.vehMake);
    for (int rule = 0; rule < 4; ++rule) {
        // Rule 0 uses fields 1 to 5 and rule 2 fields 11 to 15.
        const int base = rule * 5;
        const QString ruleOwner = filterValue(FilterField(filter, base + 1, u','));
        const QString ruleStatus = filterValue(FilterField(filter, base + 2, u','));
        const QString ruleKind = filterValue(FilterField(filter, base + 3, u','));
        const bool exclude = FilterField(filter, base + 4, u',') == QLatin1String("TRUE");
        const QString ruleMake = filterValue(FilterField(filter, base + 5, u','));
        // The exclude flag is not looked at here, so a rule holding only TRUE still counts as
        // blank instead of admitting all deals.
        if (ruleOwner.isEmpty() && ruleStatus.isEmpty() && ruleKind.isEmpty() && ruleMake.isEmpty()) continue;
        const bool basic = (ruleOwner.isEmpty() || ruleOwner == own) &&
                           (ruleStatus.isEmpty() || ruleStatus == status) &&
                           (ruleKind.isEmpty() || ruleKind == kind);
        if (!basic) continue;
        if (ruleMake.isEmpty()) return true;
        // With make AAAA and the flag TRUE, a deal of make BBBB passes and one of AAAA does not.
        // The refusal covers this rule only; a later rule may still admit the deal.
        if ((make == ruleMake) != exclude) return true;
    }
    return false;
}

// Changes the codes in place. A kind outside the kept list is split into code and vehicle type:
// "NA" becomes N with vehicle type A, while a single "N" leaves the vehicle type as it was.
void NormalizeRecoveredCodes(TRecoveredCodes& c) {
    static const QStringList keptKinds{"LR", "LD", "UN", "LS", "LC", "LG", "LL", "LF", "LH",
                                       "NR", "AF", "CP", "GT", "GW", "XI", "MA", "XU", "SI"};
    const QString kind = c.plateTagCode.left(2).trimmed();
    if (kind.startsWith(u'S')) {
        c.plateTagCode = kind;
        // Kinds starting with S have no vehicle letter in the code, so a blank vehicle type is
        // taken from the plate type: "HA" gives A, the letter after H, and "BC" gives B.
        if (c.vehType.trimmed().isEmpty() && c.plateType.trimmed() != QLatin1String("DAV") &&
            !c.plateType.isEmpty()) {
            const QChar first = c.plateType.at(0);
            c.vehType = first == u'H' ? c.plateType.mid(1, 1) : QString(first);
        }
    } else if (!kind.isEmpty() && !keptKinds.contains(kind)) {
        c.plateTagCode = kind.left(1);
        if (kind.size() > 1) c.vehType = kind.mid(1, 1);
    }
    // Runs after the split above so that a T found there is converted too: "NT" ends as code N
    // with vehicle type E.
    if (c.vehType == QLatin1String("T")) c.vehType = QStringLiteral("E");
    // Removes one zero only: "05000" becomes "5000", but "005000" becomes "05000".
    if (c.vehGrossWeight.startsWith(u'0')) c.vehGrossWeight.remove(0, 1);
}

// Derives the code from at most the first five characters of the plate type. plateTypeOut returns
// the plate type itself, changed only in the case of a B in fifth place.
QString RecoveredPlateTagCode(const QString& plateType, bool afterCutoff, bool skip1812,
                              QString& plateTypeOut) {
    QString pt = plateType.left(5);
    plateTypeOut = plateType;
    // Inner spaces are dropped when the fifth character is B: "AB  B" becomes "ABB" both for the
    // code and for plateTypeOut.
    if (pt.size() == 5 && pt.at(4) == u'B') {
        pt.remove(u' ');
        plateTypeOut = pt;
    }
    pt = pt.trimmed();
    // "ABY" is reduced to BY, whereas GBY is a code of its own and passes through unchanged.
    if (pt != QLatin1String("GBY") && pt.mid(1, 2) == QLatin1String("BY"))
        pt = QStringLiteral("BY");
    else if (pt.mid(1, 2) == QLatin1String("GA"))
        pt = QStringLiteral("GA");
    else if (pt == QLatin1String("A") || pt == QLatin1String("M") || pt == QLatin1String("EPO")) {
        // The cutoff takes precedence over skip1812, and with neither set the code stays as it is.
        // The branch for D works alike, giving MDD, WD or D.
        if (afterCutoff)
            pt = QStringLiteral("MDA");
        else if (skip1812)
            pt = QStringLiteral("WA");
    } else if (pt == QLatin1String("D")) {
        if (afterCutoff)
            pt = QStringLiteral("MDD");
        else if (skip1812)
            pt = QStringLiteral("WD");
    }
    return pt;
}

bool RecoveredPlateHasStatus(const QString& plateTagCode) {
    static const QStringList kinds{"N", "SW", "ST", "NR"};
    return kinds.contains(plateTagCode.trimmed());
}

namespace {

// For names any of the five characters A, D, M, N and # marks a decision; for the other groups
// only A does. An empty marker has no first character to read and counts as undecided.
bool ownerChoiceMade(RecoveredOwnerGroupKind kind, const QString& marker) {
    if (marker.isEmpty()) return false;
    return kind == RecoveredOwnerGroupKind::Name ? QStringLiteral("ADMN#").contains(marker.at(0))
                                                 : marker.at(0) == u'A';
}

// The counterpart for markers that still ask for a decision: 1 for names, and 1, 2 or 3 for the
// other groups.
bool ownerChoiceAwaited(RecoveredOwnerGroupKind kind, const QString& marker) {
    if (marker.isEmpty()) return false;
    return kind == RecoveredOwnerGroupKind::Name ? marker.at(0) == u'1'
                                                 : QStringLiteral("123").contains(marker.at(0));
}

} // namespace

// Decides which side's owner values stand. The order of the tests sets the precedence: a choice
// made here beats a difference at the host, and blank or equal values never count as a conflict.
RecoveredOwnerGroup RecoveredOwnerGroupOutcome(RecoveredOwnerGroupKind kind, const QStringList& held,
                                               const QString& heldMarker, const QStringList& returned,
                                               const QString& returnedMarker, bool pendingAtHost) {
    const bool same = held == returned;
    // Comes before the test for blank values, so a marked choice is kept even if its values are
    // empty. The result is the host's copy only when values and marker both agree.
    if (ownerChoiceMade(kind, heldMarker))
        return same && heldMarker == returnedMarker ? RecoveredOwnerGroup::HostsCopy
                                                    : RecoveredOwnerGroup::KeptChoice;
    // Fields holding only spaces count as nothing held, so the host's values can fill them without
    // being reported as a replacement.
    const bool nothingHeld = held.join(QString()).trimmed().isEmpty();
    if (same || nothingHeld)
        return RecoveredOwnerGroup::HostsCopy;
    if (pendingAtHost && ownerChoiceAwaited(kind, returnedMarker))
        return RecoveredOwnerGroup::KeptUndecided;
    return RecoveredOwnerGroup::Replaced;
}

// Adds to the status which values were kept or taken, within 80 characters. "Completed
// Registration Successfully Recovered" has 45, so with nothing replaced the kept part may name up
// to 19; beyond that a general wording is used.
QString RecoveredOwnerMessage(const QString& status, const QStringList& kept, const QStringList& replaced) {
    QStringList parts;
    if (!kept.isEmpty())
        parts << QStringLiteral("entered ") + kept.join(QStringLiteral(" and ")) + QStringLiteral(" kept");
    if (!replaced.isEmpty())
        parts << QStringLiteral("host's ") + replaced.join(QStringLiteral(" and ")) + QStringLiteral(" taken");
    if (parts.isEmpty())
        return status;
    const QString said = status + QStringLiteral(" - ") + parts.join(QStringLiteral(", "));
    if (said.size() <= 80)
        return said;
    if (replaced.isEmpty())
        return status + QStringLiteral(" - entered values kept");
    if (kept.isEmpty())
        return status + QStringLiteral(" - host's owner values taken");
    return status + QStringLiteral(" - owner values: see the error log");
}

// A changed status leads and takes the replaced values into the same sentence; replaced values
// alone get their own wording. An empty result means there is nothing to note.
QString RecoveredCompleteDealNote(const QString& control, const QString& newStatusText, const QStringList& replaced) {
    const QString values = replaced.join(QStringLiteral(" and "));
    if (!newStatusText.isEmpty())
        return QStringLiteral("Deal %1 was Complete at this station and is now %2 by the host's record%3.")
            .arg(control, newStatusText,
                 values.isEmpty() ? QString() : QStringLiteral(", which also replaced its ") + values);
    if (!values.isEmpty())
        return QStringLiteral("Deal %1, Complete at this station, has its %2 replaced by the host's record.")
            .arg(control, values);
    return {};
}
