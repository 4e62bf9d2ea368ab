/*
 * Starts removal mode. It waits until the process that started this one has ended, then builds the
 * removal dialog in memory from malloc and runs it modally until it closes.
 */
#include "removal/removal_mode.h"

#include <tlhelp32.h>

#include <cstdlib>
#include <new>

#include "res/messages.h"
#include "removal/uninstall_dialog.h"
#include "res/resource.h"

// The assertion checks the size of the 8-bit entry only when pointers are 4 bytes, so it has no
// effect on a 64-bit build.
static_assert(sizeof(void*) != 4 || sizeof(PROCESSENTRY32) == 296,
              "the 8-bit process entry of the 32-bit program");

void WaitForParentProcess() {
  DWORD self = GetCurrentProcessId();
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  // The snapshot is searched for this process's own entry, the only place its parent's id can be
  // found here. If the parent cannot be opened, the function returns without waiting.
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID != self) continue;
    HANDLE parent = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                                entry.th32ParentProcessID);
    if (parent) {
      WaitForSingleObject(parent, INFINITE);
      CloseHandle(parent);
    }
    break;
  }
  CloseHandle(snapshot);
}

void RunRemovalMode(HINSTANCE instance, const char* path) {
  WaitForParentProcess();
  void* memory = malloc(sizeof(UninstallDialog));
  // When the memory cannot be had, the user sees an error box and no dialog runs.
  if (!memory) {
    MessageBoxA(nullptr, msg::kNoMemory, msg::kCaption, MB_ICONERROR);
    return;
  }
  UninstallDialog* dialog = new (memory) UninstallDialog(instance, path);
  dialog->RunModal(IDD_REMOVE, nullptr, instance);
  delete dialog;  // runs the destructors and gives the memory back with free()
}
