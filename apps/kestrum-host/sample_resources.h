// Resources the sample host makes at run time, so that a new document has
// something to pick from: icons, cursors and pictures drawn with Qt and
// written in the formats the module reads. No file of them is kept in the
// source tree.
#pragma once

#include <QColor>
#include <QString>

#include <vector>

#include "kestrum/kestrum.h"

// An .ico file of one 32 by 32 image (PNG inside): a disc of the colour
// with a letter on it, transparent around the disc.
std::vector<BYTE> MakeIconFile(QColor colour, QChar letter);
// A .cur file of one 32 by 32 image: an arrow of the colour, its hot spot at
// the tip.
std::vector<BYTE> MakeCursorFile(QColor colour);
// A JPEG picture of width by height: a gradient of the two colours with the
// caption written across.
std::vector<BYTE> MakeJpegFile(int width, int height, QColor from, QColor to, const QString& caption);

// A new item of the type holding the bytes.
CZELResItem* MakeItem(DWORD dwType, const char* name, const char* keyword, const std::vector<BYTE>& bytes);

// The document of a first run: a few icons, cursors and pictures.
void AddSampleResources(CZELKestrum& library);
