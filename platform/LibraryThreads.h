#pragma once

#include <QSet>
#include <QString>
#include <functional>

namespace plat {

// The threads a library starts from the calling thread during a call. Linux
// lists every thread of the process under /proc/self/task, and a new thread
// bears the name of the thread that started it: taken before the call, the
// threads listed afterwards that were not there and bear the caller's name
// are the library's (give the calling thread a name of its own).
//
// Some libraries cancel such a thread asynchronously (a scanner backend's
// reader, on the SANE thread helper): cancelled inside the allocator, it dies
// holding the allocator's lock, and the process hangs at its next
// allocation. Settle() waits for the points where a cancel is harmless.
class LibraryThreads {
public:
    // Notes the threads there are now.
    LibraryThreads();

    // Waits until every thread started since has ended or waits in the
    // kernel for something other than a lock (a pipe, a device, a timer):
    // there it holds none of the C library's locks. `whileWaiting` runs
    // between looks. False when `boundMs` passed first, or the threads
    // cannot be looked at (no /proc).
    bool Settle(int boundMs, const std::function<void()>& whileWaiting = {}) const;

    // The new threads still there (their ids).
    QSet<int> Started() const;

private:
    QSet<int> before_;
    QByteArray name_; // the calling thread's
};

} // namespace plat
