#include "platform/heap.h"
#include "platform/process_setup.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// Whether blocks of 256 KiB and 1 MiB get pages of their own, mapped when made and unmapped when
// freed, after a block of 8 MiB was freed (which raises the C library's own threshold for that).
bool LargeBlocksGetPagesOfTheirOwn() {
    void* large = std::malloc(8 << 20);
    std::memset(large, 1, 8 << 20);
    asm volatile("" : : "g"(large) : "memory");  // kept: the compiler may drop an unread block
    std::free(large);
    bool own = true;
    for (size_t size : {size_t(256 * 1024), size_t(1 << 20)}) {
        const size_t before = mallinfo2().hblks;
        char* block = new char[size];
        std::memset(block, 1, size);
        asm volatile("" : : "g"(block) : "memory");
        own = own && mallinfo2().hblks == before + 1;
        delete[] block;
        own = own && mallinfo2().hblks == before;
    }
    return own;
}

TEST(Heap, UnderTheProcessSettingsBlocksThatComeAndGoAreReusedFromTheHeap) {
    // In a fresh process, whose heap the other cases have not filled with free room. A fixed
    // threshold would map and unmap every such block, as the drivers make and free them each frame.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetUpProcess();
            std::exit(LargeBlocksGetPagesOfTheirOwn() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
