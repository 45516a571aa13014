// The row icon of the resource lists (IDI_RES_ITEM).
#pragma once

#include <vector>

#include "afx/win32/types.h"

// The icon as the bytes of an .ico file: one 16 by 16 image at 8 bits per
// pixel with its transparency mask. Made on the first call; the bytes live
// as long as the module.
const std::vector<BYTE>& ResItemIconFile();
