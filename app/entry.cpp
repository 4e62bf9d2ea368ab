// The program's entry: chooses between the notice, launcher mode and removal mode from
// the command line alone, which every mode reads in UTF-8. The exit code tells how the
// removal ended (0 for the notice).

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "app/command_line.h"
#include "app/dll_search.h"
#include "app/launcher.h"
#include "app/startup.h"
#include "base/wide_text.h"
#include "removal/mode/removal_mode.h"
#include "removal/shared/exit_codes.h"
#include "res/messages.h"

// The linker's list of static constructors: -1, their addresses, then null.
using Constructor = void (*)();
extern "C" Constructor __CTOR_LIST__[];
// The image's own header, whose address is the module's instance handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

// The program's entry point (the linker is told so). A corrupted heap ends the process
// from the first allocation on, the DLL search is restricted before anything can load a
// DLL by name, and the guard is set before any function that checks it runs; this
// function checks none.
extern "C"
#if defined(__i386__)
    __attribute__((force_align_arg_pointer))
#endif
    __attribute__((no_stack_protector, noreturn)) void
    RzStartup() {
  // Every system the program runs on (Windows 7 and later) knows the request: a refusal
  // means the process cannot be trusted with the heap's damage, and it ends.
  if (!HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0))
    ExitProcess(kExitFatal);
  RestrictDllSearch();
  SetStackGuard();
  // Constructors run last to first, as the linker lists them.
  size_t count = 0;
  while (__CTOR_LIST__[count + 1]) ++count;
  for (size_t i = count; i > 0; --i) __CTOR_LIST__[i]();
  // The command line in UTF-8, so a path in any language reaches the calls whole, where
  // the ANSI form would have turned what the code page lacks into "?". UTF-8 holds no lead
  // byte whose trail byte could look like a quote or a blank.
  const wchar_t* wide = GetCommandLineW();
  size_t room = 3 * wcslen(wide) + 1;
  char* line = static_cast<char*>(malloc(room));
  if (!line || !ToUtf8(wide, -1, line, room)) ExitProcess(kExitFatal);
  char* commandLine = const_cast<char*>(SkipProgramName(line, nullptr));
  ExitProcess(static_cast<UINT>(
      WinMain(reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr, commandLine, SW_SHOWDEFAULT)));
}

// The name the system's headers give the program's main function, but called by RzStartup
// alone: commandLine is the command line without the program's name in UTF-8, never in
// the ANSI code page; previous is null and show is not used. The exit code of the mode
// chosen.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR commandLine, int /*show*/) {
  ModeChoice choice = ChooseMode(commandLine);
  switch (choice.mode) {
    case StartMode::Removal: return RemoveInRemovalMode(instance, choice.text);
    case StartMode::Notice:
      MessageBoxA(nullptr, msg::kNotice, msg::kCaption, MB_ICONERROR);
      return 0;
    case StartMode::Launcher: return LauncherMode(choice.text);
  }
  return 0;
}
