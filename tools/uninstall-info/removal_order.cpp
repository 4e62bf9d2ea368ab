#include "tools/uninstall-info/removal_order.h"

#include <algorithm>

namespace {

bool IsSeparator(char c, bool fileSystem) { return c == '\\' || (fileSystem && c == '/'); }

// Position of each type in the sorted file: the name, then the passes in their order.
int SortGroup(int8_t type) {
  switch (type) {
    case REC_APP_NAME: return 0;
    case REC_FILE: return 1;
    case REC_DIRECTORY: return 2;
    case REC_STARTMENU_ICON: return 3;
    case REC_STARTMENU_FOLDER: return 4;
    case REC_REGISTRY_KEY: return 5;
  }
  return 6;
}

bool DeepestFirst(int8_t type) {
  return type == REC_DIRECTORY || type == REC_STARTMENU_FOLDER || type == REC_REGISTRY_KEY;
}

}  // namespace

std::string ComparablePath(const std::string& path, bool fileSystem) {
  std::string out = path;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (fileSystem && c == '/') c = '\\';
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

bool IsInside(const std::string& inner, const std::string& outer) {
  return inner.size() > outer.size() + 1 && inner.compare(0, outer.size(), outer) == 0 &&
         inner[outer.size()] == '\\';
}

size_t PathDepth(const std::string& path, bool fileSystem) {
  size_t depth = 0;
  bool inPart = false;
  for (char c : path) {
    bool separator = IsSeparator(c, fileSystem);
    if (!separator && !inPart) ++depth;
    inPart = !separator;
  }
  return depth;
}

void SortForRemoval(std::vector<UninstallEntry>* entries) {
  struct Key {
    int group;
    size_t depth;
    size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(entries->size());
  for (size_t i = 0; i < entries->size(); ++i) {
    const UninstallEntry& e = (*entries)[i];
    size_t depth = DeepestFirst(e.type) ? PathDepth(e.text, e.type != REC_REGISTRY_KEY) : 0;
    keys.push_back({SortGroup(e.type), depth, i});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.index < b.index;
  });
  std::vector<UninstallEntry> sorted;
  sorted.reserve(entries->size());
  for (const Key& k : keys) sorted.push_back(std::move((*entries)[k.index]));
  entries->swap(sorted);
}
