#pragma once
// Paths opened without following a link: the full, length-free ("\\?\") form of a path,
// and whether the object a handle reached is the one that form names, so that a link in
// any of its folders is noticed. Used by the item actions, the run log and the launcher.

#include <windows.h>

#include "base/path_limits.h"

// A listed path made full and prefixed: the long form's limit, which holds the longest
// path of a UTF-8 record and any ANSI one with the current directory before it.
constexpr DWORD kWidePath = kLongPathUnits + 1;

// "\\?\" (or "\\?\UNC\" for a share) and the full form of path into out (kWidePath
// characters), without separators at its end but a drive's root; a path in that form
// already is taken as it stands, but for those separators. False when it does not fit
// or cannot be made.
bool MakeCheckedForm(const wchar_t* path, wchar_t* out);
// The same for a path of 8-bit text in codePage (CP_ACP or CP_UTF8).
bool MakeCheckedFormFromBytes(UINT codePage, const char* path, wchar_t* out);

// True when the object opened as handle is the one named (a form MakeCheckedForm made):
// its final path is the same, in the long form of any short name it holds. The final
// path into final (kWidePath characters) when final is not null.
bool ReachedAsNamed(HANDLE handle, const wchar_t* named, wchar_t* final);

// Turns a checked or final path back into its plain form, in place: "C:\..." or
// "\\server\share\...", as the calls that store or search by path take it best.
void MakePlainForm(wchar_t* path);

// Opens the form named with CreateFileW, OPEN_EXISTING, never following a link at its
// end; INVALID_HANDLE_VALUE with the error as the last error when it cannot be opened.
HANDLE OpenUnfollowed(const wchar_t* named, DWORD access, DWORD share, DWORD flags);

// Case-insensitive comparison of two paths, as the file system compares names.
bool SamePath(const wchar_t* a, const wchar_t* b);
