// Work split by rows across the process's thread pool. Every band of rows is written by exactly
// one thread, so results do not depend on the number of threads; the calling thread takes the
// first band, so a body may report progress from the band that starts at row 0.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/threads/thread_pool.h"

namespace mirabel {

// Runs body(first, last) over consecutive bands of rows [0, rows) and returns when every band is
// done. costPerRow (roughly the work of one row in pixel steps) decides how many threads are
// worth waking when the count is automatic; an explicit count makes that many bands.
void ParallelRows(std::int32_t rows, std::int64_t costPerRow,
                  const std::function<void(std::int32_t, std::int32_t)>& body);

}  // namespace mirabel
