#include "removal/format/path_forms.h"

#include <cstdint>
#include <cstring>

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const char* s, size_t n, const char* lower) {
  if (strlen(lower) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(s[i]) != lower[i]) return false;
  return true;
}

bool EndsWithIgnoringCase(const char* s, size_t n, const char* lower) {
  size_t m = strlen(lower);
  return n >= m && SameIgnoringCase(s + n - m, m, lower);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "\\?\UNC\" at the start of a path, in any case.
bool IsLiteralShare(const char* p) {
  return IsLiteralForm(p) && SameIgnoringCase(p + 4, 3, "unc") && p[7] == '\\';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// An IPv4 address as the system's lenient parser reads it: one to four numbers between
// dots, each decimal, octal after a "0" or hexadecimal after "0x", the last filling the
// bytes the others leave ("127.1", "0x7f000001", "2130706433"). Its first byte, or -1
// for text that is no such address.
int FirstByteOfIpv4(const char* s, size_t n) {
  uint32_t parts[4];
  size_t count = 0, i = 0;
  for (;;) {
    if (count == 4) return -1;
    uint32_t base = 10, v = 0;
    if (i + 1 < n && s[i] == '0' && Lower(s[i + 1]) == 'x') {
      base = 16;
      i += 2;
    } else if (i < n && s[i] == '0') {
      base = 8;
    }
    size_t start = i;
    for (; i < n && s[i] != '.'; ++i) {
      int d = HexValue(s[i]);
      if (d < 0 || static_cast<uint32_t>(d) >= base || v > (0xFFFFFFFFu - d) / base) return -1;
      v = v * base + static_cast<uint32_t>(d);
    }
    if (i == start) return -1;
    parts[count++] = v;
    if (i++ == n) break;
  }
  for (size_t k = 0; k + 1 < count; ++k)
    if (parts[k] > 255) return -1;
  if (count > 1 && (parts[count - 1] >> (8 * (5 - count))) != 0) return -1;
  return static_cast<int>(count > 1 ? parts[0] : parts[0] >> 24);
}

}  // namespace

bool IsLiteralForm(const char* p) {
  return p[0] == '\\' && p[1] == '\\' && p[2] == '?' && p[3] == '\\';
}

bool IsDevicePath(const char* p) {
  if (!IsPathSeparator(p[0]) || !IsPathSeparator(p[1]) || (p[2] != '.' && p[2] != '?') ||
      (!IsPathSeparator(p[3]) && p[3] != '\0'))
    return false;
  if (!IsLiteralForm(p)) return true;
  const char* rest = p + 4;
  if (IsLetter(rest[0]) && rest[1] == ':' && rest[2] == '\\') return false;
  if (!IsLiteralShare(p)) return true;
  // "\\?\UNC\" takes a server and a share.
  const char* server = p + 8;
  size_t n = strcspn(server, "\\");
  return n == 0 || server[n] != '\\' || server[n + 1] == '\0' || server[n + 1] == '\\';
}

bool LiteralFormIsPlain(const char* path, LeadByteTest isLeadByte) {
  const char* rest = path + (IsLiteralShare(path) ? 8 : 4);
  // No byte 0x2F is a trail byte: each is a "/" the system would take as a name's.
  if (strchr(rest, '/')) return false;
  // The end of the last character that is not a "\" (separators at the end aside); a
  // trail byte 0x5C is part of its character.
  size_t n = 0;
  for (size_t i = 0; rest[i]; ++i) {
    bool pair = isLeadByte && isLeadByte(static_cast<unsigned char>(rest[i])) && rest[i + 1];
    if (pair) ++i;
    if (pair || rest[i] != '\\') n = i + 1;
  }
  size_t start = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && rest[i] != '\\') {
      if (isLeadByte && isLeadByte(static_cast<unsigned char>(rest[i])) && i + 1 < n) ++i;
      continue;
    }
    size_t length = i - start;
    const char* part = rest + start;
    bool dots =
        (length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.');
    if (length == 0 || dots || part[length - 1] == '.' || part[length - 1] == ' ') return false;
    start = i + 1;
  }
  return true;
}

bool ShareOf(const char* path, TextSpan* server, TextSpan* share, LeadByteTest isLeadByte) {
  const bool literal = IsLiteralForm(path);
  const char* s;
  if (literal) {
    if (!IsLiteralShare(path)) return false;
    s = path + 8;
  } else if (IsPathSeparator(path[0]) && IsPathSeparator(path[1]) && !IsDevicePath(path)) {
    s = path + 2;
  } else {
    return false;
  }
  auto separator = [literal](char c) { return literal ? c == '\\' : IsPathSeparator(c); };
  auto partEnd = [&](const char* p) {
    while (*p && !separator(*p)) {
      if (isLeadByte && isLeadByte(static_cast<unsigned char>(*p)) && p[1]) ++p;
      ++p;
    }
    return p;
  };
  const char* end = partEnd(s);
  *server = {s, static_cast<size_t>(end - s)};
  while (separator(*end)) ++end;
  const char* shareEnd = partEnd(end);
  *share = {end, static_cast<size_t>(shareEnd - end)};
  return true;
}

bool IsLocalServerName(const char* name, size_t n) {
  if (n > 0 && name[n - 1] == '.') --n;  // the name's root in DNS
  if (n == 0) return false;
  if (SameIgnoringCase(name, n, "localhost") || EndsWithIgnoringCase(name, n, ".localhost"))
    return true;
  // IPv6 text, bracketed or as share paths write it ("-" for ":"): any address.
  if (memchr(name, ':', n) || name[0] == '[' || EndsWithIgnoringCase(name, n, ".ipv6-literal.net"))
    return true;
  int first = FirstByteOfIpv4(name, n);
  return first == 0 || first == 127;
}

bool IsAdministrativeShare(const char* name, size_t n) {
  if (n == 2 && IsLetter(name[0]) && name[1] == '$') return true;
  return SameIgnoringCase(name, n, "admin$") || SameIgnoringCase(name, n, "ipc$") ||
         SameIgnoringCase(name, n, "print$");
}

bool NamesThisMachineByText(const char* path, LeadByteTest isLeadByte) {
  TextSpan server, share;
  if (!ShareOf(path, &server, &share, isLeadByte)) return false;
  bool namespaceName = server.length == 1 && (server.start[0] == '.' || server.start[0] == '?');
  return namespaceName || IsLocalServerName(server.start, server.length) ||
         IsAdministrativeShare(share.start, share.length);
}

bool HasSlashAfterLeadByte(const char* text, LeadByteTest isLeadByte) {
  if (!isLeadByte) return false;
  for (const char* p = text; *p; ++p) {
    if (!isLeadByte(static_cast<unsigned char>(*p)) || !p[1]) continue;
    if (p[1] == '/') return true;
    ++p;
  }
  return false;
}
