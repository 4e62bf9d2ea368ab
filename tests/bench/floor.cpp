// The floor of the whole-uninstall benchmark: removes an installation of bench_layout.h
// with the system calls alone, no dialog and no file parsing, so that the program's time
// can be set against what the system must do anyway. Usage:
//   bench_floor.exe MODE ROOT SHAPE DONE-EVENT EXIT-EVENT
// SHAPE is a count of files or FILES:DIRECTORIES:ENTRIES:KEYS (bench::ShapeFromText).
// MODE "exact" makes exactly the calls the removal run makes for each item, in its pass
// order: DeleteFileA per file; RemoveDirectoryA per directory, its folder noted for the
// shell's change notice, and the notices of the pass (told the way the program tells
// them); one Programs folder look-up (the profile's, checked against the shell's) for
// the run, then DeleteFileA for an icon or RemoveDirectoryA for a folder, each noted the
// same way, and the notices of the two passes; RegDeleteKeyA per key. MODE "checked" removes
// each item through a handle checked to reach what was listed, with the program's requests
// for that and nothing else (checked_floor.h). MODE "bare" makes one DeleteFileA,
// RemoveDirectoryA or RegDeleteKeyA per item; MODE "threads-N" the same, with the
// files deleted on N threads. MODE "windowed" makes the exact calls on a
// second thread while the first shows a window and runs a message loop. Sets DONE-EVENT after the
// last call, then stays until EXIT-EVENT is set, so the harness can read its memory figures.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_layout.h"
#include "checked_floor.h"
#include "removal/passes/programs_folder.h"
#include "removal/passes/shell_notices.h"

namespace {

// The same look-up the removal run makes once per run.
std::string ProgramsFolder() {
  wchar_t wide[MAX_PATH];
  char path[MAX_PATH] = "";
  if (FindProgramsFolder(wide) == ProgramsPlace::Profile)
    WideCharToMultiByte(CP_ACP, 0, wide, -1, path, MAX_PATH, nullptr, nullptr);
  return path;
}

// The machine's keys are in the view of the program measured beside the floor (the rig
// names it in RZ_PROGRAM_KIND), where the harness laid them out.
REGSAM MachineView() {
  const char* kind = getenv("RZ_PROGRAM_KIND");
  return kind && strcmp(kind, "pe32") == 0 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

void DeleteKey(const bench::RegistryKey& key) {
  if (key.machine)
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key.subkey.c_str(), MachineView(), 0);
  else
    RegDeleteKeyA(HKEY_CURRENT_USER, key.subkey.c_str());
}

void RemoveExact(const bench::Layout& layout) {
  ShellNotices notices;
  auto Note = [&](const std::string& path, bool directory) {
    wchar_t wide[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) > 0)
      notices.Removed(wide, directory);
  };
  for (const std::string& file : layout.files) DeleteFileA(file.c_str());
  for (const std::string& dir : layout.directories)
    if (RemoveDirectoryA(dir.c_str())) Note(dir, true);
  notices.Tell();
  std::string programs = ProgramsFolder();
  for (const bench::StartMenuEntry& entry : layout.entries) {
    if (entry.file.empty()) continue;
    std::string path = programs + "\\" + entry.folder + "\\" + entry.file;
    if (DeleteFileA(path.c_str())) Note(path, false);
  }
  for (const bench::StartMenuEntry& entry : layout.entries) {
    if (!entry.file.empty()) continue;
    std::string path = programs + "\\" + entry.folder;
    if (RemoveDirectoryA(path.c_str())) Note(path, true);
  }
  notices.Tell();
  for (const bench::RegistryKey& key : layout.keys) DeleteKey(key);
}

// The file deletes shared among threads: each takes the next block of the list in turn,
// as a removal that kept its report in file order would hand them out.
struct FileShare {
  const std::vector<std::string>* files;
  volatile LONG next;
};
constexpr LONG kBlock = 64;

DWORD WINAPI DeleteBlocks(LPVOID parameter) {
  FileShare* share = static_cast<FileShare*>(parameter);
  const LONG count = static_cast<LONG>(share->files->size());
  for (LONG first; (first = InterlockedExchangeAdd(&share->next, kBlock)) < count;)
    for (LONG i = first; i < first + kBlock && i < count; ++i)
      DeleteFileA((*share->files)[i].c_str());
  return 0;
}

void DeleteFilesOnThreads(const std::vector<std::string>& files, int threads) {
  FileShare share{&files, 0};
  std::vector<HANDLE> workers;
  for (int t = 1; t < threads; ++t)
    if (HANDLE h = CreateThread(nullptr, 0, DeleteBlocks, &share, 0, nullptr)) workers.push_back(h);
  DeleteBlocks(&share);  // this thread is one of them
  if (!workers.empty())
    WaitForMultipleObjects(static_cast<DWORD>(workers.size()), workers.data(), TRUE, INFINITE);
  for (HANDLE h : workers) CloseHandle(h);
}

// With one thread the files go in list order on this thread.
void RemoveBare(const bench::Layout& layout, int threads) {
  std::string programs = ProgramsFolder();
  DeleteFilesOnThreads(layout.files, threads);
  for (const std::string& dir : layout.directories) RemoveDirectoryA(dir.c_str());
  for (const bench::StartMenuEntry& entry : layout.entries) {
    if (!entry.file.empty())
      DeleteFileA((programs + "\\" + entry.folder + "\\" + entry.file).c_str());
  }
  for (const bench::StartMenuEntry& entry : layout.entries) {
    if (entry.file.empty()) RemoveDirectoryA((programs + "\\" + entry.folder).c_str());
  }
  for (const bench::RegistryKey& key : layout.keys) DeleteKey(key);
}

struct Worker {
  const bench::Layout* layout;
  HANDLE done;
  DWORD mainThread;
};

DWORD WINAPI RemoveOnWorker(LPVOID parameter) {
  Worker* w = static_cast<Worker*>(parameter);
  RemoveExact(*w->layout);
  SetEvent(w->done);
  PostThreadMessageA(w->mainThread, WM_QUIT, 0, 0);
  return 0;
}

// The exact calls on a second thread while this one shows a window and runs its message
// loop, as the program's dialog does: what that arrangement costs under the system.
void RemoveWindowed(const bench::Layout& layout, HANDLE done) {
  HWND window = CreateWindowExA(0, "STATIC", "Rz Bench Floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                0, 320, 200, nullptr, nullptr, nullptr, nullptr);
  Worker worker{&layout, done, GetCurrentThreadId()};
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the worker posts
  HANDLE thread = CreateThread(nullptr, 0, RemoveOnWorker, &worker, 0, nullptr);
  while (thread && GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  DestroyWindow(window);
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
  if (__argc != 6) return 2;
  std::string mode = __argv[1];
  bench::Layout layout = bench::MakeLayout(__argv[2], bench::ShapeFromText(__argv[3]));
  HANDLE done = OpenEventA(EVENT_MODIFY_STATE, FALSE, __argv[4]);
  HANDLE exitEvent = OpenEventA(SYNCHRONIZE, FALSE, __argv[5]);
  // "threads-N": the bare calls, with the files deleted on N threads.
  int threads = mode.compare(0, 8, "threads-") == 0 ? atoi(mode.c_str() + 8) : 0;
  if (!done || !exitEvent ||
      (mode != "exact" && mode != "checked" && mode != "bare" && mode != "windowed" &&
       (threads < 1 || threads > 64)))
    return 2;
  if (mode == "windowed") {
    RemoveWindowed(layout, done);
  } else {
    if (mode == "exact")
      RemoveExact(layout);
    else if (mode == "checked")
      RemoveChecked(layout, ProgramsFolder(), MachineView());
    else
      RemoveBare(layout, threads > 0 ? threads : 1);
    SetEvent(done);
  }
  WaitForSingleObject(exitEvent, 60000);
  return 0;
}
