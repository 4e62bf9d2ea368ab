#pragma once
// The installation the Windows benchmarks remove. The harness lays it out and writes its
// uninstall information file; the floor program removes the same items from this list
// without reading any file. Both make the list here, so they always agree on it.

#include <string>
#include <vector>

namespace bench {

// How many items of each kind an installation has.
struct Shape {
  int files;
  int directories;  // the application's root among them
  int entries;      // Start-menu entries: icons and the folders that hold them
  int keys;         // registry keys, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE
};

// An installation of this many files in the proportions of 10,000 files, 500
// directories, 200 Start-menu entries and 1,000 registry keys.
Shape ShapeForFiles(int files);
// "FILES" as ShapeForFiles takes it, or "FILES:DIRECTORIES:ENTRIES:KEYS" for a small
// installation of other proportions (the request counts take one kind at a time).
Shape ShapeFromText(const char* text);

struct StartMenuEntry {
  std::string folder;  // below the Programs folder
  std::string file;    // the icon's file name; empty for a folder entry
};

struct RegistryKey {
  bool machine;  // HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER
  std::string subkey;
};

// Every item, in the order the removal must take them to leave nothing behind:
// directories deepest first (the root last), a folder's icons before the folder,
// subkeys before their parent.
struct Layout {
  std::string root;
  std::vector<std::string> files;
  std::vector<std::string> directories;
  std::vector<StartMenuEntry> entries;
  std::vector<RegistryKey> keys;
};

constexpr char kKeyBase[] = "Software\\RzBench";  // holds the listed keys; never listed
constexpr char kEntryPrefix[] = "RzBench ";       // of every Start-menu folder's name

Layout MakeLayout(const std::string& root, const Shape& shape);

}  // namespace bench
