// The crypto library's per-thread state must be gone once a background job has finished, while its
// thread still runs: the process may end before a pool thread's exit hooks get to free it.
#include "support/background_work.h"
#include "support/sha256.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <thread>

namespace velmo
{
namespace
{

// Live allocations of the crypto library, counted from before its first use (hence a process of its own).
std::atomic<long> liveAllocations{0};

void* countedMalloc(std::size_t size, const char*, int)
{
    void* block = std::malloc(size);
    if (block)
        ++liveAllocations;
    return block;
}

void* countedRealloc(void* block, std::size_t size, const char*, int)
{
    if (size == 0) {
        if (block)
            --liveAllocations;
        std::free(block);
        return nullptr;
    }
    void* moved = std::realloc(block, size);
    if (!block && moved)
        ++liveAllocations;
    return moved;
}

void countedFree(void* block, const char*, int)
{
    if (block)
        --liveAllocations;
    std::free(block);
}

const bool countingInstalled = CRYPTO_set_mem_functions(countedMalloc, countedRealloc, countedFree) == 1;

// What a job's thread still held of the crypto library once the job had finished: the thread's exit hooks
// free it, and only if the process lives that long.
long freedByTheThreadsExit()
{
    long atFinish = 0;
    std::thread([&] {
        BackgroundJob job;
        (void)SHA256::of(QByteArrayLiteral("abc"));
        job.finish();
        atFinish = liveAllocations;
    }).join();
    return atFinish - liveAllocations;
}

TEST(CryptoThreadState, AFinishedJobLeavesNothingForItsThreadsExit)
{
    ASSERT_TRUE(countingInstalled) << "the crypto library was used before its allocations were counted";
    // The library's first use in the process on a job's thread, as when a file is hashed before anything
    // else used the library, and then a later use.
    EXPECT_EQ(freedByTheThreadsExit(), 0) << "first use";
    EXPECT_EQ(freedByTheThreadsExit(), 0) << "later use";
    EXPECT_TRUE(BackgroundWork::waitForAll(std::chrono::seconds(0)));
}

} // namespace
} // namespace velmo
