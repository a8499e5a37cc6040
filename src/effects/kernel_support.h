// Shared plumbing of the pixel kernels: input checks, output allocation and the row splitter.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "dib/dib.h"
#include "platform/threads/parallel_rows.h"

namespace mirabel::kernels {

// True for a 32-bit block with positive (bottom-up) dimensions, the layout every object holds.
bool IsKernelInput(const std::uint8_t* dib);

// A kernel's input and a new output block of the same size, with their top-down views; false
// when the input is not a kernel input or memory ran out. The output's pixels are not cleared:
// every kernel writes each of them.
struct SameSizeKernel {
    DibPtr out;
    ConstDib32View src;
    Dib32View dst;
    explicit operator bool() const { return out != nullptr; }
};
SameSizeKernel PrepareSameSize(const std::uint8_t* dib);

inline std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Whether kernels may use instruction sets beyond the x86-64 baseline when the processor has
// them (on by default). Tests turn it off to check the baseline paths give the same bytes.
void AllowWideVectors(bool allow);
bool WideVectorsAllowed();

}  // namespace mirabel::kernels

namespace mirabel::kernels {

// Working memory of one band, from malloc so that running out is a result, not an exception
// escaping a thread.
template <typename T>
class Scratch {
public:
    explicit Scratch(std::size_t count) : p_(static_cast<T*>(std::malloc(count * sizeof(T)))) {}
    ~Scratch() { std::free(p_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_;
};

}  // namespace mirabel::kernels
