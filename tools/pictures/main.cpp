// The picture generator: draws the program's bitmaps and icon and writes them into the
// directory given, as the resource script names them. Usage: pictures DIR
// Each bitmap is decoded again before it is written, so a fault of the encoder stops
// the generator instead of reaching the program.

#include <cstdio>
#include <string>
#include <vector>

#include "drawings.h"
#include "image_files.h"
#include "rle4.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WriteBitmap(const std::string& path, const pictures::Canvas& picture) {
  std::vector<uint8_t> file = pictures::MakeRle4Bitmap(picture);
  if (file.empty()) return false;
  constexpr size_t kBitsAt =
      pictures::kFileHeaderSize + pictures::kInfoHeaderSize + pictures::kPaletteBytes;
  std::vector<uint8_t> bits(file.begin() + kBitsAt, file.end()), again;
  if (!pictures::DecodeRle4(bits, picture.width(), picture.height(), &again) ||
      again != picture.pixels()) {
    std::fprintf(stderr, "pictures: %s does not decode to its picture\n", path.c_str());
    return false;
  }
  return WriteFile(path, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pictures DIR\n");
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/";
  pictures::Canvas large = pictures::DrawBin(32), small = pictures::DrawBin(16);
  bool ok = WriteBitmap(dir + "done.bmp", pictures::DrawDone()) &&
            WriteBitmap(dir + "current.bmp", pictures::DrawCurrent()) &&
            WriteBitmap(dir + "picture.bmp", pictures::DrawPicture());
  std::vector<uint8_t> icon = pictures::MakeIcon({&large, &small});
  ok = ok && !icon.empty() && WriteFile(dir + "app.ico", icon);
  if (!ok) {
    std::fprintf(stderr, "pictures: could not write the pictures into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
