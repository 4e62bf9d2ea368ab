/*
 * Orders uninstall entries for removal and gives the path helpers that order and the tool's check
 * rely on. SortForRemoval gives each entry a key of pass group, nesting depth (only for
 * directories, Start-menu folders and registry keys) and original index, sorts the keys, moves the
 * entries into that order, and then calls PlaceScopeAfterName. Paths are compared with ASCII
 * letters folded to lower case, and with "/" read as "\" only in file-system paths, never in
 * registry subkeys.
 */
#include "tools/uninstall-info/removal_order.h"

#include <algorithm>

namespace {

bool IsSeparator(char c, bool fileSystem) { return c == '\\' || (fileSystem && c == '/'); }

// Position of each type in the sorted file: the name, then the passes in their order,
// then the types no pass knows.
int SortGroup(int8_t type) {
  const RecordType* t = FindRecordType(type);
  // Types with no row in the record table get kRecordPassCount + 1, so they sort after the known
  // passes.
  if (!t) return static_cast<int>(kRecordPassCount) + 1;
  return static_cast<int>(t->pass);  // the name's None sorts first
}

// The passes whose items hold other items: an outer one goes only once it is empty.
bool DeepestFirst(RecordPass pass) {
  return pass == RecordPass::Directories || pass == RecordPass::StartMenuFolders ||
         pass == RecordPass::Registry;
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
  // Needs at least one character after the separator: "c:\app\bin" is inside "c:\app" (prefix
  // matches, "\" at 6), while "c:\apple" and "c:\app\" are not.
  return inner.size() > outer.size() + 1 && inner.compare(0, outer.size(), outer) == 0 &&
         inner[outer.size()] == '\\';
}

size_t PathDepth(const std::string& path, bool fileSystem) {
  size_t depth = 0;
  bool inPart = false;
  for (char c : path) {
    bool separator = IsSeparator(c, fileSystem);
    // A part is counted where it starts, so runs of separators count once and leading or trailing
    // ones add nothing: "\a\\b\" has depth 2.
    if (!separator && !inPart) ++depth;
    inPart = !separator;
  }
  return depth;
}

void PlaceScopeAfterName(std::vector<UninstallEntry>* entries) {
  // Scope entries move to the front in their order; rest is the first entry that is not a scope.
  auto rest = std::stable_partition(entries->begin(), entries->end(), [](const UninstallEntry& e) {
    return e.type == REC_INSTALL_SCOPE;
  });
  const RecordType* type = rest == entries->end() ? nullptr : FindRecordType(rest->type);
  // Only the first non-scope entry is looked at. [name, scope, file] partitions to [scope, name,
  // file], then rotating that one name to the front gives [name, scope, file].
  if (rest != entries->begin() && type && type->onlyFirst)
    std::rotate(entries->begin(), rest, rest + 1);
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
    RecordPass pass = PassOf(e.type);
    // Registry subkeys pass fileSystem false, so "/" in a key name is not a separator; every other
    // pass gets depth 0 and keeps its file order.
    size_t depth = DeepestFirst(pass) ? PathDepth(e.text, pass != RecordPass::Registry) : 0;
    keys.push_back({SortGroup(e.type), depth, i});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.group != b.group) return a.group < b.group;
    // Deeper paths first: "C:\App\bin" (depth 3) before "C:\App" (depth 2), so an outer one is
    // reached only once what it holds is gone.
    if (a.depth != b.depth) return a.depth > b.depth;
    // The index tie-break makes std::sort, which is not stable, keep the file order of equal keys.
    return a.index < b.index;
  });
  std::vector<UninstallEntry> sorted;
  sorted.reserve(entries->size());
  for (const Key& k : keys) sorted.push_back(std::move((*entries)[k.index]));
  entries->swap(sorted);
  PlaceScopeAfterName(entries);
}
