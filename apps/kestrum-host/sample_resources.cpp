#include "apps/kestrum-host/sample_resources.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kIconSize = 32;

QByteArray Encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

void PutLe16(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

void PutLe32(std::vector<BYTE>& out, unsigned value)
{
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

// An icon (type 1) or cursor (type 2) file holding one PNG image. For a
// cursor the entry's two 16-bit fields hold the hot spot.
std::vector<BYTE> IconContainer(const QImage& image, unsigned type, unsigned hotX, unsigned hotY)
{
    const QByteArray png = Encoded(image, "PNG");
    std::vector<BYTE> out;
    PutLe16(out, 0);
    PutLe16(out, type);
    PutLe16(out, 1);
    out.push_back(static_cast<BYTE>(image.width()));
    out.push_back(static_cast<BYTE>(image.height()));
    out.push_back(0); // no palette
    out.push_back(0);
    PutLe16(out, type == 2 ? hotX : 1);  // planes, or the hot spot's x
    PutLe16(out, type == 2 ? hotY : 32); // bits per pixel, or its y
    PutLe32(out, static_cast<unsigned>(png.size()));
    PutLe32(out, 6 + 16);
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

QImage Transparent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

std::vector<BYTE> MakeIconFile(QColor colour, QChar letter)
{
    QImage image = Transparent(kIconSize, kIconSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, kIconSize - 2, kIconSize - 2));
    QFont font = painter.font();
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(letter));
    painter.end();
    return IconContainer(image, 1, 0, 0);
}

std::vector<BYTE> MakeCursorFile(QColor colour)
{
    QImage image = Transparent(kIconSize, kIconSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(2, 2);
    arrow.lineTo(2, 26);
    arrow.lineTo(9, 19);
    arrow.lineTo(14, 29);
    arrow.lineTo(18, 27);
    arrow.lineTo(13, 17);
    arrow.lineTo(22, 17);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(colour);
    painter.drawPath(arrow);
    painter.end();
    return IconContainer(image, 2, 2, 2);
}

std::vector<BYTE> MakeJpegFile(int width, int height, QColor from, QColor to, const QString& caption)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    QFont font = painter.font();
    font.setPixelSize(height / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, caption);
    painter.end();
    const QByteArray jpeg = Encoded(image, "JPEG", 90);
    return std::vector<BYTE>(jpeg.begin(), jpeg.end());
}

CZELResItem* MakeItem(DWORD dwType, const char* name, const char* keyword, const std::vector<BYTE>& bytes)
{
    auto* pItem = new CZELResItem;
    pItem->SetType(dwType);
    pItem->SetName(name);
    pItem->SetKeyword(keyword);
    pItem->SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    return pItem;
}

void AddSampleResources(CZELKestrum& library)
{
    library.AddResource(MakeItem(RESTYPE_ICON, "Red A", "red letter", MakeIconFile(QColor(220, 60, 30), 'A')));
    library.AddResource(MakeItem(RESTYPE_ICON, "Green B", "green letter", MakeIconFile(QColor(40, 150, 60), 'B')));
    library.AddResource(MakeItem(RESTYPE_ICON, "Blue C", "blue letter", MakeIconFile(QColor(40, 90, 200), 'C')));
    library.AddResource(MakeItem(RESTYPE_CURSOR, "Orange arrow", "pointer", MakeCursorFile(QColor(250, 160, 30))));
    library.AddResource(MakeItem(RESTYPE_CURSOR, "White arrow", "pointer", MakeCursorFile(Qt::white)));
    library.AddResource(MakeItem(RESTYPE_IMAGE, "Sunset", "warm sky",
                                 MakeJpegFile(320, 200, QColor(250, 120, 40), QColor(120, 20, 90), "Sunset")));
    library.AddResource(MakeItem(RESTYPE_IMAGE, "Sea", "cool water",
                                 MakeJpegFile(320, 200, QColor(20, 120, 200), QColor(10, 40, 90), "Sea")));
}
