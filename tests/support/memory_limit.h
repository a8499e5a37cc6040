// Runs a piece of a test in a child process whose address space is capped just above what the
// process already maps, so that every allocation in proportion to a picture fails there.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace mirabel::test {

// Address-space limits cannot work under AddressSanitizer, whose shadow memory alone maps
// terabytes; tests that need them skip there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressLimitWorks = false;
#else
inline constexpr bool kAddressLimitWorks = true;
#endif
#else
inline constexpr bool kAddressLimitWorks = true;
#endif

// The address space this process maps now, in bytes.
inline std::uint64_t MappedBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (f) {
        if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// How many bytes malloc can hand out right now, in pieces of `step` (all freed again).
inline std::uint64_t Allocatable(std::size_t step) {
    static void* held[8192];
    std::size_t n = 0;
    while (n < std::size(held) && (held[n] = std::malloc(step)) != nullptr) ++n;
    for (std::size_t i = 0; i < n; ++i) std::free(held[i]);
    return std::uint64_t{n} * step;
}

inline bool SetAddressLimit(std::uint64_t bytes) {
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// Runs work in a child that may allocate about `headroom` bytes more only; returns the child's
// exit status (work's result), or -signal when it died: an abort is what must never happen.
// Memory the process freed earlier lies inside its mapped regions and could be allocated
// again without growing the address space, so the limit is lowered by what a probe finds
// beyond the headroom.
inline int RunCapped(std::uint64_t headroom, const std::function<int()>& work) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1000;
    if (child == 0) {
        const std::uint64_t mapped = MappedBytes();
        if (!SetAddressLimit(mapped + headroom)) ::_exit(99);
        const std::uint64_t available = Allocatable(std::size_t{1} << 20);
        const std::uint64_t slack = available > headroom ? available - headroom : 0;
        const std::uint64_t floor = MappedBytes();
        const std::uint64_t cap = mapped + headroom - std::min(slack, headroom);
        if (!SetAddressLimit(std::max(cap, floor))) ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1001;
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace mirabel::test
