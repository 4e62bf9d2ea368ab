#include "bench_layout.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

constexpr int kFilesPerDirectory = 20;
constexpr int kDirectoriesPerGroup = 25;
constexpr int kFilesPerEntry = 50;
constexpr int kFilesPerKey = 10;
constexpr int kGroup = 10;  // keys and entries come in groups: nine inside, then their parent

std::string Numbered(const char* format, int n) {
  char text[64];
  snprintf(text, sizeof text, format, n);
  return text;
}

}  // namespace

Shape ShapeForFiles(int files) {
  return {files, files / kFilesPerDirectory, files / kFilesPerEntry, files / kFilesPerKey};
}

Shape ShapeFromText(const char* text) {
  Shape shape = {};
  if (sscanf(text, "%d:%d:%d:%d", &shape.files, &shape.directories, &shape.entries, &shape.keys) ==
      4)
    return shape;
  return ShapeForFiles(atoi(text));
}

Layout MakeLayout(const std::string& root, const Shape& shape) {
  Layout layout;
  layout.root = root;
  // The root holds groups of about 25 directories each, which hold the files, so that no
  // directory grows with the installation and the system's cost per item stays the same.
  int inner = shape.directories > 1 ? shape.directories - 1 : 0;
  int groups = (inner + kDirectoriesPerGroup) / (kDirectoriesPerGroup + 1);
  int leaves = inner - groups;
  for (int d = 0; d < leaves; ++d)
    layout.directories.push_back(root + Numbered("\\g%03d", d % groups) + Numbered("\\d%04d", d));
  for (int g = 0; g < groups; ++g) layout.directories.push_back(root + Numbered("\\g%03d", g));
  if (shape.directories > 0) layout.directories.push_back(root);
  for (int f = 0; f < shape.files; ++f) {
    std::string dir = leaves ? layout.directories[f % leaves] : root;
    layout.files.push_back(dir + Numbered("\\file%06d.dat", f));
  }
  for (int e = 0; e < shape.entries; ++e) {
    std::string folder = kEntryPrefix + Numbered("g%03d", e / kGroup);
    bool last = e % kGroup == kGroup - 1 || e == shape.entries - 1;
    layout.entries.push_back({folder, last ? std::string() : Numbered("Item %d.lnk", e)});
  }
  for (int k = 0; k < shape.keys; ++k) {
    int group = k / kGroup;
    std::string parent = std::string(kKeyBase) + Numbered("\\g%03d", group);
    bool last = k % kGroup == kGroup - 1 || k == shape.keys - 1;
    layout.keys.push_back({group % 2 == 1, last ? parent : parent + Numbered("\\k%d", k % kGroup)});
  }
  return layout;
}

}  // namespace bench
