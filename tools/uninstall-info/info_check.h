#pragma once
// The tool's check: what the uninstaller will do with an uninstall information file and
// what it will leave, by the rules its removal run applies (the program's own reader and
// record limits). Start-menu paths depend on the user's Programs folder, which the check
// takes as a parameter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "removal/format/record_types.h"

// A long Programs folder as a typical machine has it: the 20-character user name is the
// longest Windows allows.
extern const char kTypicalProgramsFolder[];

enum class Finding {
  Damaged,              // the record and all after it are not acted on
  UnknownType,          // passed over
  MisplacedName,        // a name record that is not the first record: passed over
  LongName,             // cut to fit the dialog's headline
  DoesNotFit,           // a path over its limit (260 characters, or the long-path limit of a
                        // UTF-8 record): not acted on
  NotFullPath,          // a relative path: resolved against the uninstaller's temp directory
  Wildcard,             // "*" or "?": a directory is not removed, a file delete fails
  TrimmedName,          // a directory's last part, or any Start-menu part, ends in a dot or blank
  BadRoot,              // a registry root that is not predefined: not acted on
  EmptySubkey,          // a registry record that would address its root: not acted on
  AddressesPrograms,    // a Start-menu entry that would address the Programs folder itself
  LeavesPrograms,       // a Start-menu name with a ".." part
  IconWithoutFile,      // an icon record whose file name is empty
  Duplicate,            // listed again: the second removal fails and logs its error
  ListedBeforeInner,    // a directory, folder or key listed before something inside it
  IconFolderNotListed,  // an icon whose folder has no folder record
  DevicePath,           // "\\.\" or a "\\?\" form for neither a drive nor a share: not acted on
  LiteralNotPlain,      // a "\\?\" path the system reads otherwise without its prefix
  ThisMachine,          // a share on this machine (a loopback name, IPv6) or an administrative one
  SlashAfterLeadByte,   // a "/" after a double-byte lead byte (ANSI records of such code pages)
  // Warnings: right or wrong depending on how the installer wrote the item.
  Key32BitView,  // an HKLM\Software key of type 1: the 32-bit view on 64-bit Windows
  System32Path,  // a file or directory in Windows\System32: SysWOW64 on 64-bit Windows
  Utf8Record,    // UTF-8 text, which uninstallers from before UTF-8 records pass over
  // Warnings about whose items a scoped install lists (files with a scope record only).
  OutsideUserPlaces,   // per-user: a key outside HKCU, a path not below a profile folder
  InstallingUserOnly,  // per-machine: an HKCU key or a Start-menu item, one user's only
  MisplacedScope,      // a scope record that is not right after the name (or first)
  SecondScope,         // a scope record after the first: passed over
  // Translated texts: a refused one shows in English, never stops the removal.
  LanguageRefused,      // a language record that does not read, or none of whose texts passes
  TextRefused,          // a text the uninstaller refuses (id, UTF-8, room, placeholders)
  TextOutsideLanguage,  // a text record with no readable language record before it
  TextMissing,          // warning: texts of the program a language does not translate
  TextRepeated,         // warning: a second text of an id in one language, passed over
};

struct CheckProblem {
  uint32_t offset;  // of the record concerned
  Finding finding;
  std::string line;  // "byte N: ...", one line without its newline
};

struct CheckReport {
  size_t records = 0;  // read before the damage, if any
  bool hasName = false;
  std::string appName;
  // The records the passes act on: files, directories, icons, folders, registry keys.
  size_t actedOn[kRecordPassCount] = {};
  std::vector<CheckProblem> problems;  // in the order of the file
  // What 64-bit Windows redirects for the 32-bit uninstaller (right for an item a 32-bit
  // installer wrote, wrong for one a 64-bit process wrote), and whose items a scoped
  // install lists. Not problems: the exit code does not count them.
  std::vector<CheckProblem> warnings;  // in the order of the file
};

CheckReport CheckUninstallInfo(const uint8_t* bytes, uint32_t size,
                               const std::string& programsFolder);

// The check's output for a file shown as fileName, one line each, newlines included;
// problems and warnings together in the order of the file.
std::string FormatCheckReport(const CheckReport& report, uint32_t size,
                              const std::string& fileName);
