/*
 * Keeps a process-wide registry of icon and cursor handles, each the address of a heap-held
 * IconContent. CreateIconHandle checks that the content holds together, converts every frame to
 * ARGB32, zeroes fully transparent pixels and registers the content. Every query goes through
 * IconRegistry::With, which finds the handle under the registry mutex and runs a reader on the
 * content. DestroyIcon and DestroyCursor take the entry out, after which the handle is refused.
 */
#include "afx/win32/icon_handle_p.h"

#include <memory>
#include <mutex>
#include <unordered_map>

using afx::internal::IconContent;

namespace {

// The live handles. A handle is the address of its content; looking it up
// here first is what lets a stale or foreign pointer be refused instead of
// followed.
class IconRegistry {
public:
    // The handle is taken before the move; moving the unique_ptr keeps the same address, so the
    // key and the stored content agree.
    HICON Add(std::unique_ptr<IconContent> content)
    {
        HICON handle = reinterpret_cast<HICON>(content.get());
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.emplace(handle, std::move(content));
        return handle;
    }

    BOOL Remove(HICON handle)
    {
        std::unique_ptr<IconContent> content;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = m_live.find(handle);
            if (found == m_live.end())
                return FALSE;
            content = std::move(found->second);
            m_live.erase(found);
        }
        return TRUE; // the content is freed here, outside the lock
    }

    // Runs read(content) under the lock when the handle is live; FALSE
    // otherwise.
    template <typename Read>
    BOOL With(HICON handle, Read read)
    {
        // A null handle is refused without taking the lock.
        if (!handle)
            return FALSE;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_live.find(handle);
        if (found == m_live.end())
            return FALSE;
        // The reader's result becomes With's result, and it runs while the mutex is held, so a
        // reader that calls back into the registry would deadlock on the non-recursive std::mutex.
        return read(static_cast<const IconContent&>(*found->second));
    }

private:
    std::mutex m_mutex;
    std::unordered_map<HICON, std::unique_ptr<IconContent>> m_live;
};

IconRegistry& Registry()
{
    // Never destroyed: handles a program leaks may outlive every static
    // destructor that could otherwise run before their owners are done.
    static IconRegistry* registry = new IconRegistry;
    return *registry;
}

bool HoldsTogether(const IconContent& content)
{
    // The step lists must be non-empty and of equal length, since each step index is used in both.
    if (content.frames.empty() || content.stepRates.empty() ||
        content.stepRates.size() != content.stepFrames.size())
        return false;
    const QSize size = content.frames.front().size();
    for (const QImage& frame : content.frames)
        if (frame.isNull() || frame.size() != size)
            return false;
    for (int frame : content.stepFrames)
        if (frame < 0 || static_cast<std::size_t>(frame) >= content.frames.size())
            return false;
    // Checking the hot spot against the first frame is enough, because every frame was just shown
    // to have that size.
    return content.hotSpot.x >= 0 && content.hotSpot.y >= 0 && content.hotSpot.x < size.width() &&
           content.hotSpot.y < size.height();
}

// Frames keep no colour under full transparency, so that pixels compare
// equal whatever the decoder left there.
void ClearTransparentPixels(QImage& frame)
{
    for (int y = 0; y < frame.height(); ++y) {
        // Writing through a QRgb pointer is only valid because CreateIconHandle converts to ARGB32
        // before calling this.
        QRgb* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            if (qAlpha(row[x]) == 0)
                row[x] = 0;
    }
}

bool IsFrameOf(const IconContent& content, int nFrame)
{
    return nFrame >= 0 && static_cast<std::size_t>(nFrame) < content.frames.size();
}

bool IsStepOf(const IconContent& content, int nStep)
{
    return nStep >= 0 && static_cast<std::size_t>(nStep) < content.stepFrames.size();
}

} // namespace

HICON afx::internal::CreateIconHandle(IconContent content)
{
    if (!HoldsTogether(content))
        return nullptr;
    // HoldsTogether has already refused null frames; the second null check catches a conversion
    // that fails.
    for (QImage& frame : content.frames) {
        if (frame.format() != QImage::Format_ARGB32)
            frame = frame.convertToFormat(QImage::Format_ARGB32);
        if (frame.isNull())
            return nullptr;
        ClearTransparentPixels(frame);
    }
    return Registry().Add(std::make_unique<IconContent>(std::move(content)));
}

QImage afx::internal::IconImage(HICON hIcon, int nFrame)
{
    QImage image;
    // With's result is ignored: on an unknown handle or a bad frame index the image simply stays
    // null.
    Registry().With(hIcon, [&](const IconContent& content) {
        if (!IsFrameOf(content, nFrame))
            return FALSE;
        // Copying the QImage shares its pixel data, so the returned image outlives a later
        // DestroyIcon.
        image = content.frames[static_cast<std::size_t>(nFrame)];
        return TRUE;
    });
    return image;
}

BOOL DestroyIcon(HICON hIcon)
{
    if (!hIcon)
        return FALSE;
    return Registry().Remove(hIcon);
}

BOOL DestroyCursor(HCURSOR hCursor)
{
    // Cursors and icons live in the same registry, so either destroy call works on either kind of
    // handle.
    return DestroyIcon(hCursor);
}

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    if (!piconinfo)
        return FALSE;
    return Registry().With(hIcon, [&](const IconContent& content) {
        piconinfo->fIcon = content.bIcon;
        piconinfo->xHotspot = static_cast<DWORD>(content.hotSpot.x);
        piconinfo->yHotspot = static_cast<DWORD>(content.hotSpot.y);
        // No bitmap handles are made; callers get null mask and colour bitmaps.
        piconinfo->hbmMask = nullptr;
        piconinfo->hbmColor = nullptr;
        return TRUE;
    });
}

BOOL AfxGetIconSize(HICON hIcon, LPSIZE pSize)
{
    if (!pSize)
        return FALSE;
    return Registry().With(hIcon, [&](const IconContent& content) {
        // front() is safe because a registered content always has at least one frame.
        pSize->cx = content.frames.front().width();
        pSize->cy = content.frames.front().height();
        return TRUE;
    });
}

int AfxGetIconFrameCount(HICON hIcon)
{
    int count = 0;
    // An unknown or null handle leaves the count at 0.
    Registry().With(hIcon, [&](const IconContent& content) {
        count = static_cast<int>(content.frames.size());
        return TRUE;
    });
    return count;
}

int AfxGetIconStepCount(HICON hIcon)
{
    int count = 0;
    Registry().With(hIcon, [&](const IconContent& content) {
        count = static_cast<int>(content.stepFrames.size());
        return TRUE;
    });
    return count;
}

BOOL AfxGetIconStepRate(HICON hIcon, int nStep, DWORD* pJiffies)
{
    if (!pJiffies)
        return FALSE;
    return Registry().With(hIcon, [&](const IconContent& content) {
        // Unlike the frame and step counts, a bad step index makes the call return FALSE and
        // leaves the output untouched.
        if (!IsStepOf(content, nStep))
            return FALSE;
        *pJiffies = content.stepRates[static_cast<std::size_t>(nStep)];
        return TRUE;
    });
}

BOOL AfxGetIconStepFrame(HICON hIcon, int nStep, int* pFrame)
{
    if (!pFrame)
        return FALSE;
    return Registry().With(hIcon, [&](const IconContent& content) {
        if (!IsStepOf(content, nStep))
            return FALSE;
        *pFrame = content.stepFrames[static_cast<std::size_t>(nStep)];
        return TRUE;
    });
}

BOOL AfxGetIconPixels(HICON hIcon, int nFrame, std::vector<DWORD>* pArgb, LPSIZE pSize)
{
    if (!pArgb)
        return FALSE;
    // Copy the pixels out of the frame after the lock is released.
    QImage frame = afx::internal::IconImage(hIcon, nFrame);
    if (frame.isNull())
        return FALSE;
    const int width = frame.width();
    const int height = frame.height();
    // Pixels are laid out row by row from the top. For a 32 by 32 frame the vector holds 1024
    // values, and pixel (3, 2) lands at 2 * 32 + 3 = 67.
    pArgb->resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < width; ++x)
            (*pArgb)[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                row[x];
    }
    // The size output is optional; only the pixel vector is required.
    if (pSize) {
        pSize->cx = width;
        pSize->cy = height;
    }
    return TRUE;
}
