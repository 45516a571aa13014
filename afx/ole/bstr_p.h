// Framework-internal: BSTR helpers that the public header does not offer.
#pragma once

#include <string_view>

#include "afx/ole/bstr.h"

namespace afx::internal {

// The text of a BSTR as a view; a null BSTR is the empty text.
inline std::u16string_view BstrView(BSTR bstr) noexcept
{
    return bstr ? std::u16string_view(bstr, SysStringLen(bstr)) : std::u16string_view();
}

} // namespace afx::internal
