// The rules by which the removal run refuses a record, which the checker reports too.

#include <gtest/gtest.h>

#include <string>

#include "removal/format/record_refusal.h"

namespace {

constexpr char kPrograms[] = "C:\\Users\\u\\Start Menu\\Programs";

struct Case {
  const char* label;
  int8_t type;
  std::string text;
  const char* file;
  uint32_t root;
  const char* programs;
  Refusal expected;
};

TEST(RecordRefusal, TellsWhyTheRunRefusesARecord) {
  const std::string deep(259, 'd');  // a file path of 259 fits, a directory's pattern not
  const std::string longPrograms = std::string(kPrograms) + std::string(230, 'p');
  const Case cases[] = {
      {"file", REC_FILE, "C:\\App\\a.exe", nullptr, 0, kPrograms, Refusal::None},
      {"file of 259", REC_FILE, deep, nullptr, 0, kPrograms, Refusal::None},
      {"file of 260", REC_FILE, deep + "x", nullptr, 0, kPrograms, Refusal::DoesNotFit},
      {"file with a wildcard", REC_FILE, "C:\\App\\*.exe", nullptr, 0, kPrograms, Refusal::None},
      {"directory", REC_DIRECTORY, "C:\\App\\bin", nullptr, 0, kPrograms, Refusal::None},
      {"directory with its pattern too long", REC_DIRECTORY, deep, nullptr, 0, kPrograms,
       Refusal::DoesNotFit},
      {"directory with a wildcard", REC_DIRECTORY, "C:\\App\\b?n", nullptr, 0, kPrograms,
       Refusal::Wildcard},
      {"directory ending in a dot", REC_DIRECTORY, "C:\\App\\bin.", nullptr, 0, kPrograms,
       Refusal::TrimmedName},
      {"directory ending in a blank and \\", REC_DIRECTORY, "C:\\App\\bin \\", nullptr, 0,
       kPrograms, Refusal::TrimmedName},
      {"folder", REC_STARTMENU_FOLDER, "App", nullptr, 0, kPrograms, Refusal::None},
      {"folder naming nothing", REC_STARTMENU_FOLDER, "\\", nullptr, 0, kPrograms,
       Refusal::OutsidePrograms},
      {"folder climbing out", REC_STARTMENU_FOLDER, "..\\Startup", nullptr, 0, kPrograms,
       Refusal::OutsidePrograms},
      {"folder with a part ending in a dot", REC_STARTMENU_FOLDER, "App.\\Sub", nullptr, 0,
       kPrograms, Refusal::TrimmedName},
      {"icon whose file ends in a blank", REC_STARTMENU_ICON, "App", "App.lnk ", 0, kPrograms,
       Refusal::TrimmedName},
      {"folder without a Programs folder", REC_STARTMENU_FOLDER, "App", nullptr, 0, nullptr,
       Refusal::NoProgramsFolder},
      {"folder of dots", REC_STARTMENU_FOLDER, "...", nullptr, 0, kPrograms, Refusal::TrimmedName},
      {"folder of a blank", REC_STARTMENU_FOLDER, " ", nullptr, 0, kPrograms, Refusal::TrimmedName},
      {"icon", REC_STARTMENU_ICON, "App", "App.lnk", 0, kPrograms, Refusal::None},
      {"icon directly in Programs", REC_STARTMENU_ICON, "", "App.lnk", 0, kPrograms, Refusal::None},
      {"icon naming nothing", REC_STARTMENU_ICON, "", "", 0, kPrograms, Refusal::OutsidePrograms},
      {"icon too long below Programs", REC_STARTMENU_ICON, "App", "a.lnk", 0,
       longPrograms.c_str(), Refusal::DoesNotFit},
      {"key", REC_REGISTRY_KEY, "Software\\App", nullptr, 0x80000001u, kPrograms, Refusal::None},
      {"key of the 64-bit view", REC_REGISTRY_KEY_64, "Software\\App", nullptr, 0x80000002u,
       kPrograms, Refusal::None},
      {"key of another root", REC_REGISTRY_KEY, "Software\\App", nullptr, 0x80000004u, kPrograms,
       Refusal::RootNotAllowed},
      {"key with an empty subkey", REC_REGISTRY_KEY, "", nullptr, 0x80000001u, kPrograms,
       Refusal::EmptySubkey},
      {"key too long", REC_REGISTRY_KEY, deep + "x", nullptr, 0x80000001u, kPrograms,
       Refusal::DoesNotFit},
      {"the name", REC_APP_NAME, "", nullptr, 0, kPrograms, Refusal::None},
  };
  for (const Case& c : cases) {
    UninstallRecord r = {0, c.type, 0, c.text.c_str(), c.file, c.root};
    char built[kPathBuffer] = "";
    EXPECT_EQ(RefusalOf(r, c.programs, nullptr, built), c.expected) << c.label;
    if (c.expected == Refusal::None && c.type == REC_STARTMENU_ICON && c.text == "App")
      EXPECT_STREQ(built, (std::string(kPrograms) + "\\App\\App.lnk").c_str()) << c.label;
  }
}

}  // namespace
