#pragma once
// The uninstall information file: records laid end to end, each a signed type byte,
// three bytes not read, a little-endian 32-bit length that counts the 8-byte header,
// and a payload of NUL-terminated strings by type (record_types.h tells which).
// ReadUninstallInfo checks the whole chain once and finds where its valid part ends;
// NextRecord walks that part. Neither reads outside the bytes given. No Windows calls:
// shared by the program and the installer-side tool, and tested on the host.

#include <cstdint>

#include "removal/format/record_types.h"  // the record types REC_FILE, ... and their table

constexpr uint32_t kRecordHeaderSize = 8;

// Why the file is unusable from a record on.
enum class Damage {
  None,
  HeaderPastEnd,      // fewer than 8 bytes left for the record's header
  LengthBelowHeader,  // length below 8
  LengthPastEnd,      // length reaches past the end of the file
  PayloadTooShort,    // a registry record (type 1 or 7) without its 4-byte root
  Unterminated,       // a string not terminated inside the record
  InvalidUtf8,        // a string of a UTF-8 record that is not well-formed UTF-8
  BadScope,           // a scope record without its 4-byte scope, of an unknown scope, or
                      // whose user is not a SID
};

const char* DamageDescription(Damage damage);

struct UninstallRecord {
  uint32_t offset;  // of the record's first byte
  int8_t type;
  uint32_t length;
  // The payload's strings, read for the known types and for a name record that is first;
  // null otherwise (the payload of a type that is passed over is not looked at). In the
  // ANSI code page or in UTF-8, as EncodingOf(type) tells; UTF-8 text is well formed.
  const char* text;  // path, folder name, subkey path or display name
  const char* file;  // RecordStrings::TextAndFile (icons): the icon's file name
  uint32_t root;     // RecordStrings::RootAndText (keys): the root key as the file holds it;
                     // ScopeAndUser: the scope
};

// Whose the install is: a file without a scope record is a per-machine install.
enum class InstallScope : uint8_t { PerMachine, PerUser };

struct UninstallInfo {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  uint32_t validEnd = 0;  // records that start before this are usable
  Damage damage = Damage::None;
  uint32_t damageOffset = 0;      // offset of the first damaged record
  const char* appName = nullptr;  // the name when the first record is a valid name record
  TextEncoding appNameEncoding = TextEncoding::Ansi;  // the name's encoding
  // From the first scope record of the valid part; the others are passed over.
  InstallScope scope = InstallScope::PerMachine;
  const char* installUser = nullptr;  // the installing user's SID, null when none is named
};

// True for a SID in its text form: "S-1-", the authority, and one sub-authority at least,
// each a run of digits, within the longest text a SID has. The scope record's user is
// damage unless it is empty or this holds; the writer refuses what this refuses.
bool IsSidText(const char* text);

// True when a record of this type at this offset has strings the reader reads: a known
// type, and for the name only as the first record.
bool HasReadStrings(int8_t type, uint32_t offset);

UninstallInfo ReadUninstallInfo(const uint8_t* bytes, uint32_t size);

// Walks the valid part: start with *cursor = 0; each call fills *record with the next
// record and advances the cursor; false once the valid part is walked.
bool NextRecord(const UninstallInfo& info, uint32_t* cursor, UninstallRecord* record);
