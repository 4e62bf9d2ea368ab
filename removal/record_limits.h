#pragma once
// What the removal run accepts of a record before acting on it: the 260-character path
// buffers with their additions, and the registry roots it may address. No Windows
// calls: the installer-side checker applies the same rules.

#include <cstdint>

constexpr uint32_t kPathBuffer = 260;  // the system's path limit, terminator included

// A file path fits with its terminator.
bool FileFits(const char* path);
// A directory fits its emptiness search pattern: the path, "\" unless it is empty or
// already ends in one, "*" and the terminator.
bool DirectoryFits(const char* path);
// A subkey path fits with its terminator.
bool SubkeyFits(const char* subkey);
// A Start-menu path: the Programs folder, "\" unless it ends in one, the folder, then
// (when file is not null) "\" unless what is built so far ends in one, and the file.
// Builds it into out (kPathBuffer bytes) when it fits; false otherwise.
bool BuildStartMenuPath(const char* programs, const char* folder, const char* file, char* out);
// True when a Start-menu name is empty or only backslashes: it would address the
// Programs folder itself.
bool NamesNothing(const char* name);
// True when the path holds a "*" or a "?".
bool HasWildcard(const char* path);

// The predefined root keys the file may name, by the 32-bit values it stores them as.
constexpr uint32_t kRootClassesRoot = 0x80000000u;
constexpr uint32_t kRootCurrentUser = 0x80000001u;
constexpr uint32_t kRootLocalMachine = 0x80000002u;
constexpr uint32_t kRootUsers = 0x80000003u;
constexpr uint32_t kRootCurrentConfig = 0x80000005u;
bool IsPredefinedRoot(uint32_t root);
// "HKCR", "HKCU", "HKLM", "HKU", "HKCC", or null for any other value.
const char* RootShortName(uint32_t root);
