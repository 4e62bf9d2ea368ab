#include "tools/uninstall-info/uninstall_info_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool HoldsNul(const std::string& s) { return s.find('\0') != std::string::npos; }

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

UninstallEntry AppNameEntry(const std::string& name) { return Entry(REC_APP_NAME, name); }

bool UninstallInfoWriter::AddAppName(const std::string& name) {
  return !HoldsNul(name) && Append(REC_APP_NAME, Terminated(name));
}

bool UninstallInfoWriter::AddFile(const std::string& path) {
  return !HoldsNul(path) && Append(REC_FILE, Terminated(path));
}

bool UninstallInfoWriter::AddDirectory(const std::string& path) {
  return !HoldsNul(path) && Append(REC_DIRECTORY, Terminated(path));
}

bool UninstallInfoWriter::AddStartMenuFolder(const std::string& folder) {
  return !HoldsNul(folder) && Append(REC_STARTMENU_FOLDER, Terminated(folder));
}

bool UninstallInfoWriter::AddStartMenuIcon(const std::string& folder, const std::string& file) {
  if (HoldsNul(folder) || HoldsNul(file)) return false;
  return Append(REC_STARTMENU_ICON, Terminated(folder) + Terminated(file));
}

bool UninstallInfoWriter::AddRegistryKey(uint32_t root, const std::string& subkey) {
  if (HoldsNul(subkey)) return false;
  std::string payload(4, '\0');
  for (int i = 0; i < 4; ++i) payload[i] = static_cast<char>(root >> (8 * i));
  return Append(REC_REGISTRY_KEY, payload + Terminated(subkey));
}

bool UninstallInfoWriter::Add(const UninstallEntry& entry) {
  switch (entry.type) {
    case REC_REGISTRY_KEY: return AddRegistryKey(entry.root, entry.text);
    case REC_DIRECTORY: return AddDirectory(entry.text);
    case REC_FILE: return AddFile(entry.text);
    case REC_STARTMENU_FOLDER: return AddStartMenuFolder(entry.text);
    case REC_STARTMENU_ICON: return AddStartMenuIcon(entry.text, entry.file);
    case REC_APP_NAME: return AddAppName(entry.text);
  }
  return Append(entry.type, entry.payload);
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
