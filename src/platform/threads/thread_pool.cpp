#include "platform/threads/thread_pool.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace mirabel {

namespace {

// Below this much work per thread, waking a thread costs more than it saves.
constexpr long long kMinWorkPerThread = 1 << 16;
constexpr int kUnset = -1;
std::atomic<int> g_threads{kUnset};

int ThreadsFromEnvironment() {
    const char* v = std::getenv("MIRABEL_THREADS");
    if (!v || !*v) return 0;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (*end == 0 && n >= 1 && n <= kMaxThreads) ? static_cast<int>(n) : 0;
}

// One call of ParallelTasks. Every field is guarded by the pool's mutex.
struct Job {
    const std::function<void(int)>* task = nullptr;
    int count = 0;
    int next = 0;        // the next index to hand out
    int done = 0;        // indices finished
    int helpers = 0;     // workers on this job now
    int maxHelpers = 0;  // the thread limit less the caller
    std::exception_ptr failure;
};

// The workers' stacks: the tasks keep their data on the heap, so a fraction of the system's
// default (8 MiB each, reserved from the address space of a process that may run under a limit)
// is plenty. Sanitized builds keep the default, their checks need the room.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kWorkerStack = 0;
#else
constexpr std::size_t kWorkerStack = std::size_t{2} << 20;
#endif

class Pool {
public:
    explicit Pool(int workers) {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) return;
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        if (kWorkerStack > 0) pthread_attr_setstacksize(&attr, kWorkerStack);
        for (int i = 0; i < workers; ++i) {
            pthread_t thread;
            // Without a thread there are fewer helpers; callers still run every task themselves.
            if (pthread_create(&thread, &attr, &Pool::WorkerMain, this) != 0) break;
            ++workers_;
        }
        pthread_attr_destroy(&attr);
    }

    int workers() const { return workers_; }

    void Run(int count, const std::function<void(int)>& task, int threads) {
        Job job;
        job.task = &task;
        job.count = count;
        job.next = 1;  // task 0 belongs to the caller: progress is reported from it
        job.maxHelpers = std::min(threads - 1, workers());
        std::unique_lock lock(mutex_);
        if (job.maxHelpers > 0) {
            jobs_.push_back(&job);
            for (int i = 0; i < std::min(count - 1, job.maxHelpers); ++i) work_.notify_one();
        }
        RunTask(job, 0, lock);
        while (job.next < job.count) RunTask(job, job.next++, lock);
        jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), &job), jobs_.end());
        finished_.wait(lock, [&] { return job.done == job.count; });
        if (job.failure) std::rethrow_exception(job.failure);
    }

private:
    // Runs one task with the mutex released; counts it done with the mutex held again.
    void RunTask(Job& job, int index, std::unique_lock<std::mutex>& lock) {
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*job.task)(index);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !job.failure) job.failure = failure;
        // Notified under the mutex, so the caller cannot return before this thread is done
        // with the job.
        if (++job.done == job.count) finished_.notify_all();
    }

    Job* FindJob() {
        for (Job* j : jobs_)
            if (j->next < j->count && j->helpers < j->maxHelpers) return j;
        return nullptr;
    }

    static void* WorkerMain(void* pool) {
        static_cast<Pool*>(pool)->Work();
        return nullptr;
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            Job* job = FindJob();
            if (!job) {
                work_.wait(lock);
                continue;
            }
            ++job->helpers;
            while (job->next < job->count) RunTask(*job, job->next++, lock);
            --job->helpers;
        }
    }

    std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::vector<Job*> jobs_;
    int workers_ = 0;
};

// Started on first use and never stopped: the workers sleep until the process ends, so no
// destructor at exit has to wait for them.
Pool& ThePool() {
    static Pool* pool = [] {
        const int set = WorkerThreadCount();
        const int cpus = AvailableProcessors();
        return new Pool(std::min(kMaxThreads, std::max(set, cpus)) - 1);
    }();
    return *pool;
}

}  // namespace

int AvailableProcessors() {
    static const int cpus = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
        return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return cpus;
}

void SetWorkerThreadCount(int threads) { g_threads.store(std::clamp(threads, 0, kMaxThreads)); }

int WorkerThreadCount() {
    int n = g_threads.load();
    if (n == kUnset) {
        int expected = kUnset;
        g_threads.compare_exchange_strong(expected, ThreadsFromEnvironment());
        n = g_threads.load();
    }
    return n;
}

int ThreadsForWork(long long cost) {
    const int set = WorkerThreadCount();
    if (set > 0) return set;
    const long long byWork = std::max(1LL, cost / kMinWorkPerThread);
    return static_cast<int>(std::min<long long>(AvailableProcessors(), byWork));
}

void ParallelTasks(int count, const std::function<void(int)>& task, int threads) {
    if (count <= 0) return;
    if (threads <= 0) threads = WorkerThreadCount();
    if (threads <= 0) threads = AvailableProcessors();
    threads = std::min(threads, count);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    ThePool().Run(count, task, threads);
}

}  // namespace mirabel
