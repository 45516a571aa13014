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
    if (!hDC)
        return nullptr;
    HandleMap& map = Handles();
    std::lock_guard<std::mutex> guard(map.lock);
    auto it = map.entries.find(hDC);
    return it == map.entries.end() ? nullptr : it->second.owner;
}

QPainter* PainterOf(HDC hDC)
{
    if (!hDC)
        return nullptr;
    HandleMap& map = Handles();
    std::lock_guard<std::mutex> guard(map.lock);
    auto it = map.entries.find(hDC);
    if (it == map.entries.end() || !it->second.painterOf)
        return nullptr;
    return it->second.painterOf(it->second.owner);
}

} // namespace afx::internal
