#pragma once
// What became of one listed item, as the removal run reports it to whoever shows or
// logs the run. No Windows calls: the failure log's wording is built from these.

#include <cstdint>

#include "removal/format/record_refusal.h"

enum class ItemOutcome : uint8_t {
  Removed,         // it was there and is gone
  AlreadyGone,     // it was not there: counts as removed
  KeptNotEmpty,    // a directory still holding what nobody listed, kept on purpose
  Failed,          // it is there and could not be removed; error says why
  AtRestart,       // in use: scheduled for deletion when the computer restarts
  ThroughLink,     // its path leads through a link to something else: left untouched
  ReadOnlyLinked,  // a read-only file with other names, which the system deletes only once
                   // the attribute, shared by every name, is cleared: left untouched
};
constexpr int kOutcomeCount =
    static_cast<int>(ItemOutcome::ReadOnlyLinked) + 1;  // the last, plus one

struct ItemReport {
  int8_t type;       // the record's plain type: a UTF-8 twin reports the type it twins
  const char* text;  // path, folder name or subkey path, as listed, in UTF-8
  const char* file;  // a Start-menu icon's file name in UTF-8; null otherwise
  uint32_t root;     // a registry record's root key as listed
  ItemOutcome outcome;
  uint32_t error;  // the system's error code for Failed (0 when the run refused it)
  Refusal refusal = Refusal::None;  // why the run refused it, for Failed with error 0
};
