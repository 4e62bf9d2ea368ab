#pragma once
// How the system reads the head of a listed path: its separators, the "\\?\" form it takes
// as it stands, the device namespace, and the share paths that name this machine as far
// as their text tells. No Windows calls: the refusal rules and the checker build on it.

#include <cstddef>

#include "base/text_chars.h"

// "\" and "/" both separate the parts of a file-system path.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// True for a path that starts with "\\?\" exactly: the system takes the rest as it stands,
// with no "/" read as "\", no "." or ".." part resolved, no trailing dot or blank trimmed.
bool IsLiteralForm(const char* path);

// True for a path in the device namespace ("\\.\", with either separator, "//?/" and
// the like, which the system resolves as it does "\\.\"), and for a "\\?\" path that is
// neither "\\?\X:\..." nor "\\?\UNC\server\share...": a device, a volume or another
// object than a file on a drive or a share.
bool IsDevicePath(const char* path);

// True for a "\\?\" path whose rest the system would read the same without the prefix:
// no "/", no empty, "." or ".." part, no part that ends in a dot or a blank (separators
// at its end aside). The other rules, and the checks of the path a handle reached, then
// mean the same with the prefix and without it.
bool LiteralFormIsPlain(const char* path, LeadByteTest isLeadByte);

// The server and the share of a share path: "\\server\share..." (either separator) or
// "\\?\UNC\server\share...". The share is the first non-empty part after the server.
// False for any other path.
struct TextSpan {
  const char* start = nullptr;
  size_t length = 0;
};
bool ShareOf(const char* path, TextSpan* server, TextSpan* share, LeadByteTest isLeadByte);

// True for a server name that reaches this machine whatever machine it is: "localhost"
// and names below it, and the IPv4 addresses 0.x.x.x and 127.x.x.x in any form the
// system's lenient address parser takes ("127.1", "0x7f000001", "2130706433"); and for
// any IPv6 address ("[::1]", "::1", "0--1.ipv6-literal.net"), whose many spellings of the
// loopback and mapped addresses the rules do not tell apart. A dot at the end of a name
// is the same name.
bool IsLocalServerName(const char* name, size_t length);

// True for an administrative share, which the system makes on every machine: a drive's
// ("C$"), "ADMIN$", "IPC$" and "PRINT$".
bool IsAdministrativeShare(const char* name, size_t length);

// True for a share path whose text names this machine (IsLocalServerName, or "." or "?"
// as in "\\?\UNC\?\...") or an administrative share. This machine's own names are only
// known at run time; the run tells those itself.
bool NamesThisMachineByText(const char* path, LeadByteTest isLeadByte);

// True when a double-byte lead byte stands right before a "/": 0x2F is a trail byte in no
// double-byte code page, so the system may read the pair as one unknown character or the
// "/" as a separator, and the parts of such a path are not certain.
bool HasSlashAfterLeadByte(const char* text, LeadByteTest isLeadByte);
