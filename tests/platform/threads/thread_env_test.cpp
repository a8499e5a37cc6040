// What the process is allowed decides the pool: MIRABEL_THREADS sets the thread count of a
// process that has not set one, and the processor count is that of the affinity mask. Kept apart
// from the other pool tests, so that nothing has read either value before.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>

#include "platform/threads/thread_pool.h"

namespace mirabel {
namespace {

TEST(ThreadEnvironment, MirabelThreadsSetsTheCountUntilTheProgramSetsOne) {
    ASSERT_EQ(setenv("MIRABEL_THREADS", "3", 1), 0);
    EXPECT_EQ(WorkerThreadCount(), 3);
    SetWorkerThreadCount(5);
    EXPECT_EQ(WorkerThreadCount(), 5);
}

TEST(ThreadEnvironment, TheAffinityMaskSizesThePool) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "fewer than 3 processors";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    EXPECT_EQ(AvailableProcessors(), 2);
    SetWorkerThreadCount(0);
    EXPECT_EQ(ThreadsForWork(1LL << 40), 2);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
}  // namespace mirabel
