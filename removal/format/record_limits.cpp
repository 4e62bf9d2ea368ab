#include "removal/format/record_limits.h"

#include <cstring>

#include "removal/format/path_forms.h"
#include "removal/format/utf8_text.h"

namespace {

// The byte before n is a separator, in text where no byte is a trail byte.
bool EndsInSlash(const char* s, size_t n) { return n > 0 && IsPathSeparator(s[n - 1]); }

// Appends src to out[*n], first a "\" when wanted; false if it would not fit.
bool AppendPart(char* out, size_t* n, const char* src, bool separator, LeadByteTest isLeadByte) {
  size_t add = strlen(src);
  size_t sep = separator && !EndsInSeparator(out, *n, isLeadByte) ? 1 : 0;
  if (*n + sep + add + 1 > kPathBuffer) return false;
  if (sep) out[(*n)++] = '\\';
  memcpy(out + *n, src, add);
  *n += add;
  out[*n] = '\0';
  return true;
}

}  // namespace

bool FileFits(const char* path) { return strlen(path) + 1 <= kPathBuffer; }

bool DirectoryFits(const char* path) {
  size_t n = strlen(path);
  size_t sep = (n == 0 || EndsInSlash(path, n)) ? 0 : 1;
  return n + sep + 2 <= kPathBuffer;
}

bool SubkeyFits(const char* subkey) { return strlen(subkey) + 1 <= kPathBuffer; }

namespace {

size_t Units(const char* utf8) { return Utf16Length(utf8, strlen(utf8)); }

// The "\" AppendPart puts before a part, in UTF-8 text (no lead bytes).
size_t SeparatorBefore(const char* built, size_t n) { return EndsInSlash(built, n) ? 0 : 1; }

}  // namespace

size_t LongFormPrefixUnits(const char* p) {
  if (!IsFullPath(p)) return 0;
  if (p[1] == ':') return 4;  // "\\?\C:\..."
  bool longForm = (p[2] == '?' || p[2] == '.') && (p[3] == '\\' || p[3] == '/');
  if (longForm) return 0;
  return 6;  // "\\server" becomes "\\?\UNC\server"
}

bool LongFileFits(const char* path) {
  return LongFormPrefixUnits(path) + Units(path) <= kLongPathUnits;
}

bool LongDirectoryFits(const char* path) {
  size_t n = strlen(path);
  size_t sep = (n == 0 || EndsInSlash(path, n)) ? 0 : 1;
  return LongFormPrefixUnits(path) + Units(path) + sep + 1 <= kLongPathUnits;
}

bool LongSubkeyFits(const char* subkey) { return Units(subkey) <= kLongPathUnits; }

bool LongStartMenuPathFits(const char* programs, const char* folder, const char* file) {
  // The parts are measured as AppendPart joins them: a "\" before the folder unless the
  // Programs folder ends in one, before the file unless the folder part does.
  size_t programsLength = strlen(programs), folderLength = strlen(folder);
  size_t units = LongFormPrefixUnits(programs) + Units(programs);
  units += SeparatorBefore(programs, programsLength) + Units(folder);
  if (file) {
    // An empty folder leaves what is built ending in the "\" put before it.
    bool endsInSeparator = folderLength == 0 || EndsInSlash(folder, folderLength);
    units += (endsInSeparator ? 0 : 1) + Units(file);
  }
  return units <= kLongPathUnits;
}

bool EndsInSeparator(const char* s, size_t n, LeadByteTest isLeadByte) {
  if (n == 0) return false;
  if (!isLeadByte) return IsPathSeparator(s[n - 1]);
  bool last = false;
  for (size_t i = 0; i < n; ++i) {
    last = IsPathSeparator(s[i]);
    if (isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < n) ++i;
  }
  return last;
}

bool SplitLastPart(const char* path, size_t* folderLength, const char** name, size_t* nameLength,
                   LeadByteTest isLeadByte) {
  size_t n = strlen(path);
  while (EndsInSeparator(path, n, isLeadByte)) --n;
  size_t separator = n;  // of the last part; n while none is found
  for (size_t i = 0; i < n; ++i) {
    if (IsPathSeparator(path[i])) separator = i;
    if (isLeadByte && isLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < n) ++i;
  }
  if (separator == n || separator == 0) return false;
  // The root of a drive keeps its separator: "C:" alone names a current directory.
  bool driveRoot = separator == 2 && path[1] == ':';
  *folderLength = driveRoot ? separator + 1 : separator;
  *name = path + separator + 1;
  *nameLength = n - separator - 1;
  return true;
}

bool BuildStartMenuPath(const char* programs, const char* folder, const char* file, char* out,
                        LeadByteTest isLeadByte) {
  size_t n = 0;
  out[0] = '\0';
  if (!AppendPart(out, &n, programs, false, isLeadByte)) return false;
  if (!AppendPart(out, &n, folder, true, isLeadByte)) return false;
  if (file && !AppendPart(out, &n, file, true, isLeadByte)) return false;
  return true;
}

bool NamesNothing(const char* name) { return name[strspn(name, "\\/")] == '\0'; }

bool IsFullPath(const char* p) {
  bool letter = (p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z');
  if (letter && p[1] == ':' && IsPathSeparator(p[2])) return true;
  return IsPathSeparator(p[0]) && IsPathSeparator(p[1]);
}

bool HasWildcard(const char* path) {
  // The "?" of the "\\?\" form is no wildcard.
  return strpbrk(IsLiteralForm(path) ? path + 4 : path, "*?") != nullptr;
}

namespace {

// Walks the parts of a path split at "\" characters (not at trail bytes): calls
// visit(start, length) for each, empty parts included.
template <typename Visit>
void ForEachPart(const char* path, LeadByteTest isLeadByte, Visit visit) {
  const char* start = path;
  const char* p = path;
  for (;;) {
    if (IsPathSeparator(*p) || *p == '\0') {
      visit(start, static_cast<size_t>(p - start));
      if (*p == '\0') return;
      start = ++p;
      continue;
    }
    if (isLeadByte && isLeadByte(static_cast<unsigned char>(*p)) && p[1]) ++p;
    ++p;
  }
}

}  // namespace

bool EndsTrimmed(const char* path, LeadByteTest isLeadByte) {
  const char* last = nullptr;
  size_t lastLength = 0;
  ForEachPart(path, isLeadByte, [&](const char* start, size_t n) {
    if (n) last = start, lastLength = n;
  });
  return last && (last[lastLength - 1] == '.' || last[lastLength - 1] == ' ');
}

bool StaysInsidePrograms(const char* folder, const char* file, LeadByteTest isLeadByte) {
  int depth = 0;
  bool escaped = false;
  auto step = [&](const char* start, size_t n) {
    if (n == 0 || (n == 1 && start[0] == '.')) return;
    if (n == 2 && start[0] == '.' && start[1] == '.') {
      if (--depth < 0) escaped = true;
      return;
    }
    ++depth;
  };
  ForEachPart(folder, isLeadByte, step);
  if (file) ForEachPart(file, isLeadByte, step);
  return !escaped && depth > 0;
}

bool HasTrimmedPart(const char* folder, const char* file, LeadByteTest isLeadByte) {
  bool trimmed = false;
  auto step = [&](const char* start, size_t n) {
    bool dots = (n == 1 && start[0] == '.') || (n == 2 && start[0] == '.' && start[1] == '.');
    if (n && !dots && (start[n - 1] == '.' || start[n - 1] == ' ')) trimmed = true;
  };
  ForEachPart(folder, isLeadByte, step);
  if (file) ForEachPart(file, isLeadByte, step);
  return trimmed;
}

bool IsPredefinedRoot(uint32_t root) { return RootShortName(root) != nullptr; }

const char* RootShortName(uint32_t root) {
  switch (root) {
    case kRootClassesRoot: return "HKCR";
    case kRootCurrentUser: return "HKCU";
    case kRootLocalMachine: return "HKLM";
    case kRootUsers: return "HKU";
    case kRootCurrentConfig: return "HKCC";
  }
  return nullptr;
}
