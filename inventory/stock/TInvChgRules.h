#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The rules of the Inventory Change dialog, without the dialog: which new
// status may be chosen on this station and in this edit mode, when the
// station list is offered, when OK may be pressed, whether a return asks its
// reason, and what the dialog hands back.
//
// Positions of the status list (0..9): Unassigned, Available, Assigned,
// Missing, Damaged, Returned, Reserved, Pending, Transmitted, Transfer; their
// letters U, A, S, M, D, R, V, P, T, N.
class TInvChgRules {
public:
    enum Position {
        Unassigned = 0, Available, Assigned, Missing, Damaged, Returned, Reserved, Pending, Transmitted,
        Transfer, PositionCount
    };
    using Station = QPair<int, QString>; // id, name

    TInvChgRules(int stationType, bool rootMode, bool salvage, const QList<Station>& allStations);

    static QStringList StatusCaptions();
    static QString LetterAt(int position);

    bool CentralClerk() const { return stationType_ == 2; }
    bool RemoteStation() const { return stationType_ != 0 && stationType_ != 2; }
    // The stations the list offers: on the central title clerk's station every
    // station other than id 1, elsewhere none.
    const QList<Station>& StationList() const { return stations_; }

    // Whether a position may be chosen here (refused ones clear the choice).
    bool Offered(int position) const;
    // A click on the status list: the position is taken when offered, else
    // the choice is cleared (-1). Returns whether it was taken.
    bool ChooseStatus(int position);
    // A click on the station list (ignored while the list is disabled).
    void ChooseStation(int stationId);

    int Position() const { return position_; }
    bool StationListEnabled() const { return position_ == Assigned || position_ == Transfer; }
    bool OkEnabled() const { return position_ >= 0 && (!StationListEnabled() || stationId_ != -1); }
    // OK with Returned asks the return reason (not for salvage certificates).
    bool AsksReason() const { return position_ == Returned && !salvage_; }

    // Results: the chosen letter, the chosen station (-1 when none; one
    // chosen while the list was enabled still counts after another status
    // was picked) and the reason code ("" unless asked).
    QString Letter() const { return LetterAt(position_); }
    int StationId() const { return stationId_; }
    QString ReasonCode;

private:
    int stationType_;
    bool rootMode_;
    bool salvage_;
    QList<Station> stations_;
    int position_ = -1;
    int stationId_ = -1;
};
