// The entry started as a user would start it by hand: the notice, and lines that must
// neither crash nor pick the wrong mode.

#include <gtest/gtest.h>

#include "app/messages.h"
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

}  // namespace
