#include "removal/items/key_removal.h"

#include <winternl.h>

#include <cstdlib>
#include <cstring>

#include "base/checked_path.h"
#include "removal/format/record_limits.h"

extern "C" {
NTSTATUS NTAPI NtQueryKey(HANDLE key, ULONG informationClass, void* information, ULONG length,
                          ULONG* returned);
NTSTATUS NTAPI NtDeleteKey(HANDLE key);
}

namespace {

constexpr ULONG kKeyNameInformation = 3;
// A key's full path: the longest subkey a record holds below the longest root path, with
// room for the "\Wow6432Node" the 32-bit view puts in.
constexpr size_t kKeyPath = kWidePath + 128;

// KEY_NAME_INFORMATION with room for a full path and its terminator.
struct KeyName {
  ULONG bytes;
  wchar_t text[kKeyPath + 1];
};

// What the removals work in: too large for the worker's stack, and made once for the
// run, which removes one key at a time on one thread, so no key costs an allocation.
struct Work {
  wchar_t listed[kKeyPath];       // the subkey, its empty parts left out
  wchar_t expected[2][kKeyPath];  // the listed key's full path, in each place it may be
  KeyName name;                   // the path a handle reached
  // The current user's hive as the system names it, told once: its place stays while the
  // run lasts. Empty until then, or when it is too long to keep.
  wchar_t userHive[128];
  const InstallingUser* user;        // another account whose keys the record names, or null
  wchar_t machineClasses[kKeyPath];  // "Software\Classes\" and an HKCR record's subkey
};

Work* keyWork;  // made at the run's first key

// The predefined root the file names, as this build's handle constant.
HKEY RootKey(uint32_t root) {
  switch (root) {
    case kRootClassesRoot: return HKEY_CLASSES_ROOT;
    case kRootCurrentUser: return HKEY_CURRENT_USER;
    case kRootLocalMachine: return HKEY_LOCAL_MACHINE;
    case kRootUsers: return HKEY_USERS;
    case kRootCurrentConfig: return HKEY_CURRENT_CONFIG;
  }
  return nullptr;
}

class ScopedKey {
 public:
  ScopedKey() = default;
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  ~ScopedKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// True when text starts with the n units of prefix, compared as the registry compares
// names: case-insensitively.
bool StartsWith(const wchar_t* text, const wchar_t* prefix, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (text[i] == L'\0') return false;  // shorter than the prefix: never read past its end
  return CompareStringOrdinal(text, static_cast<int>(n), prefix, static_cast<int>(n), TRUE) ==
         CSTR_EQUAL;
}

// The length of prefix when text starts with it as whole parts (what follows is "\" or
// the end); 0 otherwise.
size_t PartsPrefix(const wchar_t* text, const wchar_t* prefix) {
  size_t n = wcslen(prefix);
  return StartsWith(text, prefix, n) && (text[n] == L'\0' || text[n] == L'\\') ? n : 0;
}

// Appends n units of text to path (kKeyPath units); false when it does not fit.
bool Append(wchar_t* path, const wchar_t* text, size_t n) {
  size_t at = wcslen(path);
  if (at + n >= kKeyPath) return false;
  memcpy(path + at, text, n * sizeof(wchar_t));
  path[at + n] = L'\0';
  return true;
}
bool Append(wchar_t* path, const wchar_t* text) { return Append(path, text, wcslen(text)); }

// The full path ("\REGISTRY\...") of the opened key into name; false when the system
// cannot tell it or it does not fit.
bool PathOf(HKEY key, KeyName* name) {
  ULONG returned = 0;
  NTSTATUS status =
      NtQueryKey(key, kKeyNameInformation, name, sizeof *name - sizeof(wchar_t), &returned);
  if (status < 0) {
    SetLastError(RtlNtStatusToDosError(status));
    return false;
  }
  size_t n = name->bytes / sizeof(wchar_t);
  if (n >= kKeyPath) return false;
  name->text[n] = L'\0';
  return true;
}

// The path of the key at subkey below root, as the system's own links there lead, into
// name; with subkey null, of the current user's hive. False (and the last error) when it
// cannot be opened or told.
bool PathOpened(HKEY root, const wchar_t* subkey, KeyName* name) {
  ScopedKey key;
  LONG result = subkey ? RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, key.Out())
                       : RegOpenCurrentUser(KEY_QUERY_VALUE, key.Out());
  if (result != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(result));
    return false;
  }
  return PathOf(key.Get(), name);
}

// The current user's hive's path into work->name: the installing account's, when that is
// another one.
bool UserHivePath(Work* work) {
  wchar_t* hive = work->userHive;
  const size_t room = sizeof work->userHive / sizeof hive[0];
  if (work->user) {
    lstrcpyW(work->name.text, work->user->HivePath());
    return true;
  }
  if (hive[0]) {
    memcpy(work->name.text, hive, sizeof work->userHive);
    return true;
  }
  if (!PathOpened(HKEY_CURRENT_USER, nullptr, &work->name)) return false;
  size_t n = wcslen(work->name.text);
  if (n < room) memcpy(hive, work->name.text, (n + 1) * sizeof(wchar_t));
  return true;
}

// True when reached is the expected path, or, in the 32-bit view, that path with the
// "\Wow6432Node" part that the system's redirection puts after the machine's Software key
// or the root of a store of classes. Taken after any part: a key of that name that is not
// the view's own lies below a key of the listed path, where only who may write there put it.
bool SameKey(const wchar_t* reached, const wchar_t* expected, bool view32) {
  if (SamePath(reached, expected)) return true;
  static const wchar_t kNode[] = L"\\Wow6432Node";
  const size_t node = wcslen(kNode);
  for (size_t at = 1; view32 && expected[at - 1]; ++at) {
    if ((expected[at] == L'\\' || expected[at] == L'\0') && StartsWith(reached, expected, at) &&
        StartsWith(reached + at, kNode, node) && SamePath(reached + at + node, expected + at))
      return true;
  }
  return false;
}

// True when reached is one of the expected paths (count of them) cut before its last
// part: the listed key's parent.
bool ParentAsListed(const wchar_t* reached, Work* work, int count, bool view32) {
  for (int i = 0; i < count; ++i) {
    wchar_t* cut = wcsrchr(work->expected[i], L'\\');  // each holds the root and a part
    *cut = L'\0';
    bool same = SameKey(reached, work->expected[i], view32);
    *cut = L'\\';
    if (same) return true;
  }
  return false;
}

// True for a link the system keeps itself, which no listed key removes, opened as key
// under its last part name: the current control set, the current hardware profile, a
// user's classes and the 32-bit view's classes (a link of the user's of one of these
// names is kept too).
bool IsSystemLink(HKEY key, const wchar_t* name) {
  bool place = false;
  static const wchar_t* const kNames[] = {L"CurrentControlSet", L"Current", L"Classes"};
  for (const wchar_t* known : kNames) place |= SamePath(name, known);
  DWORD type = 0;
  return place &&
         RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
             ERROR_SUCCESS &&
         type == REG_LINK;
}

// The listed key's full path in each place it may be reached at, into work->expected;
// how many (1 or 2), or 0 with the last error when a root's path cannot be told. The
// roots' paths are the system's: for HKCU the hive its handle opens, for HKCC the
// hardware profile that the system's links in HKLM\SYSTEM (which administrators alone
// write) lead to. The second place is where the merged classes root or a link the system
// keeps above the key leads: HKCR to the user's store of classes besides the machine's;
// HKCU\Software\Classes to the hive "<user hive>_Classes", checked by that name and not
// by where the link leads, as the user may replace it; HKLM\SYSTEM\CurrentControlSet to
// the control set its link leads to.
int ExpectedPaths(uint32_t root, Work* work) {
  const wchar_t* listed = work->listed;
  KeyName* name = &work->name;
  wchar_t* first = work->expected[0];
  wchar_t* second = work->expected[1];
  first[0] = second[0] = L'\0';
  const wchar_t* base = root == kRootUsers ? L"\\REGISTRY\\USER" : L"\\REGISTRY\\MACHINE";
  const wchar_t* linked = nullptr;  // for HKCC: where its link in HKLM is
  size_t rest = 0;                  // the listed path's part that the second place starts with
  bool user = root == kRootCurrentUser || root == kRootClassesRoot;
  if (root == kRootClassesRoot) base = L"\\REGISTRY\\MACHINE\\SOFTWARE\\Classes";
  if (root == kRootCurrentConfig) linked = L"SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current";
  if (root == kRootCurrentUser) rest = PartsPrefix(listed, L"Software\\Classes");
  if (root == kRootLocalMachine && (rest = PartsPrefix(listed, L"SYSTEM\\CurrentControlSet")) != 0)
    linked = listed;
  if (linked) {
    wchar_t kept = work->listed[rest];
    if (linked == listed) work->listed[rest] = L'\0';  // the current control set alone
    bool opened = PathOpened(HKEY_LOCAL_MACHINE, linked, name);
    work->listed[rest] = kept;
    if (!opened) return 0;
    if (root == kRootCurrentConfig) base = name->text;
  }
  if (user && !UserHivePath(work)) return 0;
  if (root == kRootCurrentUser) base = name->text;
  bool ok = Append(first, base) && Append(first, L"\\") && Append(first, listed);
  // The second place's root: the control set, or the user's store of classes.
  if (rest || root == kRootClassesRoot) ok = ok && Append(second, name->text);
  if (user && second[0]) ok = ok && Append(second, L"_Classes");
  if (root == kRootClassesRoot) ok = ok && Append(second, L"\\") && Append(second, listed);
  // The other places hold the listed key only below the link: a link listed itself is
  // the first place's.
  bool below = rest && listed[rest] == L'\\';
  if (below) ok = ok && Append(second, listed + rest);
  if (!ok) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  return root == kRootClassesRoot || below ? 2 : 1;
}

// The subkey without empty parts ("a\\b" and "a\" are "a\b" and "a", as the system reads
// them) into out (kKeyPath units); false when it holds no part.
bool WithoutEmptyParts(const wchar_t* subkey, wchar_t* out) {
  size_t n = 0;
  for (const wchar_t* c = subkey; *c && n + 1 < kKeyPath; ++c)
    if (*c != L'\\' || (n > 0 && out[n - 1] != L'\\')) out[n++] = *c;
  if (n > 0 && out[n - 1] == L'\\') --n;
  out[n] = L'\0';
  return n > 0;
}

ActionResult Failure(DWORD error) { return {ItemOutcome::Failed, error}; }

ActionResult RemoveIn(uint32_t root, const wchar_t* subkey, REGSAM view, Work* work) {
  HKEY rootKey = RootKey(root);
  if (work->user && (root == kRootCurrentUser || root == kRootClassesRoot))
    rootKey = work->user->Key(root == kRootClassesRoot);
  // A subkey that starts with "\" is one the system refuses to open.
  if (!rootKey || subkey[0] == L'\\' || !WithoutEmptyParts(subkey, work->listed))
    return Failure(ERROR_BAD_PATHNAME);
  int places = ExpectedPaths(root, work);
  if (places == 0) return Failure(GetLastError());
  // The PE32's default view: the 32-bit one on 64-bit Windows, the only one on 32-bit.
  bool view32 = sizeof(void*) == 4 && view == 0;

  // The parent, opened as the system's redirection and merged classes root lead, and the
  // path it reached compared with the listed one: a link the user made anywhere above the
  // key leads elsewhere.
  wchar_t* last = wcsrchr(work->listed, L'\\');
  ScopedKey parentKey;
  HKEY parent = rootKey;
  if (last) {
    *last = L'\0';
    LONG result = RegOpenKeyExW(rootKey, work->listed, 0, KEY_QUERY_VALUE | view, parentKey.Out());
    *last = L'\\';
    if (result == ERROR_FILE_NOT_FOUND) return {ItemOutcome::AlreadyGone, 0};
    if (result != ERROR_SUCCESS) return Failure(static_cast<DWORD>(result));
    if (!PathOf(parentKey.Get(), &work->name)) return Failure(GetLastError());
    if (!ParentAsListed(work->name.text, work, places, view32))
      return {ItemOutcome::ThroughLink, 0};
    parent = parentKey.Get();
  }

  // The key itself, from that parent, as the link when it is one: one part opened from a
  // key that is no link follows none.
  ScopedKey key;
  LONG result = RegOpenKeyExW(parent, last ? last + 1 : work->listed, REG_OPTION_OPEN_LINK,
                              DELETE | KEY_QUERY_VALUE | view, key.Out());
  if (result == ERROR_FILE_NOT_FOUND) return {ItemOutcome::AlreadyGone, 0};
  if (result != ERROR_SUCCESS) return Failure(static_cast<DWORD>(result));
  // The system's own link is not removed in place of what it leads to: refused as the
  // delete of that key, which holds subkeys, would be.
  if (IsSystemLink(key.Get(), last ? last + 1 : work->listed)) return Failure(ERROR_ACCESS_DENIED);
  NTSTATUS status = NtDeleteKey(key.Get());
  if (status < 0) return Failure(RtlNtStatusToDosError(status));
  return {ItemOutcome::Removed, 0};
}

}  // namespace

ActionResult RemoveKeyItem(uint32_t root, const wchar_t* subkey, REGSAM view,
                           const InstallingUser* user) {
  if (!keyWork) keyWork = static_cast<Work*>(calloc(1, sizeof(Work)));
  Work* work = keyWork;
  if (!work) return Failure(ERROR_NOT_ENOUGH_MEMORY);
  work->user = user && user->IsOther() ? user : nullptr;
  bool classes = root == kRootClassesRoot;
  if (!work->user || (!classes && root != kRootCurrentUser))
    return RemoveIn(root, subkey, view, work);
  // Another account's HKCU is its hive alone; its merged classes are its own store of
  // classes, where the key is removed if it is there, then the machine's.
  if (DWORD error = user->Error(classes)) return Failure(error);
  if (user->Key(classes)) {
    ActionResult result = RemoveIn(root, subkey, view, work);
    if (!classes || result.outcome != ItemOutcome::AlreadyGone) return result;
  }
  wchar_t* machine = work->machineClasses;
  machine[0] = L'\0';
  if (subkey[0] == L'\\' || !WithoutEmptyParts(subkey, work->listed) ||
      !Append(machine, L"Software\\Classes\\") || !Append(machine, work->listed))
    return Failure(ERROR_BAD_PATHNAME);
  return RemoveIn(kRootLocalMachine, machine, view, work);
}
