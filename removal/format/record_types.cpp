/*
 * Holds the table of every record type the reader knows and answers lookups on it, either by type
 * value or by the tool's name. Each lookup is a linear scan of the table's rows. The encoding,
 * pass and 64-bit-view queries all go through FindRecordType. For a type without a row they return
 * Ansi, None or false, so callers may pass any byte read from a file.
 */
#include "removal/format/record_types.h"

#include <cstring>

// Only the two name rows set onlyFirst, and only the two key64 rows set registryView64.
// failureText is null for the name, scope and Start-menu rows. Each UTF-8 row's type is its ANSI
// row's plus 64, which TypeInEncoding depends on.
const RecordType kRecordTypes[] = {
    {REC_APP_NAME, "name", RecordStrings::Text, RecordPass::None, true, false, "name", nullptr,
     TextEncoding::Ansi},
    {REC_APP_NAME_UTF8, "name", RecordStrings::Text, RecordPass::None, true, false, "name", nullptr,
     TextEncoding::Utf8},
    {REC_INSTALL_SCOPE, "scope", RecordStrings::ScopeAndUser, RecordPass::None, false, false,
     "scope", nullptr, TextEncoding::Ansi},
    {REC_FILE, "file", RecordStrings::Text, RecordPass::Files, false, false, "file",
     "Error deleting file: ", TextEncoding::Ansi},
    {REC_FILE_UTF8, "file", RecordStrings::Text, RecordPass::Files, false, false, "file",
     "Error deleting file: ", TextEncoding::Utf8},
    {REC_DIRECTORY, "dir", RecordStrings::Text, RecordPass::Directories, false, false, "directory",
     "Error removing directory: ", TextEncoding::Ansi},
    {REC_DIRECTORY_UTF8, "dir", RecordStrings::Text, RecordPass::Directories, false, false,
     "directory", "Error removing directory: ", TextEncoding::Utf8},
    {REC_STARTMENU_ICON, "icon", RecordStrings::TextAndFile, RecordPass::StartMenuIcons, false,
     false, "Start-menu icon", nullptr, TextEncoding::Ansi},
    {REC_STARTMENU_ICON_UTF8, "icon", RecordStrings::TextAndFile, RecordPass::StartMenuIcons, false,
     false, "Start-menu icon", nullptr, TextEncoding::Utf8},
    {REC_STARTMENU_FOLDER, "folder", RecordStrings::Text, RecordPass::StartMenuFolders, false,
     false, "Start-menu folder", nullptr, TextEncoding::Ansi},
    {REC_STARTMENU_FOLDER_UTF8, "folder", RecordStrings::Text, RecordPass::StartMenuFolders, false,
     false, "Start-menu folder", nullptr, TextEncoding::Utf8},
    {REC_REGISTRY_KEY, "key", RecordStrings::RootAndText, RecordPass::Registry, false, false,
     "registry key", "Error deleting registry key: ", TextEncoding::Ansi},
    {REC_REGISTRY_KEY_UTF8, "key", RecordStrings::RootAndText, RecordPass::Registry, false, false,
     "registry key", "Error deleting registry key: ", TextEncoding::Utf8},
    {REC_REGISTRY_KEY_64, "key64", RecordStrings::RootAndText, RecordPass::Registry, false, true,
     "registry key (64-bit view)", "Error deleting registry key: ", TextEncoding::Ansi},
    {REC_REGISTRY_KEY_64_UTF8, "key64", RecordStrings::RootAndText, RecordPass::Registry, false,
     true, "registry key (64-bit view)", "Error deleting registry key: ", TextEncoding::Utf8},
};

// Counted from the array itself, so it follows any row added or removed.
const size_t kRecordTypeCount = sizeof kRecordTypes / sizeof kRecordTypes[0];

const RecordType* FindRecordType(int8_t type) {
  for (const RecordType& t : kRecordTypes) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

const RecordType* FindRecordTypeNamed(const char* name) {
  for (const RecordType& t : kRecordTypes) {
    // Skipping the UTF-8 rows makes a name shared by twins give the ANSI row: "file" returns the
    // row of REC_FILE (3), never that of REC_FILE_UTF8 (67).
    if (t.encoding == TextEncoding::Ansi && strcmp(t.name, name) == 0) return &t;
  }
  return nullptr;
}

TextEncoding EncodingOf(int8_t type) {
  const RecordType* t = FindRecordType(type);
  return t ? t->encoding : TextEncoding::Ansi;
}

int8_t TypeInEncoding(int8_t type, TextEncoding encoding) {
  const RecordType* t = FindRecordType(type);
  // An unknown type has no twin and is returned as it is, and so is a type already in the wanted
  // encoding.
  if (!t || t->encoding == encoding) return type;
  // The shift works because each twin pair in the table differs by exactly 64: (REC_FILE 3, Utf8)
  // gives 67, and (67, Ansi) gives 3.
  return static_cast<int8_t>(encoding == TextEncoding::Utf8 ? type + kUtf8TypeOffset
                                                            : type - kUtf8TypeOffset);
}

RecordPass PassOf(int8_t type) {
  const RecordType* t = FindRecordType(type);
  return t ? t->pass : RecordPass::None;
}

bool InRegistryPass(int8_t type) { return PassOf(type) == RecordPass::Registry; }

bool UsesRegistryView64(int8_t type) {
  const RecordType* t = FindRecordType(type);
  return t && t->registryView64;
}
