/*
 * Serialises canvases into two Windows picture formats: a 4-bit run-length-encoded bitmap file,
 * and a 4-bit icon file holding one or more images. Both write the same info header and palette
 * through little-endian writers. Both return an empty vector when a picture holds a pixel the
 * format cannot store, such as kUnknown. The icon writer lays out a directory of entries first and
 * the image bodies after it, with each entry's offset counted from the start of the file.
 */
#include "image_files.h"

#include <cstddef>

#include "palette.h"
#include "rle4.h"

namespace pictures {

namespace {

void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

// Writes little-endian, low byte first: Put32(0x12345678) writes 78 56 34 12.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutInfoHeader(std::vector<uint8_t>* out, int width, int height, uint32_t compression,
                   uint32_t imageSize) {
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);  // planes
  Put16(out, 4);  // bits per pixel
  Put32(out, compression);
  Put32(out, imageSize);
  Put32(out, 0);   // horizontal resolution: none given
  Put32(out, 0);   // vertical resolution
  Put32(out, 16);  // colours used
  Put32(out, 0);   // colours important: all
}

void PutPalette(std::vector<uint8_t>* out) {
  // Each entry is four bytes in blue, green, red, reserved order, the order in which both formats
  // store colours.
  for (const Rgb& c : kPalette) {
    out->push_back(c.blue);
    out->push_back(c.green);
    out->push_back(c.red);
    out->push_back(0);
  }
}

bool OnlyPaletteIndices(const Canvas& picture, bool transparencyAllowed) {
  for (uint8_t p : picture.pixels())
    if (p >= kPaletteSize && !(transparencyAllowed && p == kTransparent)) return false;
  return true;
}

// Rows of an uncompressed bitmap are padded to whole 32-bit words.
uint32_t RowBytes(int width, int bitsPerPixel) {
  // Bits are rounded up to whole 32-bit words: 32 pixels at 4 bits take 16 bytes, and 16 pixels at
  // 1 bit take 4 bytes.
  return static_cast<uint32_t>((width * bitsPerPixel + 31) / 32 * 4);
}

}  // namespace

std::vector<uint8_t> MakeRle4Bitmap(const Canvas& picture) {
  if (!OnlyPaletteIndices(picture, false)) return {};
  std::vector<uint8_t> bits = EncodeRle4(picture.pixels(), picture.width(), picture.height());
  uint32_t offset = kFileHeaderSize + kInfoHeaderSize + kPaletteBytes;
  // The file size is the three fixed parts plus the encoded bits, which begin at offset.
  uint32_t size = offset + static_cast<uint32_t>(bits.size());
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(&out, size);
  Put32(&out, 0);  // two reserved words
  Put32(&out, offset);
  PutInfoHeader(&out, picture.width(), picture.height(), kBiRle4,
                static_cast<uint32_t>(bits.size()));
  PutPalette(&out);
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

std::vector<uint8_t> MakeIcon(const std::vector<const Canvas*>& images) {
  constexpr uint32_t kDirectorySize = 6, kEntrySize = 16;
  std::vector<std::vector<uint8_t>> bodies;
  for (const Canvas* image : images) {
    int w = image->width(), h = image->height();
    if (w > 256 || h > 256 || !OnlyPaletteIndices(*image, true)) return {};
    uint32_t colourRow = RowBytes(w, 4), maskRow = RowBytes(w, 1);
    uint32_t colourBytes = colourRow * static_cast<uint32_t>(h);
    uint32_t maskBytes = maskRow * static_cast<uint32_t>(h);
    std::vector<uint8_t> body;
    // An icon image is a bitmap twice its height: the colours, then the mask.
    PutInfoHeader(&body, w, 2 * h, 0, colourBytes + maskBytes);
    PutPalette(&body);
    size_t colours = body.size();
    // resize zero-fills both areas, so the loop below only ORs in the nibbles and mask bits it
    // needs.
    body.resize(colours + colourBytes + maskBytes, 0);
    size_t mask = colours + colourBytes;
    for (int y = 0; y < h; ++y) {
      size_t stored = static_cast<size_t>(h - 1 - y);  // rows from the bottom
      for (int x = 0; x < w; ++x) {
        uint8_t p = image->At(x, y);
        // Rows are stored from the bottom. For x of 5, the mask bit is 0x80 >> 5 = 0x04 in byte 0
        // of the row, and the colour goes to the low nibble of byte 2; even x take the high
        // nibble.
        if (p == kTransparent) {
          body[mask + stored * maskRow + static_cast<size_t>(x / 8)] |=
              static_cast<uint8_t>(0x80 >> (x % 8));
          p = kBlack;  // black under a set mask bit lets the background through
        }
        body[colours + stored * colourRow + static_cast<size_t>(x / 2)] |=
            static_cast<uint8_t>(x % 2 ? p : p << 4);
      }
    }
    bodies.push_back(std::move(body));
  }

  std::vector<uint8_t> out;
  Put16(&out, 0);  // reserved
  Put16(&out, 1);  // an icon, not a cursor
  Put16(&out, static_cast<uint32_t>(images.size()));
  // Bodies start after the 6-byte header and one 16-byte entry per image. With two images, the
  // first starts at 38 and the second at 38 plus the size of the first body.
  uint32_t offset = kDirectorySize + kEntrySize * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<uint8_t>(images[i]->width()));  // 256 is written as 0
    out.push_back(static_cast<uint8_t>(images[i]->height()));
    out.push_back(16);  // colours
    out.push_back(0);   // reserved
    Put16(&out, 1);     // planes
    Put16(&out, 4);     // bits per pixel
    Put32(&out, static_cast<uint32_t>(bodies[i].size()));
    Put32(&out, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace pictures
