/*
 * The constructor saves the pool's limit before lowering it; the destructor sets that value back.
 */
#include "shell/mainwindow/StartPoolHold.h"

#include <QThreadPool>

#include <algorithm>

StartPoolHold::StartPoolHold(QThreadPool& pool) : pool_(pool), size_(pool.maxThreadCount()) {
    pool_.setMaxThreadCount(std::min(size_, HeldThreads));
}

StartPoolHold::~StartPoolHold() {
    pool_.setMaxThreadCount(size_);
}
