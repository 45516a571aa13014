// Helpers of the window tests: icons made from pictures, and windows
// rendered to images that are kept as the tests' artifacts.
#pragma once

#include <QImage>
#include <QWidget>

#include <string>

#include "afx/win32/icon_handle_p.h"
#include "tests/afx/ui/sample_dialogs.h"
#include "tests/afx/win32/icon_test_support.h"

namespace ui_test {

// An icon handle showing the image; it frees itself.
inline icon_test::Icon IconOf(const QImage& image)
{
    afx::internal::IconContent content;
    content.frames.push_back(image);
    content.stepRates.push_back(0);
    content.stepFrames.push_back(0);
    return icon_test::Icon(afx::internal::CreateIconHandle(std::move(content)));
}

inline QImage Filled(int width, int height, QRgb argb)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(argb);
    return image;
}

// What the window shows now, also kept as NAME.png with the tests'
// artifacts for a person to look at.
inline QImage Render(QWidget* widget, const std::string& name)
{
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(sample::ArtifactPath(QString::fromStdString(name + ".png")));
    return image;
}

} // namespace ui_test
