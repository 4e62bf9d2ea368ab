#pragma once
// The demo's sample application: what its installer would have put on the machine (a
// program folder of nested folders, a clip-art library big enough that the removal
// takes a moment, a Start-menu folder of shortcuts, HKCU and HKLM keys and the
// Add/Remove Programs entry), laid out for real, written as an uninstall-info manifest,
// and counted again after the uninstall. Used by demo_driver.cpp.
//
// Installed for the machine (Program Files, HKLM keys and entry) or for the user alone
// (%LOCALAPPDATA%\Programs, every key and the entry under HKCU, the information file
// carrying a per-user scope record with the installing user's SID); the Start-menu
// folder is the user's own either way.
//
// Its names go beyond the ANSI code page: the display name is French and Russian, some
// program files and folders, its Start-menu folders and shortcuts and two HKCU keys
// are named in Japanese, Cyrillic, Greek or with a character beyond the Basic Multilingual
// Plane, and a deep tree of bundled resources holds paths longer than 260 characters.
// Every text here is UTF-8; the install folder, where the uninstaller and its
// information file sit, keeps a plain ASCII name.

#include <windows.h>

#include <string>
#include <vector>

struct StartMenuIcon {
  std::string folder;  // below the user's Programs folder
  std::string file;
};

struct RegistryKey {
  HKEY root;
  std::string subkey;
};

struct SampleApp {
  bool perUser = false;     // installed for the user alone
  std::string name;         // the display name
  std::string appDir;       // where the application is installed
  std::string uninstaller;  // the installed reruzove.exe, inside appDir
  std::string infoFile;     // its uninstall information file, inside appDir
  HKEY arpRoot;             // HKLM, or HKCU for a per-user install
  std::string arpKey;       // the Add/Remove Programs entry below arpRoot
  // Everything the uninstall information file lists, each in the order the records are
  // written: directories inner before outer, keys deepest first.
  std::vector<std::string> files;
  std::vector<std::string> directories;
  std::vector<StartMenuIcon> icons;
  std::vector<std::string> startMenuFolders;
  std::vector<RegistryKey> keys;
  size_t clipArtFiles = 0;    // how many of the files are the clip-art library's
  size_t clipArtFolders = 0;  // and in how many folders
  std::string deepTree;       // the top folder of the deep tree, inside appDir
  std::string deepestFile;    // its file with the longest path
};

// The sample as it is laid out in this prefix: for the machine (Program Files, HKLM) or
// for the user (%LOCALAPPDATA%\Programs, HKCU); the Programs folder is the user's.
SampleApp DescribeSampleApp(bool perUser);

// Creates every file, directory, shortcut and key, with a copy of uninstallerSource as
// the installed uninstaller and the Add/Remove Programs entry whose UninstallString
// starts it with the information file's path. Does not write the information file.
// False with *error set when something cannot be made.
bool LayOutSampleApp(const SampleApp& app, const std::string& uninstallerSource,
                     std::string* error);

// The uninstall-info manifest that lists everything above, name first; for a per-user
// install a scope record naming installUser (a SID's text) follows the name.
std::string SampleManifest(const SampleApp& app, const std::string& installUser);

// "HKLM" or "HKCU" and the subkey, as the demo prints a key.
std::string KeyName(const RegistryKey& key);

// The full path of a Start-menu icon or folder in the user's Programs folder.
std::string StartMenuPath(const StartMenuIcon& icon);
std::string StartMenuPath(const std::string& folder);

// Items of the sample by kind, each as the demo prints it (icons and folders by full
// path, keys by KeyName).
struct ItemLists {
  std::vector<std::string> files, directories, icons, startMenuFolders, keys;
  size_t Count() const;
};
// Every item the information file lists.
ItemLists ListedItems(const SampleApp& app);
// Those of them that still exist.
ItemLists FindRemains(const SampleApp& app);
// Those of the items whose names the machine's ANSI code page cannot spell.
ItemLists BeyondAnsi(const ItemLists& items);
// Those of the items in the deep tree, its top folder included.
ItemLists InDeepTree(const SampleApp& app, const ItemLists& items);
