// CImageList: a list of small images of one size, as a list control shows
// them beside its rows.
//
// The images belong to the list: Add copies the icon's picture, and the
// caller still owns (and frees) the icon. A list control that shows an image
// list shares its images, so the control keeps showing them even when the
// CImageList object goes first.
#pragma once

#include <memory>

#include "afx/win32/types.h"

// Colour depth and mask of CImageList::Create.
#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

namespace afx::internal {
class ImageListData;
}

class CImageList {
public:
    CImageList();
    virtual ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // An empty list of cx by cy images (both 1 to 256) with the ILC_ flags;
    // nInitial and nGrow only size the storage. A list created before is
    // let go first. FALSE for sizes out of range.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Lets the images go; the list is as if never created.
    BOOL DeleteImageList();

    // Adds the icon's picture (an animated cursor's first frame), scaled to
    // the list's size, and returns its index; -1 for a null or dead handle
    // or a list not created.
    int Add(HICON hIcon);
    int GetImageCount() const;

    // For the framework's controls: the images, shared.
    std::shared_ptr<const afx::internal::ImageListData> GetData() const;

private:
    std::shared_ptr<afx::internal::ImageListData> m_pData;
};
