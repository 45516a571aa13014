#include "afx/core/memory.h"

void* AfxAllocate(std::size_t nBytes)
{
    void* p = ::operator new(nBytes, std::nothrow);
    if (!p)
        AfxThrowMemoryException();
    return p;
}

void AfxDeallocate(void* p) noexcept
{
    ::operator delete(p);
}
