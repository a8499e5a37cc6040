// Runs a piece of a test in a child process whose address space is capped just above what the
// process already maps, so that every allocation in proportion to a picture fails there.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>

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

// Runs work in a child whose address space may grow by `headroom` bytes only; returns the
// child's exit status (work's result), or -signal when it died: an abort is what must never
// happen.
inline int RunCapped(std::uint64_t headroom, const std::function<int()>& work) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1000;
    if (child == 0) {
        const rlim_t cap = MappedBytes() + headroom;
        const rlimit limit{cap, cap};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1001;
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace mirabel::test
