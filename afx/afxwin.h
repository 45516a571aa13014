// The framework's windowing services, as a windowing host or module includes
// them: windows and message maps, dialogs and data exchange, property
// sheets, list controls, statics and image lists, file dialogs, message
// boxes, the wait cursor, device contexts, icons and cursors, and the
// application object. Includes the core (afx/afx.h) as well.
#pragma once

#include "afx/afx.h"
#include "afx/ui/data_exchange.h"
#include "afx/ui/dc.h"
#include "afx/ui/dialog.h"
#include "afx/ui/file_dialog.h"
#include "afx/ui/geometry.h"
#include "afx/ui/image_list.h"
#include "afx/ui/list_ctrl.h"
#include "afx/ui/message_box.h"
#include "afx/ui/message_map.h"
#include "afx/ui/property_sheet.h"
#include "afx/ui/static.h"
#include "afx/ui/wait_cursor.h"
#include "afx/ui/win_app.h"
#include "afx/ui/window_dc.h"
#include "afx/ui/wnd.h"
#include "afx/win32/icon.h"
