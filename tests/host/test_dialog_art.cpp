// The removal dialog's pictures as the program draws them: at 96 DPI pixel for pixel the
// pictures the program showed when they were stored bitmaps (anchored by a hash of those
// bitmaps' decoded pixels), and at other scales each 96-DPI pixel covering exactly the
// device pixels between its scaled edges, with the frame and the monitor where they scale to.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "removal/dialog/dialog_art.h"

namespace {

using Pixels = std::vector<uint8_t>;

// FNV-1a, 64 bits, over the palette indices, rows from the top.
uint64_t Hash(const Pixels& pixels) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (uint8_t p : pixels) hash = (hash ^ p) * 0x100000001b3u;
  return hash;
}

Pixels Picture() {
  Pixels p(kArtPictureWidth * kArtPictureHeight, 0xEE);
  DrawArtPicture(p.data());
  return p;
}

Pixels Marker(bool done) {
  Pixels p(kArtMarkerSize * kArtMarkerSize, 0xEE);
  DrawArtMarker(done, p.data());
  return p;
}

// The hashes of the pixels of res/picture.bmp, res/current.bmp and res/done.bmp, decoded
// from their RLE4 before the program drew them itself.
TEST(DialogArt, At96DpiIsPixelForPixelThePicturesOnceStored) {
  EXPECT_EQ(Hash(Picture()), 0x4849c3a083decf86u) << "the picture";
  EXPECT_EQ(Hash(Marker(false)), 0x95144dd63d6bf10eu) << "the arrow";
  EXPECT_EQ(Hash(Marker(true)), 0xcca7932040b4f54eu) << "the check";
}

// A picture enlarged to width x height, rows stride bytes apart; the padding is marked.
struct Enlarged {
  int width, height, stride;
  Pixels pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y * stride + x)]; }
};

Enlarged Enlarge(const Pixels& from, int fromWidth, int fromHeight, int width, int height) {
  Enlarged e{width, height, (width + 3) & ~3, {}};
  e.pixels.assign(static_cast<size_t>(e.stride * height), 0xEE);
  EnlargeArt(from.data(), fromWidth, fromHeight, e.pixels.data(), width, height, e.stride);
  return e;
}

// The first device pixel at or after the scaled edge of logical coordinate v.
int Edge(int v, int logical, int device) { return (v * device + logical - 1) / logical; }

// The size a 96-DPI length takes at dpi, rounded as MulDiv rounds.
int Scaled(int length, int dpi) { return (length * dpi + 48) / 96; }

// Every logical pixel fills the device pixels from its scaled left and top edge up to the
// next one's, all of them; no other colour and no padding byte appears.
void ExpectHardBlocks(const Pixels& from, int fromWidth, int fromHeight, const Enlarged& e) {
  size_t wrong = 0;
  for (int y = 0; y < fromHeight; ++y)
    for (int x = 0; x < fromWidth; ++x)
      for (int dy = Edge(y, fromHeight, e.height); dy < Edge(y + 1, fromHeight, e.height); ++dy)
        for (int dx = Edge(x, fromWidth, e.width); dx < Edge(x + 1, fromWidth, e.width); ++dx)
          if (e.At(dx, dy) != from[static_cast<size_t>(y * fromWidth + x)]) ++wrong;
  EXPECT_EQ(wrong, 0u);
  std::set<uint8_t> before(from.begin(), from.end()), after;
  for (int y = 0; y < e.height; ++y)
    for (int x = 0; x < e.width; ++x) after.insert(e.At(x, y));
  EXPECT_EQ(after, before) << "only the picture's own colours";
}

TEST(DialogArt, TheSameSizeCopiesThePictureUnchanged) {
  Pixels picture = Picture();
  Enlarged e =
      Enlarge(picture, kArtPictureWidth, kArtPictureHeight, kArtPictureWidth, kArtPictureHeight);
  ASSERT_EQ(e.stride, 124);
  Pixels copied;
  for (int y = 0; y < e.height; ++y)
    for (int x = 0; x < e.width; ++x) copied.push_back(e.At(x, y));
  EXPECT_EQ(copied, picture);
  for (int y = 0; y < e.height; ++y) EXPECT_EQ(e.At(123, y), 0xEE) << "padding of row " << y;
}

TEST(DialogArt, AtLargerScalesEachPixelCoversItsScaledSquareWithHardEdges) {
  const Pixels picture = Picture(), arrow = Marker(false), check = Marker(true);
  for (int dpi : {120, 144, 192, 240}) {
    SCOPED_TRACE("dpi " + std::to_string(dpi));
    const int w = Scaled(kArtPictureWidth, dpi), h = Scaled(kArtPictureHeight, dpi);
    Enlarged e = Enlarge(picture, kArtPictureWidth, kArtPictureHeight, w, h);
    ExpectHardBlocks(picture, kArtPictureWidth, kArtPictureHeight, e);
    auto X = [&](int v) { return Edge(v, kArtPictureWidth, w); };
    auto Y = [&](int v) { return Edge(v, kArtPictureHeight, h); };
    // The frame's dark-grey left edge, logical column 2, between the light-grey border and
    // the sky, and its white right edge, column 120.
    const int mid = Y(130);
    EXPECT_EQ(e.At(X(2) - 1, mid), kArtLightGrey);
    EXPECT_EQ(e.At(X(2), mid), kArtDarkGrey);
    EXPECT_EQ(e.At(X(3) - 1, mid), kArtDarkGrey);
    EXPECT_NE(e.At(X(3), mid), kArtDarkGrey);
    EXPECT_EQ(e.At(X(120), mid), 15);
    EXPECT_EQ(e.At(X(121), mid), kArtLightGrey);
    // The monitor's black outline, columns 30 and 92 and row 16, on the dark-blue sky.
    const int row = Y(40), column = X(60);
    EXPECT_EQ(e.At(X(30) - 1, row), 4);
    EXPECT_EQ(e.At(X(30), row), 0);
    EXPECT_EQ(e.At(X(31), row), 15) << "the lit edge inside";
    EXPECT_EQ(e.At(X(93) - 1, row), 0);
    EXPECT_EQ(e.At(X(93), row), 4);
    EXPECT_EQ(e.At(column, Y(16) - 1), 4);
    EXPECT_EQ(e.At(column, Y(16)), 0);
    EXPECT_EQ(e.At(column, Y(17)), 15);
    const int side = Scaled(kArtMarkerSize, dpi);
    ExpectHardBlocks(arrow, kArtMarkerSize, kArtMarkerSize,
                     Enlarge(arrow, kArtMarkerSize, kArtMarkerSize, side, side));
    ExpectHardBlocks(check, kArtMarkerSize, kArtMarkerSize,
                     Enlarge(check, kArtMarkerSize, kArtMarkerSize, side, side));
  }
}

}  // namespace
