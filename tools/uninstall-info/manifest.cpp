#include "tools/uninstall-info/manifest.h"

#include <cstring>

#include "tools/uninstall-info/display_text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Splits "word rest" at the first run of blanks.
void SplitWord(const std::string& s, std::string* word, std::string* rest) {
  size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  size_t start = end;
  while (start < s.size() && IsBlank(s[start])) ++start;
  *word = s.substr(0, end);
  *rest = s.substr(start);
}

// Parses one line that is neither blank nor a comment. Returns an empty message on success.
std::string ParseEntry(const std::string& line, bool* sawName, UninstallEntry* entry) {
  std::string keyword, value;
  SplitWord(line, &keyword, &value);
  if (keyword == "name") {
    if (value.empty()) return "\"name\" needs the application's display name";
    if (*sawName) return "a second \"name\"; the file holds one display name";
    *sawName = true;
    *entry = AppNameEntry(value);
  } else if (keyword == "file") {
    if (value.empty()) return "\"file\" needs a full path";
    *entry = FileEntry(value);
  } else if (keyword == "dir") {
    if (value.empty()) return "\"dir\" needs a full path";
    *entry = DirectoryEntry(value);
  } else if (keyword == "folder") {
    if (value.empty()) return "\"folder\" needs a folder name below the Programs folder";
    *entry = StartMenuFolderEntry(value);
  } else if (keyword == "icon") {
    // The file name is what follows the last "\"; the folder is everything before it.
    size_t slash = value.rfind('\\');
    std::string folder = slash == std::string::npos ? std::string() : value.substr(0, slash);
    std::string file = slash == std::string::npos ? value : value.substr(slash + 1);
    if (file.empty()) return "\"icon\" needs a shortcut's file name, as in My App\\App.lnk";
    *entry = StartMenuIconEntry(folder, file);
  } else if (keyword == "key") {
    std::string rootName, subkey;
    SplitWord(value, &rootName, &subkey);
    if (rootName.empty()) return "\"key\" needs a root and a subkey, as in HKLM Software\\App";
    uint32_t root = 0;
    if (!ParseRootName(rootName, &root)) {
      return "unknown registry root " + QuotedShort(rootName, 40) +
             " (HKCR, HKCU, HKLM, HKU, HKCC or 0x and hex digits)";
    }
    if (subkey.empty()) return "\"key\" needs a subkey path after the root";
    *entry = RegistryKeyEntry(root, subkey);
  } else {
    return "unknown entry " + QuotedShort(keyword, 40) + " (name, file, dir, icon, folder or key)";
  }
  return std::string();
}

}  // namespace

bool ParseRootName(const std::string& name, uint32_t* root) {
  static const struct {
    const char* shortName;
    const char* longName;
    uint32_t value;
  } kRoots[] = {
      {"HKCR", "HKEY_CLASSES_ROOT", kRootClassesRoot},
      {"HKCU", "HKEY_CURRENT_USER", kRootCurrentUser},
      {"HKLM", "HKEY_LOCAL_MACHINE", kRootLocalMachine},
      {"HKU", "HKEY_USERS", kRootUsers},
      {"HKCC", "HKEY_CURRENT_CONFIG", kRootCurrentConfig},
  };
  for (const auto& r : kRoots) {
    if (EqualsIgnoringCase(name, r.shortName) || EqualsIgnoringCase(name, r.longName)) {
      *root = r.value;
      return true;
    }
  }
  if (name.size() < 3 || name.size() > 10 || name[0] != '0' || Lower(name[1]) != 'x') {
    return false;
  }
  uint32_t value = 0;
  for (size_t i = 2; i < name.size(); ++i) {
    char c = Lower(name[i]);
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      return false;
    }
    value = value << 4 | digit;
  }
  *root = value;
  return true;
}

bool ParseManifest(const char* text, size_t size, std::vector<UninstallEntry>* entries,
                   std::vector<ManifestError>* errors) {
  size_t at = 0;
  // A byte-order mark that an editor put in front of the first line.
  if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) at = 3;
  bool sawName = false;
  bool ok = true;
  for (size_t lineNumber = 1; at < size; ++lineNumber) {
    const char* nl = static_cast<const char*>(memchr(text + at, '\n', size - at));
    size_t end = nl ? static_cast<size_t>(nl - text) : size;
    std::string line(text + at, end - at);
    at = end + 1;

    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    size_t last = line.size();
    while (last > first && (IsBlank(line[last - 1]) || line[last - 1] == '\r')) --last;
    line = line.substr(first, last - first);
    if (line.empty() || line[0] == '#') continue;

    std::string message;
    UninstallEntry entry;
    if (line.find('\0') != std::string::npos) {
      message = "holds a NUL byte, which would end the string early";
    } else {
      message = ParseEntry(line, &sawName, &entry);
    }
    if (message.empty()) {
      entries->push_back(std::move(entry));
    } else {
      errors->push_back({lineNumber, message});
      ok = false;
    }
  }
  return ok;
}
