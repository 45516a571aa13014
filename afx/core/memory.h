// Memory for the framework's own objects and containers. As in every MFC
// program, an allocation that fails raises the framework's memory exception,
// CMemoryException*, which a host catches with the rest as CException*;
// std::bad_alloc would pass such a host by and end the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

[[noreturn]] void AfxThrowMemoryException();

namespace afx::internal {

// nBytes of memory, suitably aligned for any object; never null.
void* Allocate(std::size_t nBytes);
void Deallocate(void* p) noexcept;

// Runs f, which calls into standard library code that allocates on its own
// (a text conversion, say), and raises the framework's memory exception in
// place of the std::bad_alloc that code throws.
template <class F>
decltype(auto) RaisingMemoryException(F&& f)
{
    try {
        return std::forward<F>(f)();
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

} // namespace afx::internal

// The allocator of the framework's standard containers and strings.
template <class T>
struct CAfxAllocator {
    using value_type = T;

    CAfxAllocator() noexcept = default;
    template <class U>
    CAfxAllocator(const CAfxAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            AfxThrowMemoryException();
        return static_cast<T*>(afx::internal::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { afx::internal::Deallocate(p); }

    template <class U>
    bool operator==(const CAfxAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Frees what afx::internal::Allocate gave, for std::unique_ptr.
struct CAfxDeallocator {
    void operator()(void* p) const noexcept { afx::internal::Deallocate(p); }
};
