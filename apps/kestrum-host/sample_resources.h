// Resources the sample host makes at run time, so that a new document and a
// new shared database have something to show: a few of every type, drawn
// with Qt or written byte by byte in the formats the module reads or hands
// to the browser. No file of them is kept in the source tree.
#pragma once

#include <QColor>
#include <QString>

#include <memory>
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
// An animated GIF of width by height that loops through frames frames: a
// ball of the colour crossing a pale background.
std::vector<BYTE> MakeGifFile(int width, int height, QColor colour, int frames);
// A WAV file (8 kHz, 8-bit mono) of a tone of the frequency, of the length.
std::vector<BYTE> MakeWavFile(int hertz, int milliseconds);
// A Flash movie (.swf) of width by height pixels and one empty frame.
std::vector<BYTE> MakeSwfFile(int width, int height);
// An HTML archive (.mht) of one page with the title and the text.
std::vector<BYTE> MakeMhtFile(const QString& title, const QString& text);

// A new item of the type holding the bytes.
CZELResItem* MakeItem(DWORD dwType, const char* name, const char* keyword, const std::vector<BYTE>& bytes);

// Which set of samples: a document's, or the shared database's (other names
// and colours, so that a person tells them apart in the finders).
enum class SampleSet { Document, Database };
// A few resources of every type, in the order of the sheets' tabs.
std::vector<std::unique_ptr<CZELResItem>> MakeSamples(SampleSet set);

// The document of a first run: the document samples, added to the library.
void AddSampleResources(CZELKestrum& library);
