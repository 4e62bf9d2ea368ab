/*
 * Lists each record the uninstaller's reader yields, one row each with its offset, type name,
 * length and fields, and ends with a summary line. Language and text records go through the
 * translation reader and are checked with kTextRules, so a refused text shows the reason. Other
 * records are shown by RecordFields. The walk stops wherever NextRecord stops; a damaged file ends
 * with the damage, its offset and what DamageDetail can still read, and an intact file ends with a
 * record count.
 */
#include "tools/uninstall-info/info_dump.h"

#include <cstdio>

#include "removal/core/text_rules.h"
#include "removal/format/translated_texts.h"
#include "removal/format/uninstall_info.h"
#include "tools/uninstall-info/display_text.h"
#include "tools/uninstall-info/text_table.h"

namespace {

std::string Row(const std::string& offset, const std::string& type, const std::string& length,
                const std::string& fields) {
  // The three columns are padded to 8 characters each, so "offset", "type", "length" give "
  // offset  type       length  ". snprintf cuts anything past 63 characters.
  char line[64];
  snprintf(line, sizeof line, "%8s  %-8s %8s  ", offset.c_str(), type.c_str(), length.c_str());
  return line + fields + "\n";
}

// A language record's fields, or a text's id and text with what the uninstaller makes of
// it; a record that does not read is passed over.
std::string TextFields(const UninstallInfo& info, const UninstallRecord& record) {
  LanguageRecord language;
  if (record.type == REC_LANGUAGE)
    return ReadLanguageRecord(info, record, &language) ? LanguageFields(language)
                                                       : "(passed over: does not read)";
  uint16_t id;
  const char* text;
  size_t n;
  if (!ReadTextRecord(info, record, &id, &text, &n)) return "(passed over: does not read)";
  // A record that reads but whose text is not terminated comes back with a null text, so there is
  // nothing to quote or check.
  if (!text) return TextIdName(id) + " (refused: not terminated)";
  std::string fields = TextIdName(id) + " u8" + Quoted(std::string(text, n));
  TextRefusal refusal = CheckTranslation(kTextRules, id, text, n);
  if (refusal != TextRefusal::None)
    fields += " (refused: " + RefusalWords(refusal, id, text, n) + ")";
  return fields;
}

}  // namespace

std::string DamageDetail(const uint8_t* bytes, uint32_t size, uint32_t offset) {
  // offset is below size, so at least one byte is left: the type byte.
  uint32_t left = size - offset;
  // The type byte is read as signed, so 0xFF shows as -1.
  std::string text = "(type " + std::to_string(static_cast<int8_t>(bytes[offset]));
  if (left >= kRecordHeaderSize) {
    // The length is bytes 4 to 7 of the header, little-endian. It is shown only when the whole
    // header is present, as in "(type 3, length 4, 12 bytes left)".
    const uint8_t* p = bytes + offset + 4;
    uint32_t length =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    text += ", length " + std::to_string(length);
  }
  return text + ", " + std::to_string(left) + (left == 1 ? " byte" : " bytes") + " left)";
}

std::string DumpUninstallInfo(const uint8_t* bytes, uint32_t size, bool* damaged) {
  UninstallInfo info = ReadUninstallInfo(bytes, size);
  std::string out = Row("offset", "type", "length", "fields");
  uint32_t cursor = 0;
  UninstallRecord record;
  size_t count = 0;
  while (NextRecord(info, &cursor, &record)) {
    ++count;
    std::string fields = record.type == REC_LANGUAGE || record.type == REC_TEXT
                             ? TextFields(info, record)
                             : RecordFields(record);
    // An empty field string marks a record the reader passes over. For a name record the reason
    // given is that it is not the first record.
    if (fields.empty()) {
      fields =
          record.type == REC_APP_NAME ? "(passed over: not the first record)" : "(passed over)";
    }
    out += Row(std::to_string(record.offset), TypeName(record.type), std::to_string(record.length),
               fields);
  }
  *damaged = info.damage != Damage::None;
  if (*damaged) {
    out += "damaged record at byte " + std::to_string(info.damageOffset) + ": " +
           DamageDescription(info.damage) + " " + DamageDetail(bytes, size, info.damageOffset) +
           "; the uninstaller acts on no record from here on\n";
  } else {
    out += std::to_string(count) + (count == 1 ? " record, " : " records, ") +
           std::to_string(size) + " bytes, no damage\n";
  }
  return out;
}
