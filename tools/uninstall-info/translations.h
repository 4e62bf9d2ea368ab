#pragma once
// The translations the uninstall-info tool carries: for each language its tag, LANGID,
// direction and dialog font, and its texts by the ids of res/text_ids.h, in UTF-8 with
// the placeholders %1 to %9 and %% of removal/format/translated_texts.h.

#include <cstddef>
#include <cstdint>
#include <string>

struct TranslationText {
  uint16_t id;
  const char* text;
};

struct Translation {
  const char* tag;  // as the manifest and /LANG= name it: "fr", "pt-BR", ...
  uint16_t langId;
  bool rightToLeft;
  const char* fontFace;  // "" for the dialog's own
  uint8_t fontSize;      // points; 0 for the dialog's own
  const char* name;      // in English, for the tool's messages
  const TranslationText* texts;
  size_t count;
};

extern const Translation kTranslations[];
extern const size_t kTranslationCount;

// The translation whose tag is tag, case not minding; null for none.
const Translation* FindTranslation(const std::string& tag);
