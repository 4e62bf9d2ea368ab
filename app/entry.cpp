// The program's entry: chooses between the notice, launcher mode and removal mode from
// the command line alone. The exit code tells how the removal ended (0 for the notice).

#include <windows.h>

#include "app/command_line.h"
#include "app/dll_search.h"
#include "res/messages.h"
#include "app/relaunch.h"
#include "dlglib/system_lookup.h"
#include "removal/removal_mode.h"

// The runtime's own start-up code, which the program's entry hands over to.
extern "C" int WinMainCRTStartup();

// The program's entry point (the linker is told so): restricts the DLL search before the
// runtime's start-up code runs, since that code already loads DLLs by name (the stack
// protector's set-up asks the system for random numbers).
extern "C"
#if defined(__i386__)
__attribute__((force_align_arg_pointer))
#endif
int RzStartup() {
  RestrictDllSearch();
  return WinMainCRTStartup();
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*startupCommandLine*/,
                   int /*show*/) {
  // The start-up code's own view of the command line differs between toolchains; the
  // rules the modes depend on are applied here to the raw line instead.
  const char* commandLine = SkipProgramName(GetCommandLineA(), IsAnsiLeadByte);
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
