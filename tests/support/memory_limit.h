// Running code where an allocation really fails: a child process whose
// address space is limited (RLIMIT_AS), so that the allocator itself comes
// back empty-handed, as it does for a host that runs out of memory.
//
// AddressSanitizer reserves terabytes of address space for its shadow memory,
// so a limit on the address space cannot be used under it: tests skip there,
// where allocator_may_return_null and the fuzzer's malloc limit cover the same
// ground.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "tests/support/child_process.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTRUM_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUM_TEST_UNDER_ASAN 1
#endif
#endif

#ifdef KESTRUM_TEST_UNDER_ASAN
inline constexpr bool kAddressSpaceCanBeLimited = false;
#else
inline constexpr bool kAddressSpaceCanBeLimited = true;
#endif

#define SKIP_WITHOUT_ADDRESS_SPACE_LIMITS() \
    do { \
        if (!kAddressSpaceCanBeLimited) \
            GTEST_SKIP() << "address-space limits and AddressSanitizer exclude each other; the fuzzer covers this"; \
    } while (0)

// The bytes of address space the process has mapped now.
inline size_t MappedBytes()
{
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Runs body in a child process (see child_process.h) that may map only
// headroom bytes more than this process has mapped now, and gives the
// child's exit status: what body returned (0 for success), or
// testchild::kOtherException when an exception escaped it, as it would end a
// host that catches only the framework's exceptions, or 128 and up when a
// signal ended it.
inline int RunWithAddressSpaceHeadroom(size_t headroom, const std::function<int()>& body)
{
    std::fflush(nullptr);
    return testchild::ExitCode(testchild::RunChild([&] {
        // Grow the stack now: once the limit is reached, a stack that needs
        // another page would end the child with SIGSEGV.
        volatile char stack[1u << 20];
        std::memset(const_cast<char*>(stack), 1, sizeof stack);
        size_t limit = MappedBytes() + headroom;
        struct rlimit rl = {limit, limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0)
            return 125;
        return body();
    }));
}

// What a child's status says, for failure messages. The tests' own checks
// in the child return 10 and up.
inline constexpr const char* kChildResults =
    "(10 and up: a check in the child failed; 3: an exception escaped; 128 and up: a signal ended it)";

// Takes every byte the allocator can still get, so that the next allocation
// fails, and gives it all back when destroyed. With spare bytes, one block
// of that size is left free: what is allocated next is carved from it in
// turn, until it runs out. Only inside a child under a limit: anywhere else
// it would take the whole machine's memory.
class HeapExhaustion {
public:
    explicit HeapExhaustion(size_t spare = 0)
    {
        struct rlimit rl;
        if (getrlimit(RLIMIT_AS, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
            std::abort();
        void* kept = spare ? std::malloc(spare) : nullptr;
        if (spare && !kept)
            std::abort();
        // Large blocks first, then ever smaller ones for what is left between
        // them; below 1 KiB every size, since the allocator keeps freed small
        // blocks in lists by exact size. The blocks are chained through their
        // own first bytes, so that holding them needs no memory of its own.
        for (size_t size = 64u << 20; size > 1024; size /= 2)
            TakeAll(size);
        for (size_t size = 1024; size >= sizeof(Block); size -= alignof(Block))
            TakeAll(size);
        std::free(kept);
    }
    ~HeapExhaustion()
    {
        while (m_head)
            GiveBackOne();
    }
    HeapExhaustion(const HeapExhaustion&) = delete;
    HeapExhaustion& operator=(const HeapExhaustion&) = delete;

    // Frees the block taken last (the smallest); false when none is left.
    bool GiveBackOne()
    {
        if (!m_head)
            return false;
        Block* next = m_head->next;
        std::free(m_head);
        m_head = next;
        return true;
    }

private:
    struct Block {
        Block* next;
    };

    void TakeAll(size_t size)
    {
        while (void* p = std::malloc(size))
            m_head = new (p) Block{m_head};
    }

    Block* m_head = nullptr;
};
