// The seven type pages: a resource page (kestrum/pages/res_page.h) for each
// resource type, in the order of the sheets' tabs. Each names its type and
// title and shows the selected row inside the page as its type allows:
// - icons and cursors in the icon area (the Preview button, which would
//   open the browser, is disabled);
// - images and GIF animations drawn, whole and scaled, into 60 by 50 pixels
//   at the icon area's place;
// - Flash movies, video and HTML content not at all (the preview group is
//   hidden); Preview opens them in the browser.
// They take the page's constructor arguments: the mode and the library.
#pragma once

#include <memory>

#include "kestrum/pages/res_page.h"

class CIconResPage : public CAbstractResPage {
public:
    using CAbstractResPage::CAbstractResPage;

    DWORD GetResourceType() override;
    LPCSTR GetResourceName() override;

protected:
    // The row's icon, at the size its file gives, in the icon area; an item
    // that makes no icon empties it. The icon shown before is destroyed.
    void OnSelectItem(DWORD dwID) override;
    void OnInit() override;
};

class CCursorResPage : public CAbstractResPage {
public:
    using CAbstractResPage::CAbstractResPage;

    DWORD GetResourceType() override;
    LPCSTR GetResourceName() override;

protected:
    // As the icon page, with the row's cursor.
    void OnSelectItem(DWORD dwID) override;
    void OnInit() override;
};

// What the image and GIF pages share: the picture of the row drawn where
// the icon area was, and drawn again whenever the page paints, so that it
// stays while the page is in view (behind a box, after another tab).
class CPictureResPage : public CAbstractResPage {
public:
    using CAbstractResPage::CAbstractResPage;

protected:
    // The icon area becomes the picture's rectangle, 60 by 50, hidden.
    void OnInit() override;
    // Shows the row's picture; an item that is no picture leaves the area
    // empty, and a row that cannot be read leaves it as it was.
    void OnSelectItem(DWORD dwID) override;
    void OnPaint() override;

    DECLARE_MESSAGE_MAP()

private:
    CRect PictureRect() const;

    std::unique_ptr<CZELResItem> m_pShown; // a copy of the row's item
};

class CImageResPage : public CPictureResPage {
public:
    using CPictureResPage::CPictureResPage;

    DWORD GetResourceType() override;
    LPCSTR GetResourceName() override;
};

class CGifResPage : public CPictureResPage {
public:
    using CPictureResPage::CPictureResPage;

    DWORD GetResourceType() override;
    LPCSTR GetResourceName() override;
};

// What the Flash, video and HTML pages share: no preview inside the page.
class CMediaResPage : public CAbstractResPage {
public:
    using CAbstractResPage::CAbstractResPage;

protected:
    // Hides the icon area and the Preview group.
    void OnInit() override;
};

class CFlashResPage : public CMediaResPage {
public:
    using CMediaResPage::CMediaResPage;

    DWORD GetResourceType() override;
    LPCSTR GetResourceName() override;
};

class CVideoResPage : public CMediaResPage {
public:
    using CMediaResPage::CMediaResPage;

    DWORD GetResourceType() override;
    LPCSTR GetResourceName() override;
};

class CHtmlResPage : public CMediaResPage {
public:
    using CMediaResPage::CMediaResPage;

    DWORD GetResourceType() override;
    LPCSTR GetResourceName() override;
};
