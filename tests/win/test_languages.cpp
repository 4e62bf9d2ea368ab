// The program in the language its information file carries, read back from its windows
// under a French display language (this suite runs in the fr_FR.UTF-8 locale, which Wine 10
// takes for every process's display language): the launcher's question, the dialog's
// caption, labels, OK, headline and completion text, and the failure box, for the language
// /LANG=, the display language or the install chose, or English; Arabic mirrored; a
// translation the program refuses shown in English, and the log saying why.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "removal/format/translated_texts.h"
#include "removal/shared/exit_codes.h"
#include "res/resource.h"
#include "res/text_ids.h"
#include "testkit.h"
#include "tools/uninstall-info/translations.h"
#include "tools/uninstall-info/uninstall_info_writer.h"

using namespace testkit;

namespace {

constexpr const char kName[] = "Demo";
const std::string kFsi = "\xe2\x81\xa8", kPdi = "\xe2\x81\xa9";

std::string Utf8(const wchar_t* wide) {
  char out[16384] = "";
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// A window's text as the window holds it, in UTF-8: not through WM_GETTEXT, which an 8-bit
// window (the dialog) answers in its code page.
std::string TextOf(HWND window) {
  wchar_t text[8192] = L"";
  InternalGetWindowText(window, text, 8192);
  return Utf8(text);
}

#define RZ_ENGLISH(name, id, room, english) {id, english},
const struct {
  int id;
  const char* english;
} kEnglish[] = {RZ_TEXTS(RZ_ENGLISH)};
#undef RZ_ENGLISH

// The text of id the run should show: t's (with arg for %1, isolated right to left) or the
// English one (printf form, arg for %s).
std::string Expected(const Translation* t, int id, const std::string& arg = "") {
  if (t) {
    for (size_t i = 0; i < t->count; ++i) {
      if (t->texts[i].id != id) continue;
      std::string a = t->rightToLeft ? kFsi + arg + kPdi : arg;
      const char* args[] = {a.c_str()};
      char out[2048];
      ExpandText(out, sizeof out, t->texts[i].text, args, 1);
      return out;
    }
  }
  for (const auto& e : kEnglish) {
    if (e.id != id) continue;
    char out[2048];
    snprintf(out, sizeof out, e.english, arg.c_str());
    return out;
  }
  return "(no text " + std::to_string(id) + ")";
}

// A visible window of class #32770 of process pid (any process for 0) that holds the
// control id.
HWND FindWith(DWORD pid, int id) {
  struct Search {
    DWORD pid;
    int id;
    HWND found;
  } s = {pid, id, nullptr};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        char cls[64] = "";
        GetClassNameA(w, cls, sizeof cls);
        if (!IsWindowVisible(w) || (wanted->pid && owner != wanted->pid) ||
            lstrcmpA(cls, "#32770") != 0 || !GetDlgItem(w, wanted->id))
          return TRUE;
        wanted->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND WaitWith(DWORD pid, int id, DWORD timeoutMs = kWait) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindWith(pid, id)) != nullptr; }, timeoutMs);
  return found;
}

// A file for the removal: the name, a file in use (Run holds it), and the languages given by their
// tags, the one chosen at install marked "*". bad: texts of the first language that the program
// must refuse.
std::string WriteInfo(const std::string& dir, const std::vector<std::string>& tags,
                      const std::vector<std::pair<uint16_t, std::string>>& bad = {}) {
  UninstallInfoWriter w;
  EXPECT_TRUE(w.AddAppName(kName));
  // A file in use, which the run cannot delete (Wine schedules nothing for the restart while
  // it is open) and lists in its box.
  EXPECT_TRUE(WriteText(dir + "\\used.txt", "x"));
  EXPECT_TRUE(w.AddFile(dir + "\\used.txt"));
  const std::vector<std::pair<uint16_t, std::string>> none;
  bool first = true;
  for (std::string tag : tags) {
    const auto& refused = first ? bad : none;
    bool installed = tag.back() == '*';
    if (installed) tag.pop_back();
    const Translation* t = FindTranslation(tag);
    EXPECT_NE(t, nullptr) << tag;
    if (!t) continue;
    uint8_t flags = static_cast<uint8_t>((t->rightToLeft ? kLanguageRightToLeft : 0) |
                                         (installed ? kLanguageChosenAtInstall : 0));
    EXPECT_TRUE(w.AddLanguage(t->langId, flags, t->fontFace, t->fontSize));
    // The refused texts take the place of the language's own.
    for (const auto& b : refused) {
      std::string payload;
      payload += static_cast<char>(b.first & 0xFF);
      payload += static_cast<char>(b.first >> 8);
      payload += b.second;
      payload += '\0';
      EXPECT_TRUE(w.AddRecord(REC_TEXT, payload.data(), payload.size()));
    }
    for (size_t i = 0; i < t->count; ++i) {
      bool replaced = false;
      for (const auto& b : refused) replaced = replaced || b.first == t->texts[i].id;
      if (!replaced) {
        EXPECT_TRUE(w.AddText(t->texts[i].id, t->texts[i].text));
      }
    }
    first = false;
  }
  std::string path = dir + "\\uninst.dat";
  EXPECT_TRUE(WriteBytes(path, w.bytes()));
  return path;
}

struct Seen {
  std::string question, questionCaption;
  std::string caption, labels[5], ok, headline, done;
  std::string box, boxCaption;
  LONG dialogExStyle = 0;

  RECT picture = {}, label = {};
};

// Runs the launcher on info with the switches, answers its question and reads every
// window of the run.
void RunThrough(const std::string& switches, const std::string& info, Seen* seen) {
  std::string used = info.substr(0, info.rfind('\\')) + "\\used.txt";
  HANDLE held = CreateFileA(used.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  struct Closer {
    HANDLE h;
    ~Closer() { CloseHandle(h); }
  } closer = {held};
  Child launcher;
  ASSERT_TRUE(launcher.Start(ProgramPath(), "reruzove.exe " + switches + info));
  HWND question = WaitWith(launcher.pid(), kMessageBoxText);
  ASSERT_NE(question, nullptr);
  seen->question = TextOf(GetDlgItem(question, kMessageBoxText));
  seen->questionCaption = TextOf(question);
  PressButton(question, IDYES);
  HWND dialog = WaitWith(0, IDC_HEADLINE);
  ASSERT_NE(dialog, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(dialog, &pid);
  Child copy;
  copy.Adopt(pid);
  HWND box = WaitWith(pid, kMessageBoxText, 60000);
  ASSERT_NE(box, nullptr) << "the failure box; dialog " << TextOf(dialog) << " pid " << pid
                          << " launcher " << launcher.pid() << " headline "
                          << TextOf(GetDlgItem(dialog, IDC_HEADLINE)) << " ok "
                          << IsControlEnabled(dialog, IDOK);
  seen->box = TextOf(GetDlgItem(box, kMessageBoxText));
  seen->boxCaption = TextOf(box);
  PressButton(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }, 30000));
  seen->caption = TextOf(dialog);
  seen->ok = TextOf(GetDlgItem(dialog, IDOK));
  seen->headline = TextOf(GetDlgItem(dialog, IDC_HEADLINE));
  seen->done = TextOf(GetDlgItem(dialog, IDC_DONE_TEXT));
  seen->dialogExStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
  // The picture follows the headline in the template, then its frame, then the labels.
  HWND picture = GetWindow(GetDlgItem(dialog, IDC_HEADLINE), GW_HWNDNEXT);
  HWND label = GetWindow(GetWindow(picture, GW_HWNDNEXT), GW_HWNDNEXT);
  GetWindowRect(picture, &seen->picture);
  GetWindowRect(label, &seen->label);
  for (std::string& l : seen->labels) {
    l = TextOf(label);
    label = GetWindow(label, GW_HWNDNEXT);
  }
  PressButton(dialog, IDOK);
  EXPECT_TRUE(WaitForWindowGone(dialog));
  EXPECT_EQ(copy.Wait(), static_cast<DWORD>(kExitSomeLeft));
  EXPECT_EQ(launcher.Wait(), static_cast<DWORD>(kExitSomeLeft));
}

// Every window's text is t's where it has one, else English.
void ExpectTexts(const Seen& seen, const Translation* t, const std::string& dir,
                 const std::string& why) {
  SCOPED_TRACE(why);
  EXPECT_EQ(seen.question, Expected(t, txt::kConfirm));
  EXPECT_EQ(seen.questionCaption, Expected(t, txt::kCaption));
  EXPECT_EQ(seen.caption, Expected(t, txt::kDialogCaption));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seen.labels[i], Expected(t, txt::kLabelFiles + i));
  EXPECT_EQ(seen.ok, Expected(t, txt::kOk));
  EXPECT_EQ(seen.headline, Expected(t, txt::kHeadlineNamed, kName));
  EXPECT_EQ(seen.done, Expected(t, txt::kDoneSomeLeft, kName));
  EXPECT_EQ(seen.boxCaption, Expected(t, txt::kCaption));
  EXPECT_EQ(seen.box, Expected(t, txt::kSummaryHeading) + "\r\n\r\n" +
                          Expected(t, txt::kFailedFile, dir + "\\used.txt") + "\r\n");
}

bool DisplayIsFrench() { return GetUserDefaultUILanguage() == 0x040C; }

// The language shown, by the switch, the display language (French here), the one chosen at
// install, in that order, else English; Arabic mirrored, its boxes read right to left.
TEST(Languages, EachWindowSpeaksTheChosenLanguage) {
  // Run in another locale, the suite would show nothing: that fails rather than passes.
  ASSERT_TRUE(DisplayIsFrench()) << "this suite runs with a French display language";
  const struct {
    const char* why;
    std::vector<std::string> tags;
    const char* switches;
    const char* shown;  // tag, or null for English
  } cases[] = {
      {"display over install", {"de*", "fr", "ja", "ar"}, "", "fr"},
      {"switch over display", {"de*", "fr", "ja", "ar"}, "/LANG=ja ", "ja"},
      {"switch as a LANGID", {"fr", "ja"}, "/LANG=0x0411 ", "ja"},
      {"right to left", {"fr", "ar"}, "/lang=ar ", "ar"},
      {"a value that names no language: the display's", {"fr", "ja"}, "/LANG=klingon ", "fr"},
      {"install over English", {"de*", "ja"}, "", "de"},
      {"none carried: English", {"ja", "ar"}, "", nullptr},
      {"English by the switch", {"fr", "ja"}, "/LANG=en ", nullptr},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string dir = FreshDirectory("lang" + std::to_string(n++));
    Seen seen;
    RunThrough(c.switches, WriteInfo(dir, c.tags), &seen);
    const Translation* t = c.shown ? FindTranslation(c.shown) : nullptr;
    ExpectTexts(seen, t, dir, c.why);
    bool rtl = t && t->rightToLeft;
    EXPECT_EQ((seen.dialogExStyle & WS_EX_LAYOUTRTL) != 0, rtl) << c.why;
    EXPECT_EQ(seen.picture.left >= seen.label.right, rtl) << c.why << ": the picture's side";
    // The boxes' MB_RTLREADING | MB_RIGHT cannot be read back under Wine 10, whose box
    // keeps neither (its text stays SS_LEFT, its window without WS_EX_RTLREADING).
  }
}

// Texts the program refuses (a placeholder the English has not, a label longer than its
// room, an id no text has) show in English, the rest in the language; the log, in English,
// names the language and why, and each text refused.
TEST(Languages, RefusedTextsFallBackToEnglishAndTheLogSaysWhy) {
  // Run in another locale, the suite would show nothing: that fails rather than passes.
  ASSERT_TRUE(DisplayIsFrench()) << "this suite runs with a French display language";
  std::string dir = FreshDirectory("lang-bad");
  std::string log = dir + "\\run.log";
  std::string info = WriteInfo(dir, {"fr"},
                               {{txt::kDialogCaption, "Supprimer %1"},
                                {txt::kLabelFiles, std::string(41, 'f')},
                                {999, "inconnu"}});
  Seen seen;
  RunThrough("/LOG=\"" + log + "\" ", info, &seen);
  // French without the two refused texts: English for those.
  Translation fr = *FindTranslation("fr");
  std::vector<TranslationText> kept;
  for (size_t i = 0; i < fr.count; ++i)
    if (fr.texts[i].id != txt::kDialogCaption && fr.texts[i].id != txt::kLabelFiles)
      kept.push_back(fr.texts[i]);
  fr.texts = kept.data();
  fr.count = kept.size();
  ExpectTexts(seen, &fr, dir, "the texts kept");
  EXPECT_EQ(seen.caption, "Remove Application");
  EXPECT_EQ(seen.labels[0], "Application files");
  std::string text = ReadText(log);
  EXPECT_NE(text.find("Texts shown in language 0x040C, chosen by the display language\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Text 20 fell back to English: its placeholders differ\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Text 21 fell back to English: too long\r\n"), std::string::npos);
  EXPECT_NE(text.find("Text 999 fell back to English: no text has this id\r\n"), std::string::npos);
}

}  // namespace
