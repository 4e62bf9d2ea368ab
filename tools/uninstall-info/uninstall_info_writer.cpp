#include "tools/uninstall-info/uninstall_info_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "removal/format/translated_texts.h"
#include "removal/format/utf8_text.h"

namespace {

bool HoldsNul(const std::string& s) { return s.find('\0') != std::string::npos; }

bool IsUtf8(const std::string& s) { return IsValidUtf8(s.data(), s.size()); }
bool IsPlainAscii(const std::string& s) { return IsAscii(s.data(), s.size()); }

// A file, directory or subkey within the limits of a plain record; Start-menu names are
// measured below the user's Programs folder, which only the uninstaller knows.
bool FitsPlainRecord(RecordPass pass, const std::string& text) {
  switch (pass) {
    case RecordPass::Files: return FileFits(text.c_str());
    case RecordPass::Directories: return DirectoryFits(text.c_str());
    case RecordPass::Registry: return SubkeyFits(text.c_str());
    default: return true;
  }
}

std::string Terminated(const std::string& s) { return s + '\0'; }

void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

namespace {

UninstallEntry Entry(int8_t type, const std::string& text, const std::string& file = {},
                     uint32_t root = 0) {
  UninstallEntry e;
  e.type = type;
  e.root = root;
  e.text = text;
  e.file = file;
  return e;
}

}  // namespace

UninstallEntry FileEntry(const std::string& path) { return Entry(REC_FILE, path); }

UninstallEntry DirectoryEntry(const std::string& path) { return Entry(REC_DIRECTORY, path); }

UninstallEntry StartMenuFolderEntry(const std::string& folder) {
  return Entry(REC_STARTMENU_FOLDER, folder);
}

UninstallEntry StartMenuIconEntry(const std::string& folder, const std::string& file) {
  return Entry(REC_STARTMENU_ICON, folder, file);
}

UninstallEntry RegistryKeyEntry(uint32_t root, const std::string& subkey) {
  return Entry(REC_REGISTRY_KEY, subkey, {}, root);
}

UninstallEntry RegistryKey64Entry(uint32_t root, const std::string& subkey) {
  return Entry(REC_REGISTRY_KEY_64, subkey, {}, root);
}

UninstallEntry AppNameEntry(const std::string& name) { return Entry(REC_APP_NAME, name); }

UninstallEntry ScopeEntry(uint32_t scope, const std::string& sid) {
  return Entry(REC_INSTALL_SCOPE, sid, {}, scope);
}

bool UninstallInfoWriter::AddAppName(const std::string& name) { return Add(AppNameEntry(name)); }

bool UninstallInfoWriter::AddFile(const std::string& path) { return Add(FileEntry(path)); }

bool UninstallInfoWriter::AddDirectory(const std::string& path) {
  return Add(DirectoryEntry(path));
}

bool UninstallInfoWriter::AddStartMenuFolder(const std::string& folder) {
  return Add(StartMenuFolderEntry(folder));
}

bool UninstallInfoWriter::AddStartMenuIcon(const std::string& folder, const std::string& file) {
  return Add(StartMenuIconEntry(folder, file));
}

bool UninstallInfoWriter::AddRegistryKey(uint32_t root, const std::string& subkey) {
  return Add(RegistryKeyEntry(root, subkey));
}

bool UninstallInfoWriter::AddRegistryKey64(uint32_t root, const std::string& subkey) {
  return Add(RegistryKey64Entry(root, subkey));
}

bool UninstallInfoWriter::AddScope(uint32_t scope, const std::string& sid) {
  return Add(ScopeEntry(scope, sid));
}

// Lays out the payload as the type's row in the record table says, in the type whose
// encoding the text needs.
bool UninstallInfoWriter::Add(const UninstallEntry& entry) {
  const RecordType* type = FindRecordType(entry.type);
  if (!type) return Append(entry.type, entry.payload);
  bool twoStrings = type->strings == RecordStrings::TextAndFile;
  const std::string file = twoStrings ? entry.file : std::string();
  if (HoldsNul(entry.text) || HoldsNul(file) || !IsUtf8(entry.text) || !IsUtf8(file)) return false;
  // The reader's own test, so that no written scope record reads as damage; a SID is plain
  // ASCII, so the record keeps its type below.
  if (type->strings == RecordStrings::ScopeAndUser &&
      (entry.root > kScopePerUser || (!entry.text.empty() && !IsSidText(entry.text.c_str()))))
    return false;
  // Plain ASCII is the same text in every encoding, so any uninstaller reads it as the
  // plain type; anything else goes into the UTF-8 twin, which older ones pass over. So
  // does a path or subkey too long for a plain record's 260-character buffer, which no
  // uninstaller acts on as a plain record but this one does as a UTF-8 one.
  int8_t written = entry.type;
  if (!IsPlainAscii(entry.text) || !IsPlainAscii(file) || !FitsPlainRecord(type->pass, entry.text))
    written = TypeInEncoding(entry.type, TextEncoding::Utf8);
  switch (type->strings) {
    case RecordStrings::Text: return Append(written, Terminated(entry.text));
    case RecordStrings::TextAndFile:
      return Append(written, Terminated(entry.text) + Terminated(entry.file));
    case RecordStrings::RootAndText:
    case RecordStrings::ScopeAndUser: {
      std::string root(4, '\0');
      for (int i = 0; i < 4; ++i) root[i] = static_cast<char>(entry.root >> (8 * i));
      return Append(written, root + Terminated(entry.text));
    }
  }
  return false;
}

bool UninstallInfoWriter::AddLanguage(uint16_t langId, uint8_t flags, const std::string& fontFace,
                                      uint8_t fontSize) {
  if (langId == 0 || HoldsNul(fontFace) || !IsUtf8(fontFace)) return false;
  std::string payload = {static_cast<char>(langId & 0xFF), static_cast<char>(langId >> 8),
                         static_cast<char>(flags), static_cast<char>(fontSize)};
  return Append(REC_LANGUAGE, payload + Terminated(fontFace));
}

bool UninstallInfoWriter::AddText(uint16_t id, const std::string& text) {
  if (HoldsNul(text) || !IsUtf8(text)) return false;
  std::string payload = {static_cast<char>(id & 0xFF), static_cast<char>(id >> 8)};
  return Append(REC_TEXT, payload + Terminated(text));
}

bool UninstallInfoWriter::AddRecord(int8_t type, const void* payload, size_t size) {
  if (size == 0) return Append(type, std::string());
  return Append(type, std::string(static_cast<const char*>(payload), size));
}

bool UninstallInfoWriter::Append(int8_t type, const std::string& payload) {
  // Both the record's length and every offset in the file are 32-bit.
  const uint64_t limit = 0xFFFFFFFFu;
  uint64_t length = uint64_t(kRecordHeaderSize) + payload.size();
  if (length > limit || bytes_.size() + length > limit) return false;
  bytes_.push_back(static_cast<uint8_t>(type));
  bytes_.insert(bytes_.end(), 3, 0);  // not read by the uninstaller
  Put32(&bytes_, static_cast<uint32_t>(length));
  bytes_.insert(bytes_.end(), payload.begin(), payload.end());
  ++records_;
  return true;
}

bool UninstallInfoWriter::Save(const char* path) const {
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  bool ok = bytes_.empty() || fwrite(bytes_.data(), 1, bytes_.size(), f) == bytes_.size();
  if (fclose(f) != 0) ok = false;
  if (!ok) {
    int why = errno;  // the caller may want to report it; remove would change it
    remove(path);
    errno = why;
  }
  return ok;
}
