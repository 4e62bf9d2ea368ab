#include "removal/format/utf8_text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the sequence at s[*at] (before n) and moves *at past it; false, with *at left
// where it was, for a sequence that is not well formed.
bool Decode(const unsigned char* s, size_t n, size_t* at, char32_t* cp) {
  unsigned char c = s[*at];
  if (c < 0x80) {
    *cp = c;
    ++*at;
    return true;
  }
  size_t extra;
  char32_t value;
  char32_t least;  // the smallest value this length may carry: below it is overlong
  if ((c & 0xE0) == 0xC0) {
    extra = 1, value = c & 0x1F, least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, value = c & 0x0F, least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, value = c & 0x07, least = 0x10000;
  } else {
    return false;  // a continuation byte alone, or 0xF8 and above
  }
  if (n - *at <= extra) return false;  // cut short by the end of the text
  for (size_t i = 1; i <= extra; ++i) {
    unsigned char next = s[*at + i];
    if (!IsContinuation(next)) return false;
    value = value << 6 | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *cp = value;
  *at += extra + 1;
  return true;
}

const unsigned char* Bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

}  // namespace

bool IsValidUtf8(const char* s, size_t n) {
  char32_t cp;
  for (size_t at = 0; at < n;) {
    if (!Decode(Bytes(s), n, &at, &cp)) return false;
  }
  return true;
}

bool IsAscii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (Bytes(s)[i] >= 0x80) return false;
  }
  return true;
}

size_t Utf16Length(const char* s, size_t n) {
  size_t units = 0;
  char32_t cp;
  for (size_t at = 0; at < n;) {
    if (!Decode(Bytes(s), n, &at, &cp)) {
      ++at;  // not for invalid text; counted as one unit so the walk ends
      cp = kReplacement;
    }
    units += cp > 0xFFFF ? 2 : 1;
  }
  return units;
}

size_t Utf8PrefixWithin(const char* s, size_t n, size_t maxUnits) {
  size_t units = 0, at = 0;
  char32_t cp;
  while (at < n) {
    size_t next = at;
    if (!Decode(Bytes(s), n, &next, &cp)) next = at + 1, cp = kReplacement;
    units += cp > 0xFFFF ? 2 : 1;
    if (units > maxUnits) break;
    at = next;
  }
  return at;
}

size_t Utf8ToUtf16(const char* s, size_t n, char16_t* out, size_t room) {
  size_t units = Utf16Length(s, n);
  if (units >= room) return units;
  size_t w = 0;
  char32_t cp;
  for (size_t at = 0; at < n;) {
    if (!Decode(Bytes(s), n, &at, &cp)) {
      ++at;
      cp = kReplacement;
    }
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      out[w++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[w++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[w++] = static_cast<char16_t>(cp);
    }
  }
  out[w] = u'\0';
  return units;
}

size_t Utf16ToUtf8(const char16_t* s, size_t n, char* out, size_t room) {
  // Two passes over the text: the first measures, the second writes once it fits.
  size_t need = 0;
  for (int writing = 0; writing < 2; ++writing) {
    if (writing && need >= room) return need;
    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
      char32_t cp = s[i];
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = kReplacement;
      }
      unsigned char bytes[4];
      size_t count;
      if (cp < 0x80) {
        bytes[0] = static_cast<unsigned char>(cp), count = 1;
      } else if (cp < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | cp >> 6), count = 2;
      } else if (cp < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | cp >> 12), count = 3;
      } else {
        bytes[0] = static_cast<unsigned char>(0xF0 | cp >> 18), count = 4;
      }
      for (size_t k = 1; k < count; ++k) {
        bytes[k] = static_cast<unsigned char>(0x80 | ((cp >> (6 * (count - 1 - k))) & 0x3F));
      }
      for (size_t k = 0; k < count; ++k, ++w) {
        if (writing) out[w] = static_cast<char>(bytes[k]);
      }
    }
    if (writing) out[w] = '\0';
    need = w;
  }
  return need;
}
