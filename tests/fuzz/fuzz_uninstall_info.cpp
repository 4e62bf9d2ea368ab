// Feeds arbitrary bytes to the uninstall information reader and checks what the removal
// run relies on: the walk ends, every record and string lies inside the valid part, and
// every translated text handed out lies inside it and passes the texts' check.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "removal/format/translated_texts.h"
#include "removal/format/uninstall_info.h"
#include "removal/format/utf8_text.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

bool Inside(const UninstallInfo& info, const UninstallRecord& r, const char* s) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s);
  if (p < info.bytes + r.offset + kRecordHeaderSize || p >= info.bytes + r.offset + r.length)
    return false;
  // The terminator lies inside the record too.
  return memchr(p, 0, info.bytes + r.offset + r.length - p) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so reading one byte past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  UninstallInfo info = ReadUninstallInfo(bytes.data(), static_cast<uint32_t>(bytes.size()));
  Require(info.validEnd <= info.size);
  Require((info.damage == Damage::None) == (info.validEnd == info.size));
  if (info.appName) {
    Require(bytes.size() > 0 &&
            TypeInEncoding(static_cast<int8_t>(bytes[0]), TextEncoding::Ansi) == REC_APP_NAME);
    Require(info.appNameEncoding == EncodingOf(static_cast<int8_t>(bytes[0])));
  }
  uint32_t cursor = 0, records = 0, last = 0;
  UninstallRecord r;
  while (NextRecord(info, &cursor, &r)) {
    Require(r.length >= kRecordHeaderSize);
    Require(r.offset + r.length <= info.validEnd);
    Require(records == 0 || r.offset > last);
    last = r.offset;
    if (r.text) Require(Inside(info, r, r.text));
    if (r.file) Require(Inside(info, r, r.file));
    // The strings of a UTF-8 record are well formed, so every step after the reader may
    // convert them without a check of its own.
    if (EncodingOf(r.type) == TextEncoding::Utf8) {
      if (r.text) Require(IsValidUtf8(r.text, strlen(r.text)));
      if (r.file) Require(IsValidUtf8(r.file, strlen(r.file)));
    }
    // The strings of every known type are read, the name's only as the first record.
    Require((r.text != nullptr) == HasReadStrings(r.type, r.offset));
    const RecordType* type = FindRecordType(r.type);
    Require((r.file != nullptr) == (type && type->strings == RecordStrings::TextAndFile));
    Require(++records <= size / kRecordHeaderSize);
  }
  Require(cursor == info.validEnd);

  // Texts without and with a placeholder, the placeholder's text holding a "%1" itself.
  static const TextRule kRules[] = {{1, 40, 0}, {10, 200, 1}, {26, 12, 0}};
  const TextRules rules = {kRules, 3};
  uint16_t user = size >= 2 ? static_cast<uint16_t>(data[size - 2] | data[size - 1] << 8) : 0;
  uint16_t langId = ChooseLanguage(info, rules, nullptr, 0, user);
  TextLanguage language;
  Require(langId == 0 || FindTextLanguage(info, langId, rules, &language));
  if (FindTextLanguage(info, user, rules, &language)) {
    Require(language.textsStart <= language.textsEnd && language.textsEnd <= info.validEnd);
    for (const TextRule& rule : kRules) {
      const char* text = TranslatedText(info, language, rule.id);
      if (!text) continue;
      Require(text >= reinterpret_cast<const char*>(info.bytes) + language.textsStart);
      Require(text < reinterpret_cast<const char*>(info.bytes) + language.textsEnd);
      Require(CheckTranslation(rules, rule.id, text, strlen(text)) == TextRefusal::None);
      const char* args[] = {"%1%%"};
      char out[64];
      ExpandText(out, sizeof out, text, args, 1);
      Require(strlen(out) < sizeof out && IsValidUtf8(out, strlen(out)));
    }
  }
  return 0;
}
