/*
 * Parses the uninstall information file's chain of records without reading outside the given
 * bytes. ReadUninstallInfo walks the chain once from offset 0 and stops at the first damaged
 * record. On the way it keeps the name from a first name record and the scope from the first scope
 * record. NextRecord later re-parses the records before validEnd one at a time with the same
 * ParseRecord, so both walks agree on what each record holds.
 */
#include "removal/format/uninstall_info.h"

#include <cstring>

#include "removal/format/utf8_text.h"

namespace {

uint32_t ReadLittleEndian32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The string at [at, end) if a NUL ends it before end; null otherwise.
const char* StringIn(const uint8_t* bytes, uint32_t at, uint32_t end, uint32_t* next) {
  if (at >= end) return nullptr;
  const void* nul = memchr(bytes + at, 0, end - at);
  if (!nul) return nullptr;
  *next = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - bytes) + 1;
  return reinterpret_cast<const char*>(bytes + at);
}

// Reads the record at offset, which the caller knows starts before size. Returns the
// damage, if any; fills *record otherwise.
Damage ParseRecord(const uint8_t* bytes, uint32_t size, uint32_t offset, UninstallRecord* record) {
  // The caller guarantees offset < size, so this subtraction cannot wrap.
  uint32_t left = size - offset;
  if (left < kRecordHeaderSize) return Damage::HeaderPastEnd;
  const uint8_t* p = bytes + offset;
  uint32_t length = ReadLittleEndian32(p + 4);
  if (length < kRecordHeaderSize) return Damage::LengthBelowHeader;
  if (length > left) return Damage::LengthPastEnd;  // compared, never added: no wrap

  record->offset = offset;
  record->type = static_cast<int8_t>(p[0]);
  record->length = length;
  record->text = nullptr;
  record->file = nullptr;
  record->root = 0;
  const RecordType* type = FindRecordType(record->type);
  // Unknown types, and a name record that is not first, count as sound but get no strings, so
  // their payload is never looked at. HasReadStrings applies the same test.
  if (!type || (type->onlyFirst && offset != 0)) return Damage::None;

  uint32_t end = offset + length;
  uint32_t at = offset + kRecordHeaderSize;
  bool scope = type->strings == RecordStrings::ScopeAndUser;
  if (type->strings == RecordStrings::RootAndText || scope) {
    // A key record of length 12 has its root, then meets its end at the string and is reported
    // Unterminated. Below 12 it lacks the root.
    if (length < kRecordHeaderSize + 4) return scope ? Damage::BadScope : Damage::PayloadTooShort;
    record->root = ReadLittleEndian32(bytes + at);
    at += 4;
  }
  record->text = StringIn(bytes, at, end, &at);
  if (!record->text) return Damage::Unterminated;
  // The scope must be 0 or 1, and a non-empty user must pass IsSidText. An empty string names
  // nobody.
  if (scope && (record->root > kScopePerUser || (record->text[0] && !IsSidText(record->text))))
    return Damage::BadScope;
  if (type->strings == RecordStrings::TextAndFile) {
    record->file = StringIn(bytes, at, end, &at);
    if (!record->file) return Damage::Unterminated;
  }
  // A UTF-8 record's strings are checked whole here, so no later step meets a cut or
  // overlong sequence, a surrogate or a value beyond U+10FFFF.
  if (type->encoding == TextEncoding::Utf8) {
    if (!IsValidUtf8(record->text, strlen(record->text))) return Damage::InvalidUtf8;
    if (record->file && !IsValidUtf8(record->file, strlen(record->file)))
      return Damage::InvalidUtf8;
  }
  return Damage::None;
}

}  // namespace

bool IsSidText(const char* text) {
  size_t n = strlen(text);
  if (n < 5 || n > 184 || text[0] != 'S' || text[1] != '-' || text[2] != '1' || text[3] != '-')
    return false;
  int parts = 0;
  // Starts at the '-' after "S-1", so each '-' followed by digits counts one part. "S-1-5-21"
  // counts 2 and passes; "S-1-5" counts 1 and fails. A trailing or doubled '-' is refused.
  for (size_t i = 3; i < n; ++i) {
    if (text[i] != '-') {
      if (text[i] < '0' || text[i] > '9') return false;
    } else if (i + 1 == n || text[i + 1] == '-') {
      return false;
    } else {
      ++parts;
    }
  }
  return parts >= 2;
}

const char* DamageDescription(Damage damage) {
  switch (damage) {
    case Damage::None: return "no damage";
    case Damage::HeaderPastEnd: return "the record's 8-byte header runs past the end of the file";
    case Damage::LengthBelowHeader: return "the record's length is below 8";
    case Damage::LengthPastEnd: return "the record's length reaches past the end of the file";
    case Damage::PayloadTooShort: return "the registry record has no 4-byte root key";
    case Damage::Unterminated: return "a string is not terminated inside the record";
    case Damage::InvalidUtf8: return "a string of the UTF-8 record is not valid UTF-8";
    case Damage::BadScope: return "the scope record holds no scope of 0 or 1 and a user's SID";
  }
  // Reached only for a value outside the enum's listed cases.
  return "unknown damage";
}

bool HasReadStrings(int8_t type, uint32_t offset) {
  const RecordType* t = FindRecordType(type);
  return t && (!t->onlyFirst || offset == 0);
}

UninstallInfo ReadUninstallInfo(const uint8_t* bytes, uint32_t size) {
  UninstallInfo info;
  info.bytes = bytes;
  info.size = size;
  uint32_t offset = 0;
  UninstallRecord record;
  bool scopeSeen = false;
  // validEnd ends at the first damaged record's offset, or at size when every record parses.
  // Records after the damage are never walked, even if they are sound.
  while (offset < size) {
    Damage damage = ParseRecord(bytes, size, offset, &record);
    if (damage != Damage::None) {
      info.damage = damage;
      info.damageOffset = offset;
      break;
    }
    const RecordType* type = FindRecordType(record.type);
    // The name counts only at offset 0; a name record anywhere else is passed over.
    if (offset == 0 && type && type->onlyFirst) {
      info.appName = record.text;
      info.appNameEncoding = EncodingOf(record.type);
    }
    // Only the first scope record counts; later ones are parsed but change nothing.
    if (record.type == REC_INSTALL_SCOPE && !scopeSeen) {
      scopeSeen = true;
      info.scope = record.root == kScopePerUser ? InstallScope::PerUser : InstallScope::PerMachine;
      info.installUser = record.text[0] ? record.text : nullptr;
    }
    offset += record.length;  // length <= size - offset, so this cannot wrap
  }
  info.validEnd = offset;
  return info;
}

bool NextRecord(const UninstallInfo& info, uint32_t* cursor, UninstallRecord* record) {
  if (*cursor >= info.validEnd) return false;
  // The chain was checked up to validEnd, so every record before it parses.
  if (ParseRecord(info.bytes, info.size, *cursor, record) != Damage::None) return false;
  *cursor += record->length;
  // The cursor now sits on the next record's start, as the offset does in ReadUninstallInfo.
  return true;
}
