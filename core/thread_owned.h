// Per-thread state that does not pin the library that uses it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace kam_core {

// The calling thread's own T, made on first use. A thread_local with a destructor, once used on a
// thread that outlives the library (the host's own), keeps a plug-in loaded after its dlclose; so the
// thread keeps only a trivially destructible pointer, and one registry, which goes with the library,
// owns every thread's T.
template <class T>
T& ThreadOwned() {
    struct Registry {
        std::mutex mutex;
        std::vector<std::unique_ptr<T>> all;
    };
    static Registry registry;
    thread_local T* mine = nullptr;
    if (!mine) {
        auto made = std::make_unique<T>();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        registry.all.push_back(std::move(made));
        mine = registry.all.back().get();
    }
    return *mine;
}

}  // namespace kam_core
