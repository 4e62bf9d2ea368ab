#pragma once
// What the removal run accepts of a record before acting on it: the 260-character path
// buffers of ANSI records with their additions, the long paths of UTF-8 records, and the
// registry roots it may address. No Windows calls: the installer-side checker applies the
// same rules.

#include <cstddef>
#include <cstdint>

#include "base/path_limits.h"
#include "base/text_chars.h"

constexpr uint32_t kPathBuffer = 260;  // the system's path limit, terminator included

// The rules read "/" as a separator wherever the system does, as "\\": a part of a path
// ends at either.

// True when the first n bytes of s end in a "\\" or "/" character (not a trail byte).
bool EndsInSeparator(const char* s, size_t n, LeadByteTest isLeadByte);

// Splits a path into its folder and its last part, separators after the last part
// aside: true with *folderLength (the folder's bytes, with its separator when the folder is a
// drive's root such as "C:\\") and *name, *nameLength set, or false when the path has no
// folder or no last part.
bool SplitLastPart(const char* path, size_t* folderLength, const char** name, size_t* nameLength,
                   LeadByteTest isLeadByte);

// A file path fits with its terminator.
bool FileFits(const char* path);
// A directory fits the file format's limit for it: the path, "\" unless it is empty or
// already ends in a separator, "*" and the terminator. The run reads a directory's entries
// through its handle and builds no such pattern; the limit is the format's, which the run
// and the installer-side checker both apply, so that they accept the same records.
bool DirectoryFits(const char* path);
// A subkey path fits with its terminator.
bool SubkeyFits(const char* subkey);
// A Start-menu path: the Programs folder, "\" unless it ends in a separator, the folder,
// then (when file is not null) "\" unless what is built so far ends in one, and the file.
// Builds it into out (kPathBuffer bytes) when it fits; false otherwise.
bool BuildStartMenuPath(const char* programs, const char* folder, const char* file, char* out,
                        LeadByteTest isLeadByte = nullptr);
// The same measures for the UTF-8 text of UTF-8 records, in UTF-16 units of the "\\?\"
// form: a file path, a directory path with the format's room for "\*" as above, a subkey
// (which takes no prefix), and the Start-menu path built as above below a Programs folder
// in UTF-8.
bool LongFileFits(const char* path);
bool LongDirectoryFits(const char* path);
bool LongSubkeyFits(const char* subkey);
bool LongStartMenuPathFits(const char* programs, const char* folder, const char* file);
// The UTF-16 units the "\\?\" form puts before a path: 4 before "C:\...", 6 before a
// share "\\server\share" (it becomes "\\?\UNC\server\share"), none before a path in that
// form already or a path that is not full, which the run cannot give that form.
size_t LongFormPrefixUnits(const char* path);

// True when a Start-menu name is empty or only separators: it would address the Programs
// folder itself.
bool NamesNothing(const char* name);
// True for a full path: a drive letter, ":" and a separator, or two separators (a share).
// Anything else is resolved against some current directory.
bool IsFullPath(const char* path);
// True when the path holds a "*" or a "?" (the "?" of a "\\?\" prefix aside).
bool HasWildcard(const char* path);

// True when the last part of a directory path (trailing separators aside) ends in a dot or a
// blank, which the system trims in most calls but not in all: such a path may name
// another directory than the one it seems to.
bool EndsTrimmed(const char* path, LeadByteTest isLeadByte);
// True when the Start-menu entry folder (and file, when not null) names something
// inside the Programs folder: false for a name that adds nothing ("", "\", ".",
// "App\..") or climbs out of it ("..\x").
bool StaysInsidePrograms(const char* folder, const char* file, LeadByteTest isLeadByte);
// True when a part of the Start-menu entry folder (or file, when not null) other than "."
// and ".." ends in a dot or a blank: the system trims it, so "...", " " or "App." would
// address another entry, the Programs folder itself among them.
bool HasTrimmedPart(const char* folder, const char* file, LeadByteTest isLeadByte);

// The predefined root keys the file may name, by the 32-bit values it stores them as.
constexpr uint32_t kRootClassesRoot = 0x80000000u;
constexpr uint32_t kRootCurrentUser = 0x80000001u;
constexpr uint32_t kRootLocalMachine = 0x80000002u;
constexpr uint32_t kRootUsers = 0x80000003u;
constexpr uint32_t kRootCurrentConfig = 0x80000005u;
bool IsPredefinedRoot(uint32_t root);
// "HKCR", "HKCU", "HKLM", "HKU", "HKCC", or null for any other value.
const char* RootShortName(uint32_t root);
