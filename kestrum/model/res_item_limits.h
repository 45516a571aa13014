// How much data an item can carry. Its archive record holds the data length
// in 32 bits that are read back as a signed value, so data of 2 GiB or more
// could be written but never read again: it is refused where it would enter
// an item, and never stored.
#pragma once

#include "afx/afx.h"

class CZELResItem;

inline constexpr INT_PTR kMaxResItemDataSize = 0x7FFFFFFF;

// Raises the archive exception, before a byte of the record is written, for
// an item whose data grew past the limit in place (through GetData).
void ThrowIfTooLargeToStore(CZELResItem& item);
