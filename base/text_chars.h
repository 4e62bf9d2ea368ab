#pragma once
// Character tests shared by every layer that reads 8-bit text: the type of a lead-byte
// test for the ANSI code page, and the white space that separates command-line tokens.
// No Windows calls, so the readers that take them are tested on the host.

// Tells whether a byte opens a double-byte character in the ANSI code page; null for a
// single-byte code page. In a double-byte code page a trail byte of 0x5C is no "\".
using LeadByteTest = bool (*)(unsigned char);

inline bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
