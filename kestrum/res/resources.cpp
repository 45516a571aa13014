/*
 * Builds the table of resources the module registers: its three dialog templates, its strings and
 * the row icon. The fixed entries come from a constant array. The icon's bytes are made at run
 * time by ResItemIconFile and appended last. KestrumResources builds the combined vector once, in
 * a function-local static, and hands out its data pointer and count.
 */
#include "kestrum/res/resources.h"

#include <iterator>
#include <vector>

#include "kestrum/res/item_icon.h"
#include "kestrum/res/resource.h"
#include "kestrum/res/templates.h"

namespace {

// The size comes from sizeof on the literal, so it includes the terminating zero; "ID" gives 3.
#define STRING_RESOURCE(id, text) {RT_STRING, id, text, sizeof(text)}
// The entry points at the template structure itself, and its size is that of the structure, not a
// serialized dialog.
#define DIALOG_RESOURCE(id, dialog) {RT_DIALOG, id, &dialog, sizeof(AFX_DLGTEMPLATE)}

// Everything but the icon, whose bytes are made at start-up.
const AFX_RESOURCE kFixedResources[] = {
    DIALOG_RESOURCE(IDD_RES_PAGE, g_dlgResPage),
    DIALOG_RESOURCE(IDD_RES_ITEM, g_dlgResItem),
    DIALOG_RESOURCE(IDD_FINDER, g_dlgFinder),
    STRING_RESOURCE(IDS_CANNOT_OPEN_DATABASE, "Can not open database"),
    STRING_RESOURCE(IDS_CANNOT_OPEN_ROWSET, "Can not open rowset"),
    STRING_RESOURCE(IDS_COLUMN_ID, "ID"),
    STRING_RESOURCE(IDS_COLUMN_NAME, "Name"),
    STRING_RESOURCE(IDS_COLUMN_KEYWORD, "Keyword"),
    STRING_RESOURCE(IDS_FILTER_GIF, "Gif animate file(*.gif)|*.gif||"),
    STRING_RESOURCE(IDS_FILTER_HTML, "Html Archive(*.mht)|*.mht||"),
    STRING_RESOURCE(IDS_FILTER_VIDEO,
                    "Video file(*.avi;*.mpg;*.dat;*.wmv;*.wav)|*.avi;*.mpg;*.dat;*.wmv;*.wav|All File(*.*)|*.*||"),
    STRING_RESOURCE(IDS_FILTER_FLASH, "Flash movie(*.swf)|*.swf||"),
    STRING_RESOURCE(IDS_FILTER_OTHER, "All file(*.*)|*.*||"),
    STRING_RESOURCE(IDS_CLOSE, "Close"),
    STRING_RESOURCE(IDS_TYPE_ICON, "Icon"),
    STRING_RESOURCE(IDS_TYPE_CURSOR, "Cursor"),
    STRING_RESOURCE(IDS_TYPE_IMAGE, "Image"),
    STRING_RESOURCE(IDS_TYPE_GIF, "Gif animate"),
    STRING_RESOURCE(IDS_TYPE_VIDEO, "Video"),
    STRING_RESOURCE(IDS_TYPE_FLASH, "Flash movie"),
    STRING_RESOURCE(IDS_ADD_RECORD_FAIL, "Add record to database fail!"),
    STRING_RESOURCE(IDS_MODIFY_RECORD_FAIL, "Modify record in database fail!"),
    STRING_RESOURCE(IDS_DELETE_RECORD_FAIL, "Delete record from database fail!"),
    STRING_RESOURCE(IDS_CONFIRM_REMOVE, "Are you sure you want to delete the selected resources?"),
    STRING_RESOURCE(IDS_TYPE_HTML, "HTML content"),
    STRING_RESOURCE(IDS_FILTER_ICON, "Icon file(*.ico)|*.ico||"),
    STRING_RESOURCE(IDS_FILTER_CURSOR, "Cursor file(*.cur; *.ani)|*.cur; *.ani||"),
    STRING_RESOURCE(IDS_FILTER_IMAGE, "Image file(*.jpg;*.bmp;*.gif)|*.jpg;*.bmp;*.gif||"),
    STRING_RESOURCE(IDS_RESOURCE_CONFIG, "Resource config"),
    STRING_RESOURCE(IDS_RESOURCE_NOT_SAVED, "The resource could not be read; nothing was saved."),
    STRING_RESOURCE(IDS_FILE_NOT_ADDED, "The file could not be read; nothing was added."),
    STRING_RESOURCE(IDS_FILE_NOT_READ_CONTENT_KEPT,
                    "The file could not be read; the resource keeps its content."),
};

#undef STRING_RESOURCE
#undef DIALOG_RESOURCE

std::vector<AFX_RESOURCE> AllResources()
{
    // The fixed entries are copied in order, 3 dialogs and 29 strings.
    std::vector<AFX_RESOURCE> resources(std::begin(kFixedResources), std::end(kFixedResources));
    const std::vector<BYTE>& icon = ResItemIconFile();
    // The pointer refers into the vector ResItemIconFile keeps for the module's life, so it stays
    // valid after this function returns.
    resources.push_back({RT_GROUP_ICON, IDI_RES_ITEM, icon.data(), icon.size()});
    return resources;
}

} // namespace

// pnCount must point to writable storage; it receives the entry count.
const AFX_RESOURCE* KestrumResources(SIZE_T* pnCount)
{
    // Made while the module loads, and so gone only after it has
    // unregistered the table.
    static const std::vector<AFX_RESOURCE> resources = AllResources();
    *pnCount = resources.size();
    // The count is 33: the 32 fixed entries plus the icon.
    return resources.data();
}
