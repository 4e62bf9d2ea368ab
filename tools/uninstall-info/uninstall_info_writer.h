#pragma once
// Writing uninstall information files, for installers written in C++ and for the
// uninstall-info tool: an UninstallEntry per item the installer created, and
// UninstallInfoWriter, which lays the entries out as the uninstaller reads them. No
// Windows calls and nothing thrown by this code; it builds for Windows and other hosts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "removal/format/record_limits.h"   // the root key values kRootCurrentUser, ...
#include "removal/format/uninstall_info.h"  // the record types REC_FILE, ...

// One item of the file. text is the path, folder name, subkey path or display name;
// file is the icon's file name (icons only); root the registry root (keys only) or the
// scope (kScopePerMachine or kScopePerUser, scope records only). Both
// texts are UTF-8. type is one of the record types: a plain type (REC_FILE, ...) is
// written as itself when its texts are plain ASCII and as its UTF-8 twin
// (REC_FILE_UTF8, ...) otherwise, or when its path or subkey is too long for a plain
// record's 260-character buffer; a twin is written as itself. A type the format does
// not define is written with payload as it stands.
struct UninstallEntry {
  int8_t type = 0;
  uint32_t root = 0;
  std::string text;
  std::string file;
  std::string payload;  // other types only: the record's payload bytes
};

UninstallEntry FileEntry(const std::string& path);
UninstallEntry DirectoryEntry(const std::string& path);
UninstallEntry StartMenuFolderEntry(const std::string& folder);
UninstallEntry StartMenuIconEntry(const std::string& folder, const std::string& file);
UninstallEntry RegistryKeyEntry(uint32_t root, const std::string& subkey);
// A key of the 64-bit registry view, which a 64-bit installer writes by default.
UninstallEntry RegistryKey64Entry(uint32_t root, const std::string& subkey);
UninstallEntry AppNameEntry(const std::string& name);
// Whose the install is: kScopePerUser or kScopePerMachine, and the installing user's SID
// as text ("S-1-5-21-..."), or empty when it names nobody. Write it right after the name,
// where no damaged record can come before it (SortForRemoval and PlaceScopeAfterName put
// it there).
UninstallEntry ScopeEntry(uint32_t scope, const std::string& sid);

class UninstallInfoWriter {
 public:
  // Each Add appends one record in the order called, its strings UTF-8. The uninstaller
  // reads strings up to their first NUL, so a string that holds one is refused: false,
  // nothing appended. So is a string that is not valid UTF-8, and a record or a file that
  // would pass the 32-bit lengths of the format, and a scope record the uninstaller would
  // take for damage: a scope other than the two, or a user that is not a SID's text.
  bool AddAppName(const std::string& name);  // counts only as the first record
  bool AddFile(const std::string& path);
  bool AddDirectory(const std::string& path);
  bool AddStartMenuFolder(const std::string& folder);
  bool AddStartMenuIcon(const std::string& folder, const std::string& file);
  bool AddRegistryKey(uint32_t root, const std::string& subkey);
  bool AddRegistryKey64(uint32_t root, const std::string& subkey);  // the 64-bit view
  bool AddScope(uint32_t scope, const std::string& sid);
  // A language record (removal/format/translated_texts.h): the LANGID (not 0), its flags
  // (kLanguageRightToLeft, kLanguageChosenAtInstall), the dialog font's face and size in
  // points (empty and 0 for the dialog's own). The text records after it are its texts.
  bool AddLanguage(uint16_t langId, uint8_t flags, const std::string& fontFace = std::string(),
                   uint8_t fontSize = 0);
  // A text of the language last added, by its id of res/text_ids.h. Refused like the
  // strings above; what the uninstaller's check of the text refuses is the tool's check's.
  bool AddText(uint16_t id, const std::string& text);
  bool Add(const UninstallEntry& entry);
  // Any record, as raw as wanted: a type the uninstaller passes over, or a payload no
  // Add above would write (an unterminated string, a short registry root).
  bool AddRecord(int8_t type, const void* payload, size_t size);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t recordCount() const { return records_; }

  // Writes the bytes to path, replacing the file; false if it could not be written whole,
  // in which case no partial file is left and errno tells why.
  bool Save(const char* path) const;

 private:
  bool Append(int8_t type, const std::string& payload);

  std::vector<uint8_t> bytes_;
  size_t records_ = 0;
};
