#pragma once

class QThreadPool;

// Holds Qt's global thread pool to two threads while the start paints its
// first windows, and gives the pool its own size back when the hold goes
// (once the log-on window has painted).
//
// Qt's raster painting hands a long run of blended spans to the global
// pool in pieces; the first such run of the start is the main window
// toolbar's half-transparent bevel lines, at the main window's first paint,
// and the pool starts a thread for each piece it cannot give to one already
// there: up to one per core, each made while the window thread waits for
// the pieces. A thread costs some milliseconds of the processor's time to
// start while others of the program run (their cores' address translations
// are flushed for each new stack), far more than the pieces of a line it
// then fills: up to a sixth of the processor time of the start to the
// log-on window went there. Two threads still take a fill's pieces beside
// each other. The work that wants the pool's full size (large images, the
// VIN database's read) comes after the log-on window.
class StartPoolHold {
public:
    static constexpr int HeldThreads = 2;

    // Holds `pool` to HeldThreads (a smaller pool is left as it is).
    explicit StartPoolHold(QThreadPool& pool);
    // The pool's size as it was before the hold.
    ~StartPoolHold();
    StartPoolHold(const StartPoolHold&) = delete;
    StartPoolHold& operator=(const StartPoolHold&) = delete;

private:
    QThreadPool& pool_;
    const int size_;
};
