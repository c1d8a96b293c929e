#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QObject>
#include <utility>

class DealSession;
class FieldModel;

// The Lessee page of the entry form on a deal session: the lessee type and
// number with the captions and layout they decide, the two lessee names
// kept in LeaseName ("first#second"), the combo defaults when the boxes
// are left and the rules of LesseeValGroup. The page itself is shown for a
// LEASE owner (OwnerPage). The session owns it.
class LesseePage : public QObject {
    Q_OBJECT
public:
    explicit LesseePage(DealSession& session);

    void ApplyLesseeLayout();
    // The captions and hints the lessee type gives the page (the layout's
    // first part): an individual lessee is asked whether the address
    // differs, a company whether to add a FEIN. Shown deals get them too,
    // with nothing they hold changed.
    void SetLesseeCaptions();
    void mcbLesseeTypeExit();

    // LeaseName split at its first "#" (the second name trimmed).
    static std::pair<QString, QString> SplitLeaseName(const QString& stored);
    // "first#second", or the first alone when the second is empty.
    static QString JoinLeaseName(const QString& first, const QString& second);
    // What the clerk is told when the two names the lessee boxes hold do not
    // fit LeaseName together (`box`: the one named, being left or saved);
    // empty when they fit. Nothing is kept cut: told as either box is left,
    // the deal is not saved until one of the names is shortened (the clerk
    // may go on to the other box to shorten it).
    static QString NamesRefusal(const QString& first, const QString& second, FieldId box);
    // The same for the names the boxes hold now (the second lessee's box named).
    QString NamesRefusal() const;

private:
    bool tempTag() const;
    void recheck(const QList<FieldId>& ids);
    void install();

    DealSession& session_;
    FieldModel& m_;
};
