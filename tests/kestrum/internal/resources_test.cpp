// The module's resources while a host has its own of the same numbers: the
// host's come first, until a CResHandleSwitch makes the module's come first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/core/dialog_template.h"
#include "kestrum/model/module.h"
#include "kestrum/res/resource.h"
#include "kestrum/res/templates.h"

namespace {

// A host with a string, a template and an icon under every number the
// module uses. Its resources are searched first, as the host's are.
class HostWithSameNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (UINT id = 6000; id <= 6033; ++id) {
            m_texts.push_back("host " + std::to_string(id));
        }
        for (UINT id = 6000; id <= 6033; ++id)
            m_resources.push_back({RT_STRING, id, m_texts[id - 6000].c_str(), m_texts[id - 6000].size() + 1});
        for (UINT id : {IDD_RES_PAGE, IDD_RES_ITEM, IDD_FINDER})
            m_resources.push_back({RT_DIALOG, id, &m_hostDialog, sizeof m_hostDialog});
        m_resources.push_back({RT_GROUP_ICON, IDI_RES_ITEM, m_hostIcon, sizeof m_hostIcon});
        AfxRegisterResources(Host(), m_resources.data(), m_resources.size());
        m_saved = AfxGetResourceHandle();
        AfxSetResourceHandle(Host());
    }
    void TearDown() override
    {
        AfxSetResourceHandle(m_saved);
        AfxUnregisterResources(Host());
    }

    HINSTANCE Host() { return reinterpret_cast<HINSTANCE>(&m_texts); }

    static CString Loaded(UINT id)
    {
        CString text;
        text.LoadString(id);
        return text;
    }
    // The module's own strings, each as its table has it.
    static std::vector<UINT> ModuleStrings()
    {
        std::vector<UINT> ids;
        for (UINT id = 6000; id <= 6033; ++id)
            if (AfxFindResourceIn(KestrumDLL.hModule, RT_STRING, id))
                ids.push_back(id);
        return ids;
    }
    static CString ModuleText(UINT id)
    {
        return static_cast<LPCSTR>(AfxFindResourceIn(KestrumDLL.hModule, RT_STRING, id)->pData);
    }

    std::vector<std::string> m_texts;
    std::vector<AFX_RESOURCE> m_resources;
    AFX_DLGTEMPLATE m_hostDialog{};
    BYTE m_hostIcon[4] = {};
    HINSTANCE m_saved = nullptr;
};

TEST_F(HostWithSameNumbers, TheModulesResourcesComeFirstWhileTheSwitchLives)
{
    const std::vector<UINT> ids = ModuleStrings();
    ASSERT_EQ(ids.size(), 29u);
    for (UINT id : ids)
        EXPECT_EQ(Loaded(id), ("host " + std::to_string(id)).c_str()) << "before the switch";
    EXPECT_EQ(AfxFindResource(IDD_FINDER, RT_DIALOG)->pData, &m_hostDialog);
    {
        CResHandleSwitch resources;
        for (UINT id : ids) {
            EXPECT_EQ(Loaded(id), ModuleText(id)) << id;
            EXPECT_NE(Loaded(id), ("host " + std::to_string(id)).c_str()) << id;
        }
        EXPECT_EQ(Loaded(IDS_TYPE_HTML), "HTML content");
        EXPECT_EQ(AfxFindResource(IDD_FINDER, RT_DIALOG)->pData, &g_dlgFinder);
        EXPECT_EQ(AfxFindResource(IDD_RES_PAGE, RT_DIALOG)->pData, &g_dlgResPage);
        EXPECT_EQ(AfxFindResource(IDD_RES_ITEM, RT_DIALOG)->pData, &g_dlgResItem);
        EXPECT_NE(AfxFindResource(IDI_RES_ITEM, RT_GROUP_ICON)->pData, m_hostIcon);
    }
    for (UINT id : ids)
        EXPECT_EQ(Loaded(id), ("host " + std::to_string(id)).c_str()) << "after the switch";
    EXPECT_EQ(AfxFindResource(IDI_RES_ITEM, RT_GROUP_ICON)->pData, m_hostIcon);
}

} // namespace
