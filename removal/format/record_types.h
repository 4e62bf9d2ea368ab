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
  // The install's scope (4 bytes: kScopePerMachine or kScopePerUser), then the installing
  // user's SID as text ("S-1-5-21-..."), or an empty string when it names nobody. Readers
  // from before it pass it over as an unknown type, and treat the file as per-machine.
  REC_INSTALL_SCOPE = 9,
  // Translated texts: a language record, then the text records of that language
  // (removal/format/translated_texts.h reads them). Not in the table below: the removal
  // passes them over as every older reader does, and a bad one never counts as damage.
  REC_LANGUAGE = 10,
  REC_TEXT = 11,
};

constexpr uint32_t kScopePerMachine = 0;
constexpr uint32_t kScopePerUser = 1;

// Each type above has a twin of the same layout whose strings are UTF-8 instead of the
// ANSI code page: its type plus kUtf8TypeOffset. Readers from before the twins pass them
// over as unknown types, so none of them ever reads UTF-8 as ANSI.
constexpr int8_t kUtf8TypeOffset = 64;
enum : int8_t {
  REC_REGISTRY_KEY_UTF8 = REC_REGISTRY_KEY + kUtf8TypeOffset,          // 65
  REC_DIRECTORY_UTF8 = REC_DIRECTORY + kUtf8TypeOffset,                // 66
  REC_FILE_UTF8 = REC_FILE + kUtf8TypeOffset,                          // 67
  REC_STARTMENU_FOLDER_UTF8 = REC_STARTMENU_FOLDER + kUtf8TypeOffset,  // 68
  REC_STARTMENU_ICON_UTF8 = REC_STARTMENU_ICON + kUtf8TypeOffset,      // 69
  REC_APP_NAME_UTF8 = REC_APP_NAME + kUtf8TypeOffset,                  // 70
  REC_REGISTRY_KEY_64_UTF8 = REC_REGISTRY_KEY_64 + kUtf8TypeOffset,    // 71
};

// How the strings of a record are encoded.
enum class TextEncoding : uint8_t {
  Ansi,  // the ANSI code page of the machine
  Utf8,  // UTF-8, every string checked by the reader
};

// What the payload holds, in this order, each string NUL-terminated.
enum class RecordStrings : uint8_t {
  Text,          // one string
  TextAndFile,   // a folder name, then a file name
  RootAndText,   // a 4-byte little-endian root key value, then a subkey path
  ScopeAndUser,  // a 4-byte little-endian scope, then a SID or nothing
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
  const char* name;  // the tool's word for it: its manifest entry and dump's type column
  RecordStrings strings;
  RecordPass pass;
  bool onlyFirst;       // read and used only as the file's first record (the name)
  bool registryView64;  // a registry record that addresses the 64-bit view
  const char* logWord;  // what the run's log calls an item of this type
  // The failure box's words before an item of this type that could not be removed;
  // null for the types the box does not list (the Start menu is the user's).
  const char* failureText;
  TextEncoding encoding;
};

// Every known type: the name first, then the types of each pass in the order of the
// passes (the order the tool lists them in), each ANSI type followed by its UTF-8 twin,
// which has the same name.
extern const RecordType kRecordTypes[];
extern const size_t kRecordTypeCount;

// The type's row, or null for a type this reader does not know (0, 8, 10 to 64, 72 and
// above, negative values); 10 and 11 are translated_texts.h's, which the removal passes over.
const RecordType* FindRecordType(int8_t type);
// The ANSI row whose name is exactly name (case matters), or null.
const RecordType* FindRecordTypeNamed(const char* name);
// The encoding of a known type's strings; Ansi for unknown types, whose strings no one
// reads.
TextEncoding EncodingOf(int8_t type);
// The known type with the same layout and pass whose strings are in the given encoding:
// REC_FILE_UTF8 for (REC_FILE, Utf8), REC_FILE for (REC_FILE_UTF8, Ansi); the type itself
// for an unknown one.
int8_t TypeInEncoding(int8_t type, TextEncoding encoding);

// The pass that acts on records of this type; None for the name and unknown types.
RecordPass PassOf(int8_t type);
// True for the types the registry pass removes (1 and 7), in file order among each other.
bool InRegistryPass(int8_t type);
// True when the registry pass removes the key from the 64-bit view (KEY_WOW64_64KEY)
// rather than from the program's own view.
bool UsesRegistryView64(int8_t type);
