#pragma once
// Why the removal run refuses a record, in one place for the run and the installer-side
// checker: the run acts only on a record that is not refused, and the checker tells the
// author each refusal as its finding. No Windows calls, so the rules are tested on the
// host as a table.

#include "removal/format/record_limits.h"
#include "removal/format/uninstall_info.h"

enum class Refusal {
  None,                // acted on
  DoesNotFit,          // the path, the subkey or the Start-menu path built from it is too long
  Wildcard,            // a directory path with "*" or "?", which the system reads as a pattern
  TrimmedName,         // a directory whose last part, or a Start-menu part, ends in a dot or blank
  OutsidePrograms,     // a Start-menu name that adds nothing to the Programs folder or leaves it
  NoProgramsFolder,    // a Start-menu record where the Programs folder cannot be told
  ProgramsElsewhere,   // a Start-menu record while the user's shell folders put Programs
                       // elsewhere than the Programs folder of the user's profile
  RootNotAllowed,      // a registry root that is not one of the predefined keys
  EmptySubkey,         // a registry record whose empty subkey would address the root itself
  DevicePath,          // a file or directory in the device namespace ("\\.\"), or a "\\?\"
                       // path that names neither a drive's file nor a share's
  LiteralNotPlain,     // a "\\?\" path with a "/", an empty, "." or ".." part, or a part that
                       // ends in a dot or blank, which that form leaves as they stand
  ThisMachine,         // a share path that names this machine or an administrative share
  SlashAfterLeadByte,  // an ANSI path whose "/" follows a double-byte lead byte
  NotUsersOwn,         // an item outside the installing user's own places, in a run that is
                       // elevated or another account's while that user can change the list
};

// The Programs folder the Start-menu records are built below, in the encoding of each kind
// of record: ANSI text for ANSI records, UTF-8 text for UTF-8 records, which the run
// converts once from its wide Programs folder. Null where it cannot be told. elsewhere:
// the user's shell folders name another Programs folder than the profile's.
struct ProgramsFolderText {
  const char* ansi = nullptr;
  const char* utf8 = nullptr;
  bool elsewhere = false;
};

// Why record is refused, or Refusal::None. ANSI records are measured in bytes against the
// 260-character buffers, with isLeadByte telling the ANSI code page's double-byte
// characters; UTF-8 records in UTF-16 units against the long-path limit, where no byte
// is a trail byte. For an accepted ANSI Start-menu record its path is built into
// startMenuPath (kPathBuffer bytes) when that is not null; the run builds the wide path
// of a UTF-8 one itself. Records no pass acts on (the name, unknown types) are not refused
// here: no pass meets them.
Refusal RefusalOf(const UninstallRecord& record, const ProgramsFolderText& programs,
                  LeadByteTest isLeadByte, char* startMenuPath = nullptr);
