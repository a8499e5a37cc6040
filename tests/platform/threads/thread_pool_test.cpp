// The process's thread pool: every task runs exactly once, task 0 on the caller, at most the
// asked number at a time, nested submissions finish, a task's exception reaches the caller, and
// row bands cover every row once for any count.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/threads/parallel_rows.h"
#include "platform/threads/thread_pool.h"
#include "support/thread_count.h"

namespace mirabel {
namespace {

using Threads = test::ScopedThreadCount;

// Submits counting lambdas to ParallelTasks and ParallelRows and reads the counters back on the
// calling thread, so the tests that submit work rely on the call not returning before its last
// task has ended. ParallelTasks takes its thread count as the last argument, while the row and
// clamping tests set it through a Threads object held for one block. Counters shared between tasks
// are atomics, and the one set of thread ids is guarded by a mutex.
TEST(ThreadPool, RunsEveryTaskOnceWithTaskZeroOnTheCaller) {
    for (int threads : {0, 1, 2, 5, 64}) {
        for (int count : {1, 2, 3, 17, 1000}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            std::thread::id first;
            ParallelTasks(
                count,
                [&](int i) {
                    // A plain variable is enough here: only task 0 writes it, and it is read after
                    // the call has returned.
                    if (i == 0) first = std::this_thread::get_id();
                    runs[static_cast<std::size_t>(i)].fetch_add(1);
                },
                threads);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1)
                    << "task " << i << " of " << count << " on " << threads << " threads";
            EXPECT_EQ(first, std::this_thread::get_id()) << count << " on " << threads;
        }
    }
}

TEST(ThreadPool, NeverRunsMoreTasksAtOnceThanAsked) {
    for (int threads : {1, 2, 3}) {
        std::atomic<int> now{0}, most{0};
        ParallelTasks(
            48,
            [&](int) {
                // fetch_add returns the value before the addition, so the 1 counts this task among
                // those now running.
                const int n = now.fetch_add(1) + 1;
                int m = most.load();
                // A failed exchange reloads m, so the loop ends as soon as another task has stored
                // n or more: with n = 2 and m reloaded as 3 nothing is written.
                while (n > m && !most.compare_exchange_weak(m, n)) {}
                // Keeps the task in flight long enough to overlap with others; without it the peak
                // could stay at 1 under any limit.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                now.fetch_sub(1);
            },
            threads);
        EXPECT_LE(most.load(), threads);
    }
}

TEST(ThreadPool, TasksRunAtTheSameTimeOnSeveralThreads) {
    if (AvailableProcessors() < 4) GTEST_SKIP() << "fewer than 4 processors";
    // Each task waits until all four have started: only four concurrent threads finish this.
    std::atomic<int> started{0};
    std::atomic<bool> allMet{true};
    std::mutex m;
    std::set<std::thread::id> ids;
    ParallelTasks(
        4,
        [&](int) {
            {
                // The lock must end before the wait below: a task that held it while waiting would
                // keep the others from ever being counted in started.
                std::lock_guard lock(m);
                ids.insert(std::this_thread::get_id());
            }
            started.fetch_add(1);
            // The deadline turns a pool with too few threads into a failed expectation instead of
            // a hang.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (started.load() < 4)
                if (std::chrono::steady_clock::now() > until) {
                    allMet = false;
                    break;
                }
        },
        4);
    EXPECT_TRUE(allMet.load());
    EXPECT_EQ(ids.size(), 4u);
}

TEST(ThreadPool, NestedSubmissionsFinishWhenEveryWorkerIsBusy) {
    std::atomic<int> inner{0};
    ParallelTasks(
        64,
        [&](int) {
            // Every outer task blocks in this call, so with all workers inside outer tasks the
            // inner ones finish only if the waiting threads can run them too.
            ParallelTasks(
                8, [&](int) { inner.fetch_add(1); }, 0);
        },
        0);
    EXPECT_EQ(inner.load(), 64 * 8);
}

TEST(ThreadPool, ATaskExceptionReachesTheCallerAfterTheOthersFinish) {
    // Task 0 throws on the calling thread itself; task 5 may throw on a worker, whose exception
    // has to be carried over.
    for (int thrower : {0, 5}) {
        std::atomic<int> finished{0};
        EXPECT_THROW(ParallelTasks(
                         16,
                         [&](int i) {
                             if (i == thrower) throw std::runtime_error("task failed");
                             std::this_thread::sleep_for(std::chrono::microseconds(200));
                             finished.fetch_add(1);
                         },
                         4),
                     std::runtime_error);
        // 16 tasks less the thrower: a failure neither cancels the others nor returns before they
        // are done.
        EXPECT_EQ(finished.load(), 15) << "thrower " << thrower;
    }
    // The pool still works afterwards.
    std::atomic<int> runs{0};
    ParallelTasks(
        10, [&](int) { runs.fetch_add(1); }, 4);
    EXPECT_EQ(runs.load(), 10);
}

TEST(ThreadPool, RowBandsCoverEveryRowOnceInOrderWithRowZeroOnTheCaller) {
    for (int threads : {0, 1, 2, 3, 7, 300}) {
        Threads set(threads);
        for (std::int32_t rows : {1, 2, 5, 299, 3000}) {
            std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows));
            const std::thread::id caller = std::this_thread::get_id();
            std::atomic<bool> zeroOnCaller{false};
            ParallelRows(rows, 1 << 20, [&](std::int32_t first, std::int32_t last) {
                // No band may be empty, even with 300 threads for 1 row. A failure leaves only
                // this lambda, so the band's rows stay at 0 and the count below fails as well.
                ASSERT_LT(first, last);
                if (first == 0) zeroOnCaller = std::this_thread::get_id() == caller;
                for (std::int32_t y = first; y < last; ++y) seen[static_cast<std::size_t>(y)]++;
            });
            for (std::int32_t y = 0; y < rows; ++y)
                ASSERT_EQ(seen[static_cast<std::size_t>(y)].load(), 1)
                    << "row " << y << " of " << rows << " with " << threads;
            EXPECT_TRUE(zeroOnCaller.load()) << rows << " rows with " << threads;
        }
    }
}

TEST(ThreadPool, ThreadCountIsClampedAndAutomaticCountFollowsTheWork) {
    {
        Threads set(100000);
        EXPECT_EQ(WorkerThreadCount(), kMaxThreads);
    }
    {
        // 0 selects the automatic count, which goes from one thread for a single unit of work up
        // to the processor count.
        Threads set(0);
        EXPECT_EQ(ThreadsForWork(1), 1);
        EXPECT_EQ(ThreadsForWork(1LL << 40), AvailableProcessors());
    }
    {
        // A fixed count is not lowered for little work: one unit still gets 3 threads.
        Threads set(3);
        EXPECT_EQ(ThreadsForWork(1), 3);
    }
}

}  // namespace
}  // namespace mirabel
