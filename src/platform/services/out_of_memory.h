// Allocation failures as ordinary failures. No allocation failure may end the program: every
// reader, writer and command that allocates in proportion to a picture runs its work through
// one of these, so that running out of memory fails that one step with its message and leaves
// the program running.
#pragma once

#include <new>
#include <utility>

#include "platform/services/failure.h"

namespace mirabel {

inline constexpr const char* kNotEnoughMemory = "not enough memory";

// Runs work(); when an allocation inside it fails, the result is the empty value of work's
// type (false, null) and the failure, when given, says "not enough memory" (unless work had
// already given its reason).
template <typename Work>
auto FailOnAllocation(Failure* failure, Work&& work) -> decltype(std::forward<Work>(work)()) {
    try {
        return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
        Fail(failure, kNotEnoughMemory);
        return {};
    }
}

}  // namespace mirabel
