#include "platform/heap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Under a sanitizer the heap is the sanitizer's own allocator, which the C library cannot trim.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORV_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ZORV_SANITIZER_HEAP 1
#endif
#endif

#if defined(__GLIBC__) && !defined(ZORV_SANITIZER_HEAP)
// Resident pages of this process, in bytes.
long ResidentBytes() {
    long size = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const int n = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

TEST(Heap, FreedPagesBelowAnAllocationStillInUseGoBackToTheSystem) {
    // 64 MB in blocks the allocator keeps in its heap, written so that they are resident; every
    // 64th stays in use, so freeing the others leaves holes that cannot shrink the heap.
    constexpr size_t kBlock = 32 * 1024, kBlocks = 2048;
    std::vector<char*> blocks;
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(new char[kBlock]);
        std::memset(blocks.back(), 1, kBlock);
    }
    for (size_t i = 0; i < kBlocks; ++i) {
        if (i % 64 != 63) delete[] blocks[i];
    }
    const long before = ResidentBytes();
    ASSERT_GT(before, 0);
    platform::ReleaseFreeHeap();
    const long after = ResidentBytes();
    EXPECT_LT(after, before - static_cast<long>(kBlock * kBlocks / 2)) << before << " -> " << after;
    for (size_t i = 63; i < kBlocks; i += 64) delete[] blocks[i];
}
#endif

}  // namespace
