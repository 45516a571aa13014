// The widget of an icon static (SS_ICON). Framework-internal.
//
// A label, as the framework's other statics are, so that window text and
// accessibility treat every static alike; it paints its image and never its
// text (an icon static's text names an icon resource, it is not shown).
#pragma once

#include <QImage>
#include <QLabel>

#include "afx/ui/wnd_p.h"

namespace afx::internal {

class IconStatic final : public QLabel, public MessageReceiver {
    Q_OBJECT

public:
    IconStatic(DWORD dwStyle, DWORD dwExStyle, QWidget* pParent);

    // The control the dialog builder and CWnd::Create make for STATIC: an
    // IconStatic for SS_ICON; null (the framework's own static) otherwise.
    static QWidget* Create(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent);

    HICON Image() const { return m_hImage; }
    // Shows the handle's picture (null clears); returns the handle shown
    // before.
    HICON SetImage(HICON hImage);
    // Where the picture is drawn, in the widget's coordinates; empty when
    // there is none.
    QRect PictureRect() const;

    // STM_SETICON, STM_GETICON, STM_SETIMAGE and STM_GETIMAGE (icons and
    // cursors; other image types change nothing and answer null).
    BOOL ReceiveMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DWORD m_style;
    HICON m_hImage = nullptr;
    // Taken when the image is set: the static draws it even after the
    // caller destroys the handle.
    QImage m_picture;
};

} // namespace afx::internal
