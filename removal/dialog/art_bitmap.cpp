#include "removal/dialog/art_bitmap.h"

#include "removal/dialog/dialog_art.h"

namespace {

RGBQUAD SystemColour(int index) {
  COLORREF c = GetSysColor(index);
  return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
}

}  // namespace

HBITMAP MakeArtBitmap(const uint8_t* from, int fromWidth, int fromHeight, int width, int height,
                      bool systemGreys) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
  } info = {};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  info.header.biHeight = -height;  // rows from the top
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biClrUsed = 16;
  // The standard palette: the bits of an index stand for red, green and blue, the fourth
  // for full rather than half strength, but for its two greys.
  for (int i = 0; i < 16; ++i) {
    BYTE strength = i & 8 ? 0xFF : 0x80;
    info.colours[i] =
        RGBQUAD{static_cast<BYTE>(i & 4 ? strength : 0), static_cast<BYTE>(i & 2 ? strength : 0),
                static_cast<BYTE>(i & 1 ? strength : 0), 0};
  }
  info.colours[kArtLightGrey] =
      systemGreys ? SystemColour(COLOR_3DFACE) : RGBQUAD{0xC0, 0xC0, 0xC0, 0};
  info.colours[kArtDarkGrey] =
      systemGreys ? SystemColour(COLOR_3DSHADOW) : RGBQUAD{0x80, 0x80, 0x80, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  if (bitmap && bits)
    EnlargeArt(from, fromWidth, fromHeight, static_cast<uint8_t*>(bits), width, height,
               (width + 3) & ~3);
  return bitmap;
}
