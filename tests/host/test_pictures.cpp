// The picture generator of tools/pictures: its BI_RLE4 encoder, checked by decoding what
// it writes and against encodings worked out by hand; the decoder's refusal of streams
// that leave pixels undescribed; the two file formats; and that the icon committed in
// res/ is what the generator draws now.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "drawings.h"
#include "image_files.h"
#include "palette.h"
#include "rle4.h"

namespace {

using Bytes = std::vector<uint8_t>;
using pictures::Canvas;
using pictures::DecodeRle4;
using pictures::EncodeRle4;

struct Picture {
  const char* name;
  int width, height;
  std::vector<uint8_t> pixels;  // rows from the top
};

// A row of width pixels cycling through pattern.
std::vector<uint8_t> Repeat(std::vector<uint8_t> pattern, int width) {
  std::vector<uint8_t> row;
  for (int i = 0; i < width; ++i) row.push_back(pattern[static_cast<size_t>(i) % pattern.size()]);
  return row;
}

std::vector<uint8_t> Noise(int count, int colours, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels;
  for (int i = 0; i < count; ++i) pixels.push_back(static_cast<uint8_t>(random() % colours));
  return pixels;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(Rle4, EveryPictureDecodesToItselfAgain) {
  const std::vector<Picture> cases = {
      {"one pixel", 1, 1, {9}},
      {"one column", 1, 5, {1, 2, 3, 4, 5}},
      {"two and two", 2, 2, {1, 2, 3, 3}},
      {"one colour, longer than a run", 600, 2, Repeat({7}, 1200)},
      {"two colours alternating, longer than a run", 513, 1, Repeat({4, 11}, 513)},
      {"three to six pixels given one by one", 18, 1,
       Join({{1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11, 12}, {13, 14, 15, 0, 1, 2}})},
      {"noise longer than a literal", 700, 3, Noise(2100, 16, 1)},
      {"runs after literals, a literal last", 23, 1,
       Join({{1, 2, 3}, Repeat({5}, 9), {6, 7}, Repeat({8, 9}, 6), {3, 4, 1}})},
      {"a run cut short at the row's end", 7, 3, Repeat({2, 2, 2, 2, 3, 3, 3}, 21)},
      {"few colours, odd width", 123, 9, Noise(123 * 9, 3, 2)},
      {"two colours, odd width", 57, 11, Noise(57 * 11, 2, 3)},
  };
  for (const Picture& p : cases) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(p.pixels.size(), static_cast<size_t>(p.width * p.height));
    Bytes data = EncodeRle4(p.pixels, p.width, p.height);
    std::vector<uint8_t> again;
    ASSERT_TRUE(DecodeRle4(data, p.width, p.height, &again));
    EXPECT_EQ(again, p.pixels);
  }
}

// Worked out by hand from the format, so that encoder and decoder cannot agree on a
// wrong reading of it: rows from the bottom, the high nibble first, pixels given one by
// one padded to an even byte count, 0,0 between rows and 0,1 at the end.
TEST(Rle4, EncodingsMatchTheFormat) {
  struct Case {
    const char* name;
    int width, height;
    std::vector<uint8_t> pixels;
    Bytes encoded;
  };
  const std::vector<Case> cases = {
      {"a run of one colour", 4, 1, {1, 1, 1, 1}, {0x04, 0x11, 0x00, 0x01}},
      {"a run of two colours", 6, 1, {1, 2, 1, 2, 1, 2}, {0x06, 0x12, 0x00, 0x01}},
      {"one by one, padded",
       5,
       1,
       {1, 2, 3, 4, 5},
       {0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x00, 0x01}},
      {"one by one, no padding", 4, 1, {9, 8, 7, 6}, {0x00, 0x04, 0x98, 0x76, 0x00, 0x01}},
      {"the bottom row first",
       2,
       2,
       {1, 2, 3, 3},
       {0x02, 0x33, 0x00, 0x00, 0x02, 0x12, 0x00, 0x01}},
      {"a run limited to 255", 256, 1, Repeat({5}, 256), {0xFF, 0x55, 0x01, 0x55, 0x00, 0x01}},
      // The shortest form, not the first that fits: three pixels of one colour are a run,
      // cheaper than the same pixels one by one.
      {"a short run", 3, 1, {1, 1, 1}, {0x03, 0x11, 0x00, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeRle4(c.pixels, c.width, c.height), c.encoded);
  }
}

// Streams for a 4 x 2 picture. Each refused one leaves a pixel undescribed, describes
// one twice or reaches outside the picture or the data.
TEST(Rle4, DecoderRefusesStreamsThatDoNotDescribeEveryPixelOnce) {
  struct Case {
    const char* name;
    Bytes data;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"a run, then pixels one by one", {4, 0x11, 0, 0, 0, 4, 0x12, 0x34, 0, 1}, true},
      {"the last row closed before the end", {4, 0x11, 0, 0, 4, 0x22, 0, 0, 0, 1}, true},
      {"a run past the row's end", {5, 0x11, 0, 0, 3, 0x22, 0, 1}, false},
      {"a row ended early", {3, 0x11, 0, 0, 4, 0x22, 0, 1}, false},
      {"a row too many", {4, 0x11, 0, 0, 4, 0x22, 0, 0, 4, 0x33, 0, 1}, false},
      {"the bitmap ended early", {4, 0x11, 0, 1}, false},
      {"no end of bitmap", {4, 0x11, 0, 0, 4, 0x22, 0, 0}, false},
      {"bytes after the end", {4, 0x11, 0, 0, 4, 0x22, 0, 1, 0}, false},
      {"a skip", {4, 0x11, 0, 2, 0, 1, 4, 0x22, 0, 1}, false},
      {"pixels one by one, cut short", {4, 0x11, 0, 0, 0, 4, 0x12}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> pixels;
    EXPECT_EQ(DecodeRle4(c.data, 4, 2, &pixels), c.valid);
  }
}

uint32_t Get32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 |
                               b.at(at + 3) << 24);
}
uint16_t Get16(const Bytes& b, size_t at) {
  return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

TEST(BitmapFile, HeadersPointAtPaletteAndBitsThatDecodeToThePicture) {
  Canvas picture(5, 3, pictures::kLightGrey);
  picture.Set(0, 0, pictures::kBlue);      // top left
  picture.Set(4, 2, pictures::kDarkGrey);  // bottom right
  Bytes file = pictures::MakeRle4Bitmap(picture);
  ASSERT_GT(file.size(), 118u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Get32(file, 2), file.size());
  uint32_t bitsAt = Get32(file, 10);
  EXPECT_EQ(bitsAt, 14u + 40u + 64u);
  EXPECT_EQ(Get32(file, 14), 40u);
  EXPECT_EQ(Get32(file, 18), 5u);
  EXPECT_EQ(Get32(file, 22), 3u);
  EXPECT_EQ(Get16(file, 28), 4);
  EXPECT_EQ(Get32(file, 30), 2u) << "BI_RLE4";
  EXPECT_EQ(Get32(file, 34), file.size() - bitsAt);
  // Palette entries are blue, green, red, 0: light grey 7 and dark grey 8.
  EXPECT_EQ(Bytes(file.begin() + 54 + 4 * 7, file.begin() + 54 + 4 * 9),
            (Bytes{192, 192, 192, 0, 128, 128, 128, 0}));
  std::vector<uint8_t> pixels;
  ASSERT_TRUE(DecodeRle4(Bytes(file.begin() + bitsAt, file.end()), 5, 3, &pixels));
  EXPECT_EQ(pixels, picture.pixels());

  Canvas transparent(2, 2, pictures::kTransparent);
  EXPECT_TRUE(pictures::MakeRle4Bitmap(transparent).empty()) << "bitmaps have no mask";
}

TEST(IconFile, ImagesAreStoredFromTheBottomWithTheirMasks) {
  Canvas large(32, 32, pictures::kTransparent), small(16, 16, pictures::kWhite);
  large.Set(1, 0, pictures::kBlue);  // top row: transparent, blue, transparent ...
  small.Set(0, 15, pictures::kTransparent);
  Bytes file = pictures::MakeIcon({&large, &small});
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(Get16(file, 2), 1) << "an icon";
  ASSERT_EQ(Get16(file, 4), 2);
  struct Entry {
    int size;
    uint32_t length, offset;
  };
  std::vector<Entry> entries;
  for (size_t e = 0; e < 2; ++e) {
    size_t at = 6 + 16 * e;
    entries.push_back({file.at(at), Get32(file, at + 8), Get32(file, at + 12)});
    EXPECT_EQ(file.at(at + 2), 16) << "colours";
    EXPECT_EQ(Get16(file, at + 6), 4) << "bits per pixel";
  }
  EXPECT_EQ(entries[0].size, 32);
  EXPECT_EQ(entries[1].size, 16);
  EXPECT_EQ(entries[0].offset, 6u + 2 * 16);
  EXPECT_EQ(entries[1].offset, entries[0].offset + entries[0].length);
  EXPECT_EQ(entries[1].offset + entries[1].length, file.size());

  // 32 x 32: 16 bytes of colour a row, then 4 bytes of mask a row; the top row last.
  size_t image = entries[0].offset;
  EXPECT_EQ(Get32(file, image + 8), 64u) << "twice the height: colours and mask";
  size_t colours = image + 40 + 64, mask = colours + 32 * 16;
  EXPECT_EQ(file.at(colours + 31 * 16), pictures::kBlue) << "black, then blue";
  EXPECT_EQ(file.at(mask + 31 * 4), 0xBF) << "all transparent but the second pixel";
  EXPECT_EQ(file.at(mask), 0xFF);
  // 16 x 16: 8 bytes of colour a row, 4 of mask (2 used, padded to 32 bits).
  image = entries[1].offset;
  colours = image + 40 + 64;
  mask = colours + 16 * 8;
  EXPECT_EQ(file.at(colours), pictures::kWhite) << "black under the mask, then white";
  EXPECT_EQ(file.at(mask), 0x80);
  EXPECT_EQ(file.at(mask + 4), 0x00);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Pictures, CommittedFilesAreWhatTheGeneratorDraws) {
  const std::string dir = RZ_RES_DIR "/";
  Canvas large = pictures::DrawBin(32), small = pictures::DrawBin(16);
  const std::vector<std::pair<std::string, Bytes>> files = {
      {"app.ico", pictures::MakeIcon({&large, &small})},
  };
  for (const auto& f : files) {
    EXPECT_FALSE(f.second.empty()) << f.first;
    EXPECT_TRUE(ReadFile(dir + f.first) == f.second)
        << f.first << " differs from the generator's drawing: rebuild the target pictures";
  }
}

}  // namespace
