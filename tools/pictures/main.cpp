// The picture generator: draws the program's icon and writes it into the directory
// given, as the resource script names it. Usage: pictures DIR

#include <cstdio>
#include <string>
#include <vector>

#include "drawings.h"
#include "image_files.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pictures DIR\n");
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/";
  pictures::Canvas large = pictures::DrawBin(32), small = pictures::DrawBin(16);
  std::vector<uint8_t> icon = pictures::MakeIcon({&large, &small});
  bool ok = !icon.empty() && WriteFile(dir + "app.ico", icon);
  if (!ok) {
    std::fprintf(stderr, "pictures: could not write the pictures into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
