// Framework-internal: the live device context handles and the painter behind
// each.
//
// The windowing layer's CDC owns handles; an OLE picture is handed only a
// handle to draw into. Both layers sit above win32, so the mapping from a
// handle to its owner and painter lives here, where either can reach it.
// A handle is live from its registration to its retirement; a lookup of any
// other value answers null, and a painter is asked for under the lock that
// retiring takes, so it is never asked after its owner began to go.
#pragma once

#include "afx/win32/types.h"

class QPainter;

namespace afx::internal {

// The active painter of owner, or null.
using ActivePainterOf = QPainter* (*)(const void* owner);

// Makes hDC live, standing for owner (a CDC, which only the windowing layer
// knows), drawing with what painterOf gives (null: it draws nothing).
void RegisterDcHandle(HDC hDC, void* owner, ActivePainterOf painterOf = nullptr);
void RetireDcHandle(HDC hDC) noexcept;

// The owner of a live handle; null for null or any other value.
void* DcHandleOwner(HDC hDC);
// The active painter behind a live handle; null for a null, unknown or
// retired handle, or one whose painter is not active.
QPainter* PainterOf(HDC hDC);

} // namespace afx::internal
