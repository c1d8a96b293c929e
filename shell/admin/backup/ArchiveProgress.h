#pragma once

#include <QtGlobal>
#include <functional>

// How far a backup or a restore has come, for the two meters of its
// window: the part at work now (a database copied, the archive written, a
// file extracted, the tables checked) and the whole job, each in percent.
// The job's parts are weighed by their bytes, planned before the first one
// begins. A part shows 100 only once it has ended and the job only once all
// of it has, so neither meter stands full while work remains. Each change of
// a percentage is told once.
class ArchiveProgress {
public:
    using Shown = std::function<void(int partPercent, int jobPercent)>;

    // `shown` may stay empty (nothing is told).
    explicit ArchiveProgress(Shown shown);

    // The weight of the whole job, in bytes.
    void Plan(qint64 jobWeight);
    // A part of the job begins: its meter at 0.
    void StartPart(qint64 weight);
    // How far the current part has come, 0 to 1.
    void Advance(double fraction);
    // The current part has ended: its whole weight is done.
    void EndPart();
    // The whole job has ended: both meters full.
    void EndJob();

private:
    void tell(int part, int job);
    int jobPercent(double doneWeight) const;

    Shown shown_;
    qint64 jobWeight_ = 0;
    qint64 doneWeight_ = 0; // of the parts that have ended
    qint64 partWeight_ = 0;
    double partFraction_ = 0;
    bool partOpen_ = false;
    int toldPart_ = -1;
    int toldJob_ = -1;
};
