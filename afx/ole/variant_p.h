// Framework-internal: variant helpers that the public header does not offer.
#pragma once

#include "afx/ole/variant.h"

namespace afx::internal {

// A variant holding VT_NULL, the value of a field that holds nothing.
inline _variant_t NullVariant()
{
    _variant_t null;
    null.vt = VT_NULL;
    return null;
}

} // namespace afx::internal
