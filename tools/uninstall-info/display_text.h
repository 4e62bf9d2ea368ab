#pragma once
// Showing records and their strings on a terminal, for the tool's dump and check. Strings
// go in double quotes, with control bytes and the quote itself written as \xNN, so that
// any bytes print as one line; backslashes stand as they are: they separate paths.

#include <cstddef>
#include <cstdint>
#include <string>

#include "removal/format/uninstall_info.h"

// The whole string, quoted.
std::string Quoted(const std::string& s);
// At most maxChars of it, quoted, with "..." after the quote when it was cut.
std::string QuotedShort(const std::string& s, size_t maxChars);

// The manifest's word for a type ("file", "key", "key64", ...), "language" and "text" for
// the records of translated texts, or "type N" for any other value.
std::string TypeName(int8_t type);
// "HKLM" and the other predefined roots, or the value in hex ("0x00000007").
std::string RootText(uint32_t root);
// A record's strings as they are read: HKLM "Software\App", "My App" "App.lnk", "C:\App";
// those of a UTF-8 record marked u8"C:\App"; a scope as per-user S-1-5-21-... Empty for a
// record whose strings are not read.
std::string RecordFields(const UninstallRecord& record);
