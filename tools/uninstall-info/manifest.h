#pragma once
// The uninstall-info tool's manifest: plain text, one entry a line, in the order the
// records are to be written:
//   name My App                      the display name
//   file C:\App\app.exe              a file, by full path
//   dir C:\App                       a directory, by full path
//   icon My App\App.lnk              a Start-menu shortcut: folder below Programs, file
//   folder My App                    a Start-menu folder below Programs
//   key HKLM Software\Maker\App      a registry key: root, then subkey path
//   key64 HKLM Software\Maker\App    the same, in the 64-bit registry view
//   scope per-user S-1-5-21-...      whose the install is: per-user with the installing
//                                    user's SID, or per-machine with it or without
//   language fr                      the tool's translation of every text into a language
//   install-language fr              the same, marked as the language chosen at install
// The other entry words are the names of the record table (removal/format/record_types.h).
// At most one name, one scope and one install-language; a language is named once. A
// language line becomes an entry of type REC_LANGUAGE whose text is the language's tag
// and whose root is 1 for install-language: the build verb writes its records.
// Blank lines and lines starting with "#" are skipped; spaces around an entry are not part
// of it. The text is UTF-8, and a line that is not is an error; the writer puts plain
// ASCII into the plain record types and any other text into their UTF-8 twins.
// Used by the tool's build verb and its fuzz target.

#include <cstddef>
#include <string>
#include <vector>

#include "tools/uninstall-info/uninstall_info_writer.h"

struct ManifestError {
  size_t line;          // 1-based
  std::string message;  // without the file name or line number
};

// Parses the whole text; every line in error is reported, and entries holds the lines
// that parsed. True when there were no errors.
bool ParseManifest(const char* text, size_t size, std::vector<UninstallEntry>* entries,
                   std::vector<ManifestError>* errors);

// "HKLM", "HKEY_LOCAL_MACHINE" (either case) and the other predefined roots, or a value
// as 0x and up to 8 hex digits (for files meant to be refused); false otherwise.
bool ParseRootName(const std::string& name, uint32_t* root);
