/*
 * Turns bytes done into two percentages, for the current part and the whole job, and reports a
 * pair only when it differs from the last. Plan starts a job, then each part runs StartPart,
 * Advance, EndPart; EndJob closes it. Plan must come before the parts of a further job, as it
 * resets the last told values.
 */
#include "shell/admin/backup/ArchiveProgress.h"

#include <algorithm>
#include <cmath>

ArchiveProgress::ArchiveProgress(Shown shown) : shown_(std::move(shown)) {}

void ArchiveProgress::Plan(qint64 jobWeight) {
    jobWeight_ = std::max<qint64>(jobWeight, 0);
    doneWeight_ = 0;
    partOpen_ = false;
    toldPart_ = toldJob_ = -1;
    tell(0, 0);
}

void ArchiveProgress::StartPart(qint64 weight) {
    if (partOpen_)
        EndPart();
    partWeight_ = std::max<qint64>(weight, 0);
    partFraction_ = 0;
    partOpen_ = true;
    tell(0, jobPercent(double(doneWeight_)));
}

// In a job of 200, with 100 done and a part of 50 at 0.5, the part shows 50 and the job (100 + 25)
// / 200, so 62.
void ArchiveProgress::Advance(double fraction) {
    if (!partOpen_)
        return;
    // A part never goes back, and reaches its end only by EndPart.
    partFraction_ = std::clamp(fraction, partFraction_, 1.0);
    const int part = std::min(99, int(std::floor(partFraction_ * 100)));
    tell(part, jobPercent(double(doneWeight_) + partFraction_ * double(partWeight_)));
}

void ArchiveProgress::EndPart() {
    if (!partOpen_)
        return;
    partOpen_ = false;
    doneWeight_ += partWeight_;
    tell(100, jobPercent(double(doneWeight_)));
}

void ArchiveProgress::EndJob() {
    partOpen_ = false;
    doneWeight_ = jobWeight_;
    tell(100, 100);
}

// The last told value is the lower bound, so the meter does not fall back.
int ArchiveProgress::jobPercent(double doneWeight) const {
    if (jobWeight_ <= 0)
        return 0;
    // Full only by EndJob: a weight planned too small never fills it early.
    return std::clamp(int(std::floor(doneWeight * 100 / double(jobWeight_))), std::max(toldJob_, 0), 99);
}

void ArchiveProgress::tell(int part, int job) {
    if (part == toldPart_ && job == toldJob_)
        return;
    toldPart_ = part;
    toldJob_ = job;
    if (shown_)
        shown_(part, job);
}
