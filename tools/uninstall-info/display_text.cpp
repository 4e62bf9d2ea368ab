#include "tools/uninstall-info/display_text.h"

#include <cstdio>

#include "removal/format/record_limits.h"

std::string Quoted(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == '"') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string QuotedShort(const std::string& s, size_t maxChars) {
  if (s.size() <= maxChars) return Quoted(s);
  return Quoted(s.substr(0, maxChars)) + "...";
}

std::string TypeName(int8_t type) {
  if (const RecordType* t = FindRecordType(type)) return t->name;
  if (type == REC_LANGUAGE) return "language";
  if (type == REC_TEXT) return "text";
  return "type " + std::to_string(type);
}

std::string RootText(uint32_t root) {
  if (const char* name = RootShortName(root)) return name;
  char hex[16];
  snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(root));
  return hex;
}

std::string RecordFields(const UninstallRecord& record) {
  if (!record.text) return std::string();
  std::string fields;
  const RecordType* type = FindRecordType(record.type);
  // As the manifest writes it; the reader lets through only the two scopes and a SID,
  // which needs no quotes.
  if (type && type->strings == RecordStrings::ScopeAndUser)
    return std::string(record.root == kScopePerUser ? "per-user" : "per-machine") +
           (record.text[0] ? " " : "") + record.text;
  if (type && type->strings == RecordStrings::RootAndText) fields = RootText(record.root) + " ";
  // The strings of a UTF-8 record are marked as such, as a C++ source marks UTF-8 text.
  const char* mark = EncodingOf(record.type) == TextEncoding::Utf8 ? "u8" : "";
  fields += mark + Quoted(record.text);
  if (record.file) fields += std::string(" ") + mark + Quoted(record.file);
  return fields;
}
