#include "removal/format/record_types.h"

#include <cstring>

const RecordType kRecordTypes[] = {
    {REC_APP_NAME, "name", RecordStrings::Text, RecordPass::None, true, false, "name", nullptr},
    {REC_FILE, "file", RecordStrings::Text, RecordPass::Files, false, false, "file",
     "Error deleting file: "},
    {REC_DIRECTORY, "dir", RecordStrings::Text, RecordPass::Directories, false, false, "directory",
     "Error removing directory: "},
    {REC_STARTMENU_ICON, "icon", RecordStrings::TextAndFile, RecordPass::StartMenuIcons, false,
     false, "Start-menu icon", nullptr},
    {REC_STARTMENU_FOLDER, "folder", RecordStrings::Text, RecordPass::StartMenuFolders, false,
     false, "Start-menu folder", nullptr},
    {REC_REGISTRY_KEY, "key", RecordStrings::RootAndText, RecordPass::Registry, false, false,
     "registry key", "Error deleting registry key: "},
    {REC_REGISTRY_KEY_64, "key64", RecordStrings::RootAndText, RecordPass::Registry, false, true,
     "registry key (64-bit view)", "Error deleting registry key: "},
};

const size_t kRecordTypeCount = sizeof kRecordTypes / sizeof kRecordTypes[0];

const RecordType* FindRecordType(int8_t type) {
  for (const RecordType& t : kRecordTypes) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

const RecordType* FindRecordTypeNamed(const char* name) {
  for (const RecordType& t : kRecordTypes) {
    if (strcmp(t.name, name) == 0) return &t;
  }
  return nullptr;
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
