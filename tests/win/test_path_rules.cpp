// Listed paths read as the system parses them, through the quiet line a deployment tool
// runs: "/" separates parts as "\" does, so a Start-menu name of "/" parts that climbs
// out of the Programs folder, or a directory whose last part the system trims, is
// refused; and a path already in its "\\?\" form is removed as it is named.

#include <gtest/gtest.h>

#include <string>

#include "removal/format/uninstall_info.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

bool LogHasEnded(const std::string& path) {
  std::string text = ReadText(path);
  size_t end = text.find("Removal ended; exit code ");
  return end != std::string::npos && text.find("\r\n", end) != std::string::npos;
}

TEST(PathRules, SlashPartsAreSeparatorsAndLongFormsAreTakenAsTheyAre) {
  const std::string dir = FreshDirectory("rules");
  const std::string exe = dir + "\\reruzove.exe", info = dir + "\\uninst.dat";
  ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), exe.c_str(), FALSE));
  ASSERT_TRUE(WriteText(dir + "\\long.txt", "x"));
  ASSERT_TRUE(MakeDirectories(dir + "\\x"));
  // Empty entries next to the Programs folder, which only a name climbing out of it
  // reaches: the folder record's "a/../../X" is "Start Menu\X" to the system.
  const std::string programs = ProgramsFolder();
  const std::string startMenu = programs.substr(0, programs.rfind('\\'));
  ASSERT_TRUE(MakeDirectories(startMenu + "\\RzRulesOut"));
  ASSERT_TRUE(MakeDirectories(startMenu + "\\RzRulesIcon"));
  ASSERT_TRUE(MakeDirectories(programs + "\\RzRules"));
  const Bytes records = Cat(
      {Record(REC_APP_NAME, Z("rules")), Record(REC_FILE, Z(exe)), Record(REC_FILE, Z(info)),
       Record(REC_FILE, Z("\\\\?\\" + dir + "\\long.txt")), Record(REC_DIRECTORY, Z(dir + "\\x./")),
       Record(REC_STARTMENU_ICON, Z("") + Z("../RzRulesIcon")),
       Record(REC_STARTMENU_FOLDER, Z("RzRules/../../RzRulesOut")),
       Record(REC_STARTMENU_FOLDER, Z("RzRules/")), Record(REC_DIRECTORY, Z(dir))});
  ASSERT_TRUE(WriteBytes(info, records));
  const std::string log = dir + "-run.log";
  Child launcher;
  ASSERT_TRUE(launcher.Start(exe, "\"" + exe + "\" /VERYSILENT /LOG=\"" + log + "\" " + info));
  EXPECT_EQ(launcher.Wait(60000), 1u);  // the directory record is refused
  ASSERT_TRUE(WaitUntil([&] { return LogHasEnded(log); }, 10000));
  const std::string text = ReadText(log);
  EXPECT_FALSE(FileExists(dir + "\\long.txt"));
  EXPECT_NE(text.find("Removed: file \\\\?\\" + dir + "\\long.txt\r\n"), std::string::npos) << text;
  EXPECT_TRUE(DirectoryExists(dir + "\\x"));
  EXPECT_NE(text.find("Failed: directory " + dir + "\\x./ (refused: "), std::string::npos) << text;
  EXPECT_TRUE(DirectoryExists(startMenu + "\\RzRulesOut"));
  EXPECT_TRUE(DirectoryExists(startMenu + "\\RzRulesIcon"));
  EXPECT_FALSE(DirectoryExists(programs + "\\RzRules"));  // "RzRules/" is the folder itself
  EXPECT_TRUE(DirectoryExists(programs));
}

}  // namespace
