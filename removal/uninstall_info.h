#pragma once
// The uninstall information file: records laid end to end, each a signed type byte,
// three bytes not read, a little-endian 32-bit length that counts the 8-byte header,
// and a payload of NUL-terminated strings by type. ReadUninstallInfo checks the whole
// chain once and finds where its valid part ends; NextRecord walks that part. Neither
// reads outside the bytes given. No Windows calls: shared by the program and the
// installer-side tool, and tested on the host.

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

constexpr uint32_t kRecordHeaderSize = 8;

// Why the file is unusable from a record on.
enum class Damage {
  None,
  HeaderPastEnd,      // fewer than 8 bytes left for the record's header
  LengthBelowHeader,  // length below 8
  LengthPastEnd,      // length reaches past the end of the file
  PayloadTooShort,    // a registry record without its 4-byte root
  Unterminated,       // a string not terminated inside the record
};

const char* DamageDescription(Damage damage);

struct UninstallRecord {
  uint32_t offset;     // of the record's first byte
  int8_t type;
  uint32_t length;
  // The payload's strings, read for the types 1 to 5 and for a name record that is
  // first; null otherwise (the payload of a type that is passed over is not looked at).
  const char* text;    // path, folder name, subkey path or display name
  const char* file;    // REC_STARTMENU_ICON: the icon's file name
  uint32_t root;       // REC_REGISTRY_KEY: the root key as the file holds it
};

struct UninstallInfo {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t validEnd = 0;        // records that start before this are usable
  Damage damage = Damage::None;
  uint32_t damageOffset = 0;    // offset of the first damaged record
  const char* appName = nullptr;  // the name when the first record is a valid name record
};

// True when a record of this type has strings the reader reads.
bool HasReadStrings(int8_t type, uint32_t offset);

UninstallInfo ReadUninstallInfo(const uint8_t* bytes, uint32_t size);

// Walks the valid part: start with *cursor = 0; each call fills *record with the next
// record and advances the cursor; false once the valid part is walked.
bool NextRecord(const UninstallInfo& info, uint32_t* cursor, UninstallRecord* record);
