// What the sheets and the framework see of the resource pages before any
// window exists: the page made by dynamic creation, the type pages' types and titles,
// and the content packed for the database.
#include "kestrum/pages/res_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kestrum/model/res_type.h"
#include "kestrum/model/module.h"
#include "kestrum/pages/type_pages.h"

namespace {

// A page made by dynamic creation is the base page, so it reports the defaults: type 0 and the
// fallback name.
TEST(ResPageDynamicCreation, MakesASharedPageOfTypeZeroTitledUnknownResource)
{
    CRuntimeClass* pClass = RUNTIME_CLASS(CAbstractResPage);
    EXPECT_STREQ(pClass->m_lpszClassName, "CAbstractResPage");
    // CreateObject returns a new heap object, which the unique_ptr deletes at the end of the test.
    std::unique_ptr<CObject> object(pClass->CreateObject());
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
    auto& page = static_cast<CAbstractResPage&>(*object);
    EXPECT_EQ(page.GetResourceType(), 0u);
    EXPECT_STREQ(page.GetResourceName(), "Unknown resource");
    page.SetPageTitle();
    // This compares pointers, not text: SetPageTitle puts the very buffer GetResourceName returns
    // into the sheet page header and sets PSP_USETITLE, so the sheet uses that title.
    EXPECT_EQ(page.m_psp.pszTitle, page.GetResourceName());
    EXPECT_TRUE(page.m_psp.dwFlags & PSP_USETITLE);
}

TEST(TypePages, EachNamesItsTypeAndTitleAndIsARunTimeResPage)
{
    struct Row {
        std::unique_ptr<CAbstractResPage> page;
        DWORD type;
        const char* title;
    };
    std::vector<Row> rows;
    rows.push_back({std::make_unique<CIconResPage>(), RESTYPE_ICON, "Icon"});
    rows.push_back({std::make_unique<CCursorResPage>(), RESTYPE_CURSOR, "Cursor"});
    rows.push_back({std::make_unique<CImageResPage>(), RESTYPE_IMAGE, "Image"});
    rows.push_back({std::make_unique<CGifResPage>(), RESTYPE_GIF, "Gif animate"});
    rows.push_back({std::make_unique<CFlashResPage>(), RESTYPE_FLASH, "Flash movie"});
    rows.push_back({std::make_unique<CVideoResPage>(), RESTYPE_VIDEO, "Video"});
    rows.push_back({std::make_unique<CHtmlResPage>(), RESTYPE_HTML, "HTML content"});
    // The switch lives for the whole loop, so each title is loaded from the module's own string
    // table.
    CResHandleSwitch resources; // the titles are the module's strings
    for (Row& row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(row.page->GetResourceType(), row.type);
        LPCSTR title = row.page->GetResourceName();
        EXPECT_STREQ(title, row.title);
        // A caller that keeps the returned pointer sees its text replaced by the next call for the
        // same class.
        EXPECT_EQ(row.page->GetResourceName(), title) << "one buffer per class, refilled";
        // Every type page reports the base class name, so creating a page by that name yields a
        // base page, not a typed one.
        EXPECT_STREQ(row.page->GetRuntimeClass()->m_lpszClassName, "CAbstractResPage");
        row.page->SetPageTitle();
        EXPECT_STREQ(row.page->m_psp.pszTitle, row.title);
    }
}

TEST(MakeChunk, IsAByteArrayFromZeroHoldingACopyOfEveryByte)
{
    // There are two inputs: eleven bytes including 0x00 and 0xFF, so no byte may end the copy or
    // change sign; and an empty array, which must still give a valid array with no elements.
    for (const std::string& bytes : {std::string("\x00\x01\xFF content", 11), std::string()}) {
        CByteArray content;
        for (char c : bytes)
            content.Add(static_cast<BYTE>(c));
        const _variant_t chunk = CAbstractResPage::MakeChunk(content);
        ASSERT_EQ(chunk.vt, VT_ARRAY | VT_UI1);
        SAFEARRAY* psa = chunk.parray;
        ASSERT_NE(psa, nullptr);
        EXPECT_EQ(SafeArrayGetDim(psa), 1u);
        EXPECT_EQ(SafeArrayGetElemsize(psa), 1u);
        // These start values are ones no real bound produces, so a bound that is never written
        // fails the checks.
        LONG lower = -1, upper = -2;
        SafeArrayGetLBound(psa, 1, &lower);
        SafeArrayGetUBound(psa, 1, &upper);
        EXPECT_EQ(lower, 0);
        // For the empty input the bounds come back as 0 and -1, giving 0 elements.
        EXPECT_EQ(upper - lower + 1, static_cast<LONG>(bytes.size()));
        if (bytes.empty())
            continue;
        void* data = nullptr;
        ASSERT_EQ(SafeArrayAccessData(psa, &data), S_OK);
        EXPECT_EQ(std::string(static_cast<const char*>(data), bytes.size()), bytes);
        // The SAFEARRAY owns its own storage, so the variant stays valid after the CByteArray is
        // gone.
        EXPECT_NE(data, content.GetData()) << "a copy";
        SafeArrayUnaccessData(psa);
    }
}

} // namespace
