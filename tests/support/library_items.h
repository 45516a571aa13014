// Items put in a local library by a test: the type, texts and bytes given.
#pragma once

#include <string>

#include "kestrum/kestrum.h"

// Adds a new item to the library, which gives it its next ID; the ID.
inline DWORD AddLibraryItem(CZELKestrum& library, DWORD dwType, const char* name, const char* keyword,
                            const std::string& content)
{
    auto* item = new CZELResItem;
    item->SetType(dwType);
    item->SetName(name);
    item->SetKeyword(keyword);
    item->SetData(reinterpret_cast<const BYTE*>(content.data()), static_cast<DWORD>(content.size()));
    library.AddResource(item);
    return item->GetID();
}
