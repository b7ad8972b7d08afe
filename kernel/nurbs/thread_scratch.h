// Per-thread scratch of the const curve and surface evaluations that outgrow the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "core/thread_owned.h"

namespace kam_scratch {

// At least n doubles that belong to the calling thread alone, in one of four slots that may be in
// use at once (evaluation takes 0 to 2, other queries 3); null when memory runs out. Const evaluations of a shared
// object use it instead of buffers of the object, which several threads would write at once.
inline double* ThreadScratch(int slot, int64_t n) {
    struct Slot {
        std::unique_ptr<double[]> data;
        int64_t capacity = 0;
    };
    struct Slots {
        Slot slot[4];
    };
    if (slot < 0 || slot >= 4 || n < 0) return nullptr;
    Slot& s = kam_core::ThreadOwned<Slots>().slot[slot];
    if (s.capacity < n) {
        s.data.reset(new (std::nothrow) double[size_t(n)]);
        s.capacity = s.data ? n : 0;
    }
    return s.data.get();
}

// Room for n doubles: the caller's stack array of localSize when it holds them, else the thread's
// slot; null when memory runs out.
inline double* StackOrThreadScratch(double* local, int64_t localSize, int slot, int64_t n) {
    return n <= localSize ? local : ThreadScratch(slot, n);
}

}  // namespace kam_scratch
