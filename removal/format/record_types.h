#pragma once
// The record types of the uninstall information file in one table: each type's value, the
// word the installer-side tool writes it as, the strings its payload holds, the pass of
// the removal run that acts on it and the words its log and failure box use, for the
// reader, the removal run and the installer-side tool to look types up in one place. No
// Windows calls.

#include <cstddef>
#include <cstdint>

enum : int8_t {
  REC_REGISTRY_KEY = 1,      // root key value (4 bytes), subkey path
  REC_DIRECTORY = 2,         // full path
  REC_FILE = 3,              // full path
  REC_STARTMENU_FOLDER = 4,  // folder name below the Programs folder
  REC_STARTMENU_ICON = 5,    // folder name, then the icon's file name
  REC_APP_NAME = 6,          // display name; counts only as the first record
  REC_REGISTRY_KEY_64 = 7,   // as REC_REGISTRY_KEY, in the 64-bit registry view
};

// What the payload holds, in this order, each string NUL-terminated.
enum class RecordStrings : uint8_t {
  Text,         // one string
  TextAndFile,  // a folder name, then a file name
  RootAndText,  // a 4-byte little-endian root key value, then a subkey path
};

// The removal run's passes, in the order it takes them; None for the name record, which
// no pass acts on.
enum class RecordPass : uint8_t {
  None,
  Files,
  Directories,
  StartMenuIcons,
  StartMenuFolders,
  Registry,
};
constexpr size_t kRecordPassCount = 5;  // the passes after None

struct RecordType {
  int8_t type;
  const char* name;       // the tool's word for it: its manifest entry and dump's type column
  RecordStrings strings;
  RecordPass pass;
  bool onlyFirst;         // read and used only as the file's first record (the name)
  bool registryView64;    // a registry record that addresses the 64-bit view
  const char* logWord;    // what the run's log calls an item of this type
  // The failure box's words before an item of this type that could not be removed;
  // null for the types the box does not list (the Start menu is the user's).
  const char* failureText;
};

// Every known type: the name first, then the types of each pass in the order of the
// passes (the order the tool lists them in).
extern const RecordType kRecordTypes[];
extern const size_t kRecordTypeCount;

// The type's row, or null for a type no pass knows (0, 8 and above, negative values).
const RecordType* FindRecordType(int8_t type);
// The row whose name is exactly name (case matters), or null.
const RecordType* FindRecordTypeNamed(const char* name);

// The pass that acts on records of this type; None for the name and unknown types.
RecordPass PassOf(int8_t type);
// True for the types the registry pass removes (1 and 7), in file order among each other.
bool InRegistryPass(int8_t type);
// True when the registry pass removes the key from the 64-bit view (KEY_WOW64_64KEY)
// rather than from the program's own view.
bool UsesRegistryView64(int8_t type);
