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

private:
    bool tempTag() const;
    void recheck(const QList<FieldId>& ids);
    void install();

    DealSession& session_;
    FieldModel& m_;
};
