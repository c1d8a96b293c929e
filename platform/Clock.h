#pragma once

#include <QDate>
#include <QDateTime>

namespace plat {

// The source of "today" and "now" for every date rule, so rules can be tested
// at fixed dates.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// The installed clock; the system clock unless a test installs another.
const Clock& clock();
// Installs `impl` (not owned); nullptr restores the system clock.
void setClock(const Clock* impl);

// A clock standing still at a given moment, moved only by the test.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }
    void advanceSecs(qint64 secs) { at_ = at_.addSecs(secs); }

private:
    QDateTime at_;
};

// Installs a FixedClock for the lifetime of the guard (tests).
class ScopedFixedClock {
public:
    explicit ScopedFixedClock(QDateTime at) : clock_(std::move(at)) { setClock(&clock_); }
    ~ScopedFixedClock() { setClock(nullptr); }
    FixedClock* operator->() { return &clock_; }

private:
    FixedClock clock_;
};

} // namespace plat
