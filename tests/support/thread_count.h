// The process's worker thread count set for a scope and put back afterwards, also when an
// assertion ends the test early: tests that compare thread counts leave no count behind.
#pragma once

#include "platform/threads/thread_pool.h"

namespace mirabel::test {

class ScopedThreadCount {
public:
    explicit ScopedThreadCount(int threads) : old_(WorkerThreadCount()) {
        SetWorkerThreadCount(threads);
    }
    ~ScopedThreadCount() { SetWorkerThreadCount(old_); }
    ScopedThreadCount(const ScopedThreadCount&) = delete;
    ScopedThreadCount& operator=(const ScopedThreadCount&) = delete;

private:
    int old_;
};

}  // namespace mirabel::test
