// The module's strings, as a host finds them once the module is linked in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/core/dialog_template.h"
#include "kestrum/kestrum.h"

namespace {

HINSTANCE ModuleHandle()
{
    return GetModuleHandle("libkestrum.so");
}

struct StringRow {
    UINT id;
    const char* text;
};

const std::vector<StringRow> kStrings = {
    {6000, "Can not open database"},
    {6001, "Can not open rowset"},
    {6003, "ID"},
    {6005, "Name"},
    {6007, "Keyword"},
    {6008, "Gif animate file(*.gif)|*.gif||"},
    {6009, "Html Archive(*.mht)|*.mht||"},
    {6010, "Video file(*.avi;*.mpg;*.dat;*.wmv;*.wav)|*.avi;*.mpg;*.dat;*.wmv;*.wav|All File(*.*)|*.*||"},
    {6011, "Flash movie(*.swf)|*.swf||"},
    {6012, "All file(*.*)|*.*||"},
    {6013, "Close"},
    {6014, "Icon"},
    {6015, "Cursor"},
    {6016, "Image"},
    {6017, "Gif animate"},
    {6018, "Video"},
    {6019, "Flash movie"},
    {6020, "Add record to database fail!"},
    {6021, "Modify record in database fail!"},
    {6022, "Delete record from database fail!"},
    {6023, "Are you sure you want to delete the selected resources?"},
    {6024, "HTML content"},
    {6025, "Icon file(*.ico)|*.ico||"},
    {6027, "Cursor file(*.cur; *.ani)|*.cur; *.ani||"},
    {6029, "Image file(*.jpg;*.bmp;*.gif)|*.jpg;*.bmp;*.gif||"},
    {6030, "Resource config"},
    {6031, "The resource could not be read; nothing was saved."},
    {6032, "The file could not be read; nothing was added."},
    {6033, "The file could not be read; the resource keeps its content."},
};

TEST(ModuleStrings, EveryStringIsFoundByNumberInTheModule)
{
    ASSERT_NE(ModuleHandle(), nullptr);
    for (const StringRow& row : kStrings) {
        CString text;
        EXPECT_TRUE(text.LoadString(row.id)) << row.id;
        EXPECT_EQ(text, row.text) << row.id;
        EXPECT_EQ(AfxFindResourceHandle(row.id, RT_STRING), ModuleHandle()) << row.id;
    }
}

TEST(ModuleStrings, NumbersWithoutAStringHoldNone)
{
    for (UINT id : {5999u, 6002u, 6004u, 6006u, 6026u, 6028u, 6034u, 6100u, 6112u}) {
        CString text = "unchanged";
        EXPECT_FALSE(text.LoadString(id)) << id;
        EXPECT_EQ(text, "unchanged");
    }
}

// 6024 is a string and a dialog template: each is found as its own kind.
TEST(ModuleStrings, AStringAndATemplateShareNumber6024)
{
    CString text;
    ASSERT_TRUE(text.LoadString(6024));
    EXPECT_EQ(text, "HTML content");
    const AFX_RESOURCE* dialog = AfxFindResource(6024, RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(static_cast<const AFX_DLGTEMPLATE*>(dialog->pData)->lpszCaption, "Find resouce");
}

} // namespace
