// MIRABEL_THREADS sets the thread count of a process that has not set one: this program's only
// test, so that nothing has read the count before.
#include <gtest/gtest.h>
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

}  // namespace
}  // namespace mirabel
