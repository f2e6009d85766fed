#pragma once
// Counts the bytes held through SDL's allocator, so a test can see the most held at once while a
// decoder runs. SDL's hooks go in before main, before SDL allocates.

#include <SDL.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>

// Counts the bytes held through SDL's allocator and through operator new, so a test can see the
// most held at once while one image decodes. SDL's hooks go in before main, before SDL allocates.
class AllocationCounter {
public:
    AllocationCounter() { SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free); }
    static void ResetPeak() { peak_ = live_.load(); }
    static long long Peak() { return peak_.load(); }
    static long long Live() { return live_.load(); }

    static void Add(void* p) {
        if (p == nullptr) return;
        long long now = live_ += static_cast<long long>(malloc_usable_size(p));
        long long seen = peak_.load();
        while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
        }
    }
    static void Remove(void* p) {
        if (p != nullptr) live_ -= static_cast<long long>(malloc_usable_size(p));
    }

private:
    static void* Malloc(size_t n) {
        void* p = std::malloc(n);
        Add(p);
        return p;
    }
    static void* Calloc(size_t n, size_t size) {
        void* p = std::calloc(n, size);
        Add(p);
        return p;
    }
    static void* Realloc(void* old, size_t n) {
        Remove(old);
        void* p = std::realloc(old, n);
        Add(p != nullptr ? p : (n == 0 ? nullptr : old));
        return p;
    }
    static void Free(void* p) {
        Remove(p);
        std::free(p);
    }
    static inline std::atomic<long long> live_{0};
    static inline std::atomic<long long> peak_{0};
};
inline const AllocationCounter g_allocations;
