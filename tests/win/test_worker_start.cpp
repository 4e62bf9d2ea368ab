// The "Remove Application" dialog when its worker thread cannot start: the failure is
// reported as every stopping failure is (a box only where boxes may be shown, a log
// line, exit code 1603), never taken for a removal that went well. The system's
// CreateThread is replaced in this test program's import table by one that fails, and the
// dialog runs in this process from the program's own template.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>

#include "removal/dialog/uninstall_dialog.h"
#include "removal/log/run_log.h"
#include "removal/shared/exit_codes.h"
#include "res/messages.h"
#include "res/resource.h"
#include "testkit.h"

using namespace testkit;

namespace {

using CreateThreadFn = decltype(&CreateThread);
CreateThreadFn realCreateThread = nullptr;

HANDLE WINAPI FailingCreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                  DWORD, LPDWORD) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

// Points this module's import of dll!function at replacement; the entry it held into
// *previous. False when the module imports no such function.
bool PatchImport(const char* dll, const char* function, void* replacement, void** previous) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name;
       ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD old;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old))
        return false;
      *previous = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
}

bool PatchCreateThread(CreateThreadFn replacement, CreateThreadFn* previous) {
  void* held = nullptr;
  bool patched =
      PatchImport("kernel32.dll", "CreateThread", reinterpret_cast<void*>(replacement), &held);
  *previous = reinterpret_cast<CreateThreadFn>(held);
  return patched;
}

INT_PTR WINAPI FailingDialogBox(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return -1;
}

// Presses OK on every message box of this process until stopped, keeping the last text.
struct BoxWatch {
  std::atomic<bool> stop{false};
  std::atomic<int> boxes{0};
  std::string lastText;
  HANDLE thread = nullptr;

  static DWORD WINAPI Loop(LPVOID self) {
    auto* w = static_cast<BoxWatch*>(self);
    while (!w->stop) {
      HWND box = FindTopWindow(msg::kCaption, "#32770", GetCurrentProcessId());
      if (box && GetDlgItem(box, kMessageBoxText)) {
        w->lastText = MessageBoxText(box);
        ++w->boxes;
        PressButton(box, IDOK);
        WaitForWindowGone(box, 5000);
      }
      Sleep(20);
    }
    return 0;
  }
};

}  // namespace

TEST(WorkerStart, AFailureToStartTheWorkerIsReportedAsAStoppedRun) {
  HMODULE program = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  struct Case {
    Quietness quietness;
    bool box;
  };
  for (const Case& c : {Case{Quietness::Interactive, true}, Case{Quietness::Silent, false}}) {
    SCOPED_TRACE(c.box ? "interactive" : "/SILENT");
    std::string logPath = FreshDirectory("worker-start") + "\\run.log";
    RunLog log;
    ASSERT_EQ(log.Open(logPath.c_str()), RunLog::Opened);
    RunSettings settings;
    settings.quietness = c.quietness;
    settings.log = &log;

    BoxWatch watch;
    watch.thread = CreateThread(nullptr, 0, BoxWatch::Loop, &watch, 0, nullptr);
    ASSERT_NE(watch.thread, nullptr);
    ASSERT_TRUE(PatchCreateThread(FailingCreateThread, &realCreateThread));
    int exitCode;
    {
      UninstallDialog dialog(program, "C:\\t\\worker-start\\never-read.dat");
      dialog.settings = &settings;
      dialog.RunModal(IDD_REMOVE, nullptr, program);
      EXPECT_EQ(dialog.workerThread.Get(), nullptr);
      exitCode = dialog.exitCode;
    }
    CreateThreadFn failing;
    ASSERT_TRUE(PatchCreateThread(realCreateThread, &failing));
    watch.stop = true;
    WaitForSingleObject(watch.thread, kWait);
    CloseHandle(watch.thread);
    log.Close();

    EXPECT_EQ(exitCode, kExitFatal);
    EXPECT_EQ(watch.boxes, c.box ? 1 : 0);
    if (c.box) {
      EXPECT_EQ(watch.lastText, msg::kWorkerFailed);
    }
    EXPECT_NE(ReadText(logPath).find(std::string("Stopped: ") + msg::kWorkerFailed),
              std::string::npos)
        << ReadText(logPath);
  }
  FreeLibrary(program);
}

// A dialog that cannot be made never starts its worker: the run is reported as stopped,
// never as a removal that went well.
TEST(WorkerStart, ADialogThatCannotBeMadeIsAStoppedRunNotASuccess) {
  HMODULE program = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  std::string logPath = FreshDirectory("dialog-box") + "\\run.log";
  RunLog log;
  ASSERT_EQ(log.Open(logPath.c_str()), RunLog::Opened);
  RunSettings settings;
  settings.quietness = Quietness::Silent;
  settings.log = &log;
  void* real = nullptr;
  ASSERT_TRUE(PatchImport("user32.dll", "DialogBoxParamA",
                          reinterpret_cast<void*>(FailingDialogBox), &real));
  int code = RemoveWithDialog(program, "C:\\t\\dialog-box\\never-read.dat", settings);
  void* failing = nullptr;
  ASSERT_TRUE(PatchImport("user32.dll", "DialogBoxParamA", real, &failing));
  log.Close();
  EXPECT_EQ(code, kExitFatal);
  EXPECT_NE(ReadText(logPath).find(std::string("Stopped: ") + msg::kWorkerFailed),
            std::string::npos)
      << ReadText(logPath);
  FreeLibrary(program);
}
