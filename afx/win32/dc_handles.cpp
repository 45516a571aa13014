#include "afx/win32/dc_handles_p.h"

#include <mutex>
#include <unordered_map>

namespace afx::internal {

namespace {

struct Entry {
    void* owner;
    ActivePainterOf painterOf;
};

struct HandleMap {
    std::mutex lock;
    std::unordered_map<HDC, Entry> entries; // guarded by lock
};

HandleMap& Handles()
{
    // Never destroyed: a CDC may outlive static destruction order.
    static HandleMap* map = new HandleMap;
    return *map;
}

// Runs use on the entry of a live handle (null for any other value) under
// the lock that registering and retiring take.
template <class Use>
auto WithEntry(HDC hDC, Use use)
{
    HandleMap& map = Handles();
    std::lock_guard<std::mutex> guard(map.lock);
    auto it = hDC ? map.entries.find(hDC) : map.entries.end();
    return use(it == map.entries.end() ? nullptr : &it->second);
}

} // namespace

void RegisterDcHandle(HDC hDC, void* owner, ActivePainterOf painterOf)
{
    HandleMap& map = Handles();
    std::lock_guard<std::mutex> guard(map.lock);
    map.entries[hDC] = Entry{owner, painterOf};
}

void RetireDcHandle(HDC hDC) noexcept
{
    HandleMap& map = Handles();
    std::lock_guard<std::mutex> guard(map.lock);
    map.entries.erase(hDC);
}

void* DcHandleOwner(HDC hDC)
{
    return WithEntry(hDC, [](const Entry* entry) { return entry ? entry->owner : nullptr; });
}

QPainter* PainterOf(HDC hDC)
{
    return WithEntry(hDC, [](const Entry* entry) -> QPainter* {
        return entry && entry->painterOf ? entry->painterOf(entry->owner) : nullptr;
    });
}

} // namespace afx::internal
