#pragma once
// The texts the program shows in the language chosen for the run: one table, by the ids of
// res/text_ids.h, set once by whoever read the information file (before the first window),
// its texts pointing into the file's buffer, which lives to the end of the process. Every
// window and box asks it, and gets English where the table holds nothing. No Windows calls.

#include <cstdint>

constexpr int kShownTextSlots = 60;  // one past the highest id of res/text_ids.h

struct ShownTexts {
  const char* text[kShownTextSlots];  // null: English
  bool rightToLeft;
  uint8_t fontSize;      // points, 0 for the dialog's own
  const char* fontFace;  // null for the dialog's own
};

extern ShownTexts g_shownTexts;

// The chosen language's text of id, else english.
inline const char* ShownText(int id, const char* english) {
  const char* t = g_shownTexts.text[id];
  return t ? t : english;
}
