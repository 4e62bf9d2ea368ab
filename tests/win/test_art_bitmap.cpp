// The removal dialog's pictures as the bitmaps its controls show: 8-bit DIB sections of
// the size asked for, whose colour table is the standard 16-colour palette, for the
// markers with the system's 3-D face and shadow colours in place of light and dark grey
// (as their stored bitmaps once loaded with LR_LOADMAP3DCOLORS), and whose pixels are the
// drawing's.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "removal/dialog/art_bitmap.h"
#include "removal/dialog/dialog_art.h"
#include "testkit.h"

namespace {

std::vector<DWORD> ColourTable(HBITMAP bitmap) {
  std::vector<DWORD> colours;
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RGBQUAD table[256];
  UINT n = GetDIBColorTable(memory, 0, 256, table);
  for (UINT i = 0; i < n; ++i)
    colours.push_back(static_cast<DWORD>(table[i].rgbRed) << 16 | table[i].rgbGreen << 8 |
                      table[i].rgbBlue);
  SelectObject(memory, old);
  DeleteDC(memory);
  return colours;
}

TEST(ArtBitmap, IsAnEightBitDibOfTheDrawingInItsPalette) {
  // Neither 3-D colour is the plain grey it replaces here, or the test could not tell.
  ASSERT_NE(GetSysColor(COLOR_3DFACE), RGB(192, 192, 192));
  ASSERT_NE(GetSysColor(COLOR_3DSHADOW), RGB(128, 128, 128));
  std::vector<uint8_t> palette;
  for (int i = 0; i < 16; ++i) palette.push_back(static_cast<uint8_t>(i));

  std::vector<uint8_t> picture(kArtPictureWidth * kArtPictureHeight), check(16 * 16);
  DrawArtPicture(picture.data());
  DrawArtMarker(true, check.data());
  struct Case {
    const char* name;
    const std::vector<uint8_t>* drawn;
    int fromWidth, fromHeight, width, height;
    bool systemGreys;
  };
  const Case cases[] = {
      {"the picture at 96 DPI", &picture, kArtPictureWidth, kArtPictureHeight, 123, 262, false},
      {"the picture at 150 %", &picture, kArtPictureWidth, kArtPictureHeight, 185, 393, false},
      {"the check at 96 DPI", &check, 16, 16, 16, 16, true},
      {"the check at 125 %, rows padded", &check, 16, 16, 20, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HBITMAP bitmap =
        MakeArtBitmap(c.drawn->data(), c.fromWidth, c.fromHeight, c.width, c.height, c.systemGreys);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION dib = {};
    ASSERT_EQ(GetObjectA(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, c.width);
    EXPECT_EQ(dib.dsBm.bmHeight, c.height);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 8);
    // The table has the 16 entries the bitmap uses (Wine reports a full 256).
    std::vector<DWORD> table = ColourTable(bitmap);
    ASSERT_GE(table.size(), 16u);
    table.resize(16);
    EXPECT_EQ(table, testkit::ArtColours(palette, c.systemGreys));
    std::vector<uint8_t> enlarged(static_cast<size_t>(c.width * c.height));
    EnlargeArt(c.drawn->data(), c.fromWidth, c.fromHeight, enlarged.data(), c.width, c.height,
               c.width);
    EXPECT_TRUE(testkit::BitmapPixels(bitmap) == testkit::ArtColours(enlarged, c.systemGreys));
    DeleteObject(bitmap);
  }
}

}  // namespace
