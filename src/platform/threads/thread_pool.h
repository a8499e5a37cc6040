// The process's one set of worker threads, shared by the kernels, the codecs, colour reduction
// and the view. The workers start on first use, as many as the processors the process may run
// on (its affinity mask) less the calling thread, or as the thread count set before that; they
// sleep while there is no work. A caller always works on its own job too, so a job submitted from
// inside another job (a codec calling a kernel) finishes even when every worker is busy.
#pragma once

#include <functional>

namespace mirabel {

// The processors this process may be scheduled on (sched_getaffinity), at least 1.
int AvailableProcessors();

// The thread count that row work and tasks use: 0 chooses from the processors and the amount of
// work, any other value is used as it stands. Until it is set, it comes from the environment
// variable MIRABEL_THREADS when that holds a whole number from 1 to kMaxThreads.
constexpr int kMaxThreads = 256;
void SetWorkerThreadCount(int threads);
int WorkerThreadCount();

// The number of threads an automatic count would use for this much work (cost in pixel steps).
int ThreadsForWork(long long cost);

// Runs task(i) for every i in [0, count) on the pool and the calling thread, at most `threads`
// (or WorkerThreadCount(), or every processor when that is 0) at the same time, and returns
// when all are done. The first exception a task throws is thrown again here once the other
// tasks have finished.
void ParallelTasks(int count, const std::function<void(int)>& task, int threads = 0);

}  // namespace mirabel
