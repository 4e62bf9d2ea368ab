// The entry started as a user would start it by hand: the notice, and lines that must
// neither crash nor pick the wrong mode.

#include <gtest/gtest.h>

#include <string>

#include "res/messages.h"
#include "testkit.h"

using namespace testkit;

namespace {

TEST(Entry, NoArgumentShowsTheNoticeAndExitsZero) {
  // Blanks and control characters after the name count as no argument.
  for (const char* line : {"reruzove.exe", "reruzove.exe  \t \x01\x1f"}) {
    Child child;
    ASSERT_TRUE(child.Start(ProgramPath(), line));
    HWND box = WaitForMessageBox(child.pid());
    ASSERT_NE(box, nullptr) << line;
    EXPECT_EQ(MessageBoxText(box), msg::kNotice);
    EXPECT_EQ(WindowText(box), "Uninstall");
    EXPECT_EQ(OwnerOf(box), nullptr);
    EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
    EXPECT_EQ(GetDlgItem(box, IDNO), nullptr);
    PressButton(box, IDOK);
    EXPECT_EQ(child.Wait(), 0u);
  }
}

// Answers the first "Uninstall" box of the process with the button and expects the code.
void AnswerAndExit(Child* child, const std::string& expectedText, int button, DWORD code) {
  HWND box = WaitForMessageBox(child->pid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), expectedText);
  PressButton(box, button);
  EXPECT_EQ(child->Wait(), code);
}

TEST(Entry, LongAndOddLinesPickTheirModeWithoutCrashing) {
  std::string longText(32000, 'x');
  Child launcher;
  ASSERT_TRUE(launcher.Start(ProgramPath(), "reruzove.exe " + longText));
  AnswerAndExit(&launcher, msg::kConfirm, IDNO, 1602);

  // A lower-case t is not removal mode: launcher mode, which knows no switch /t and
  // refuses it before asking anything.
  Child lower;
  ASSERT_TRUE(lower.Start(ProgramPath(), "reruzove.exe /t C:\\nothing.dat"));
  AnswerAndExit(&lower, "The switch /t is not known to this uninstaller.  Nothing was removed.",
                IDOK, 87);

  // Control characters between name and switch are skipped; a 32000-character path
  // cannot be opened, which removal mode reports over its dialog.
  Child removal;
  ASSERT_TRUE(removal.StartOrphan(ProgramPath() + " \x01\x02\x1f /T " + longText));
  HWND dialog = WaitForWindow("Remove Application", "#32770", removal.pid());
  ASSERT_NE(dialog, nullptr);
  AnswerAndExit(&removal, msg::kOpenFailed, IDOK, 1603);
}

}  // namespace
