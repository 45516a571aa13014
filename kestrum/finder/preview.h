// The external preview: a resource handed to the web browser through a
// temporary file. The finder's and the page's PreView both run it, each
// with its own list, its own fetch and its own rule for freeing.
#pragma once

#include "afx/afx.h"
#include "kestrum/finder/registry_key.h"
#include "kestrum/lists/selected_resource.h"

// The browser's program as the registry names it: the default value of the
// browser's App Paths key, read through key (a read-only key of
// HKEY_LOCAL_MACHINE, which the caller keeps until its preview is done).
// FALSE when the value cannot be read; TRUE with an empty path when the
// value is empty.
BOOL LookUpBrowser(CRegistryKey& key, CString& strBrowser);

// Looks the browser up, then fetches the selected row's resource, writes it
// to a temporary file and starts the browser on that file's path; the item
// is freed afterwards if the caller's rule says so. Stops without a word
// when the browser cannot be looked up, no row is selected or the fetch
// gives nothing; whether the browser starts is not looked at.
void PreviewInBrowser(const CSelectedResource& source);
