/*
 * Sizes the bands from the total cost, then runs them through ParallelTasks, or calls the body
 * directly when one is enough.
 */
#include "platform/threads/parallel_rows.h"

#include <algorithm>

namespace mirabel {

void ParallelRows(std::int32_t rows, std::int64_t costPerRow,
                  const std::function<void(std::int32_t, std::int32_t)>& body) {
    if (rows <= 0) return;
    const long long cost = std::max<std::int64_t>(1, costPerRow) * rows;
    // Capped at rows so that no band is empty.
    const int bands = std::min<long long>(ThreadsForWork(cost), rows);
    if (bands <= 1) {
        body(0, rows);
        return;
    }
    // Multiplied in 64 bits before dividing, so bands meet without gaps: 10 rows in 3 bands split
    // at 0, 3, 6, 10.
    auto bandStart = [&](int i) {
        return static_cast<std::int32_t>(std::int64_t{rows} * i / bands);
    };
    ParallelTasks(
        bands, [&](int i) { body(bandStart(i), bandStart(i + 1)); }, bands);
}

}  // namespace mirabel
