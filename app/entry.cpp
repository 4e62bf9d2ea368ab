// The program's entry: chooses between the notice, launcher mode and removal mode from
// the command line alone. The exit code tells how the removal ended (0 for the notice).

#include <windows.h>

#include <cstdlib>
#include <ctime>

#include "app/command_line.h"
#include "app/dll_search.h"
#include "res/messages.h"
#include "app/relaunch.h"
#include "removal/removal_mode.h"

namespace {

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*startupCommandLine*/,
                   int /*show*/) {
  RestrictDllSearch();
  srand(static_cast<unsigned>(time(nullptr)));
  // The start-up code's own view of the command line differs between toolchains; the
  // rules the modes depend on are applied here to the raw line instead.
  const char* commandLine = SkipProgramName(GetCommandLineA(), IsLeadByte);
  ModeChoice choice = ChooseMode(commandLine);
  switch (choice.mode) {
    case StartMode::Removal:
      return RunRemovalMode(instance, choice.text);
    case StartMode::Notice:
      MessageBoxA(nullptr, msg::kNotice, msg::kCaption, MB_ICONERROR);
      return 0;
    case StartMode::Launcher:
      return Relaunch(choice.text);
  }
  return 0;
}
