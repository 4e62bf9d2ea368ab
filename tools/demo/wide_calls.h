#pragma once
// The demo's own file, registry, window and console calls, through the system's wide
// text: the sample's names are UTF-8 and go beyond the ANSI code page, and its deepest
// paths beyond 260 characters, which the test kit's ANSI helpers cannot reach. Files and
// directories are reached in the \\?\ form, which holds 32,767 UTF-16 units.

#include <windows.h>

#include <string>

namespace demo {

// UTF-8 as the system's wide text and back.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// How many UTF-16 units the text takes: the length Windows measures a path in.
size_t Utf16Length(const std::string& utf8);
// Whether the machine's ANSI code page spells the text exactly (no best-fit stand-ins).
bool FitsAnsiCodePage(const std::string& utf8);

// A full drive path (C:\...) in the \\?\ form.
std::wstring LongForm(const std::string& path);
bool FileThere(const std::string& path);
bool DirectoryThere(const std::string& path);
// Makes the directory and every missing one above it.
bool MakeDirectories(const std::string& path);
// Writes a new file (replacing one) that holds the text's bytes.
bool WriteFileBytes(const std::string& path, const std::string& text);

// Registry keys, HKEY_LOCAL_MACHINE in the program's view as the test kit's helpers do.
bool CreateKey(HKEY root, const std::string& subkey);
bool KeyThere(HKEY root, const std::string& subkey);
bool SetStringValue(HKEY root, const std::string& subkey, const std::string& name,
                    const std::string& value);
bool ReadStringValue(HKEY root, const std::string& subkey, const std::string& name,
                     std::string* value);

// The shell's folders: the user's Start-menu Programs folder, Program Files (the
// 32-bit one for the shipped PE32, as its 32-bit installer is given) and the user's
// local application data (%LOCALAPPDATA%).
std::string ProgramsFolder();
std::string ProgramFilesFolder();
std::string LocalAppDataFolder();

// The text of the SID of the account this process runs as ("S-1-5-21-..."), or "".
std::string RunnerSid();

// The text of a dialog's control, read in wide text (also from another process).
std::string ControlText(HWND dialog, int id);

// Writes UTF-8 text to standard output: to a console in its wide text, elsewhere (a
// pipe, a file) as the UTF-8 bytes.
void WriteOut(const std::string& utf8);

}  // namespace demo
