/*
 * Nothrow allocation that raises the framework's memory exception on failure, and its release.
 */
#include "afx/core/memory.h"

void* afx::internal::Allocate(std::size_t nBytes)
{
    void* p = ::operator new(nBytes, std::nothrow);
    if (!p)
        AfxThrowMemoryException();
    return p;
}

void afx::internal::Deallocate(void* p) noexcept
{
    ::operator delete(p);
}
