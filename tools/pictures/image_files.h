#pragma once
// The two file formats the resource compiler takes pictures in: a 16-colour bitmap file
// compressed as BI_RLE4, and an icon file of 16-colour images with transparency masks.
// Both carry the standard 16-colour palette.

#include <cstdint>
#include <vector>

#include "canvas.h"

namespace pictures {

// The sizes of the headers the files are made of.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPaletteBytes = 16 * 4;
constexpr uint32_t kBiRle4 = 2;

// The bitmap file of picture; empty when a pixel is not a palette index (0 to 15).
std::vector<uint8_t> MakeRle4Bitmap(const Canvas& picture);

// The icon file holding images in this order; each pixel is a palette index or
// kTransparent. Empty when a pixel is neither, or when an image is wider or taller than
// 256 pixels.
std::vector<uint8_t> MakeIcon(const std::vector<const Canvas*>& images);

}  // namespace pictures
