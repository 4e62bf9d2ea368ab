#include "removal/removal_run.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>

#include "app/messages.h"
#include "dlglib/bounded_format.h"
#include "removal/failure_log.h"
#include "removal/record_limits.h"
#include "removal/removal_texts.h"
#include "removal/uninstall_dialog.h"
#include "removal/uninstall_info.h"
#include "res/resource.h"

namespace {

struct Pass {
  int8_t type;
  int marker;
};

// The order of the dialog's category labels, top to bottom: what a later pass removes
// may only be empty once an earlier one has run.
constexpr Pass kPasses[] = {
    {REC_FILE, IDC_MARK_FILES},
    {REC_DIRECTORY, IDC_MARK_DIRS},
    {REC_STARTMENU_ICON, IDC_MARK_ICONS},
    {REC_STARTMENU_FOLDER, IDC_MARK_FOLDERS},
    {REC_REGISTRY_KEY, IDC_MARK_REGISTRY},
};

void AppendLog(UninstallDialog* dialog, const char* first, ...) {
  va_list rest;
  va_start(rest, first);
  AppendLogV(&dialog->failureLog, first, rest);
  va_end(rest);
}

// A failure that stops the run before anything is removed: the message over the
// dialog, then the dialog ends. Ending the dialog is the run's last use of it.
void StopWithMessage(UninstallDialog* dialog, const char* text) {
  SetCursor(dialog->arrowCursor);
  MessageBoxA(dialog->window, text, msg::kCaption, MB_ICONERROR);
  EndDialog(dialog->window, IDOK);
}

// The predefined root the file names, as this build's handle constant.
HKEY RootKey(uint32_t root) {
  switch (root) {
    case kRootClassesRoot: return HKEY_CLASSES_ROOT;
    case kRootCurrentUser: return HKEY_CURRENT_USER;
    case kRootLocalMachine: return HKEY_LOCAL_MACHINE;
    case kRootUsers: return HKEY_USERS;
    case kRootCurrentConfig: return HKEY_CURRENT_CONFIG;
  }
  return nullptr;
}

void RemoveListedFile(UninstallDialog* dialog, const char* path) {
  if (!FileFits(path) || !DeleteFileA(path)) AppendLog(dialog, "Error deleting file: ", path, "\r\n", nullptr);
}

void RemoveListedDirectory(UninstallDialog* dialog, const char* path) {
  if (!DirectoryFits(path)) {
    AppendLog(dialog, "Error removing directory: ", path, "\r\n", nullptr);
    return;
  }
  if (!IsDirectoryEmpty(path)) {
    AppendLog(dialog, "Directory ", path, " is not empty, so uninstall did not delete it.\r\n", nullptr);
    return;
  }
  // The shell would expand a wildcard into every match: such a path is never deleted.
  if (HasWildcard(path)) {
    AppendLog(dialog, "Error removing directory: ", path, "\r\n", nullptr);
    return;
  }
  char source[kPathBuffer + 4] = {};  // the path and two terminating NULs
  memcpy(source, path, strlen(path));
  SHFILEOPSTRUCTA op = {};
  op.hwnd = nullptr;
  op.wFunc = FO_DELETE;
  op.pFrom = source;
  op.pTo = nullptr;
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  op.fAnyOperationsAborted = FALSE;
  if (SHFileOperationA(&op) != 0) AppendLog(dialog, "Error removing directory: ", path, "\r\n", nullptr);
}

void RemoveListedKey(UninstallDialog* dialog, uint32_t root, const char* subkey) {
  // An empty subkey would address the root key itself.
  HKEY key = RootKey(root);
  if (!key || subkey[0] == '\0' || !SubkeyFits(subkey) || RegDeleteKeyA(key, subkey) != ERROR_SUCCESS)
    AppendLog(dialog, "Error deleting registry key: ", subkey, "\r\n", nullptr);
}

void Act(UninstallDialog* dialog, const UninstallRecord& record) {
  switch (record.type) {
    case REC_FILE: RemoveListedFile(dialog, record.text); break;
    case REC_DIRECTORY: RemoveListedDirectory(dialog, record.text); break;
    case REC_STARTMENU_ICON: RemoveStartMenuIcon(record.text, record.file); break;
    case REC_STARTMENU_FOLDER: RemoveStartMenuFolder(record.text); break;
    case REC_REGISTRY_KEY: RemoveListedKey(dialog, record.root, record.text); break;
  }
}

void SetMarker(HWND window, int marker, HANDLE image) {
  SendMessageA(GetDlgItem(window, marker), STM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(image));
}

// Reads the whole file into a block that lives until the process ends (the records'
// strings point into it). Shows the failure and ends the dialog when it cannot.
bool Load(UninstallDialog* dialog, uint8_t** block, uint32_t* size) {
  HANDLE file = CreateFileA(dialog->infoPath.Text(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    StopWithMessage(dialog, msg::kOpenFailed);
    return false;
  }
  DWORD bytes = GetFileSize(file, nullptr);
  // A size that cannot be obtained is more than the allocator grants; on a 64-bit
  // build it might grant it, so it is refused here the same way.
  bool noSize = bytes == INVALID_FILE_SIZE && GetLastError() != NO_ERROR;
  // One byte at least, so an empty file is not taken for a failed allocation.
  *block = noSize ? nullptr : static_cast<uint8_t*>(malloc(bytes ? bytes : 1));
  if (!*block) {
    CloseHandle(file);
    StopWithMessage(dialog, msg::kNoMemory);
    return false;
  }
  DWORD read = 0;
  if (!ReadFile(file, *block, bytes, &read, nullptr) || read < bytes) {
    CloseHandle(file);
    StopWithMessage(dialog, msg::kReadFailed);
    return false;
  }
  CloseHandle(file);
  *size = bytes;
  return true;
}

}  // namespace

void RunRemoval(UninstallDialog* dialog) {
  uint8_t* block = nullptr;
  uint32_t size = 0;
  if (!Load(dialog, &block, &size)) return;
  HWND window = dialog->window;
  UninstallInfo info = ReadUninstallInfo(block, size);
  if (info.damage != Damage::None) {
    char line[128];
    FormatBounded(line, sizeof line,
             "Uninstall information is damaged at byte %u; the items listed after it were "
             "not removed.\r\n",
             info.damageOffset);
    AppendLog(dialog, line, nullptr);
  }

  char text[kTextBuffer];
  ComposeHeadline(info.appName, text);
  SetDlgItemTextA(window, IDC_HEADLINE, text);
  ComposeDoneText(info.appName, false, text);
  SetDlgItemTextA(window, IDC_DONE_TEXT, text);

  HANDLE arrow = LoadImageA(dialog->instance, MAKEINTRESOURCEA(IDB_CURRENT), IMAGE_BITMAP, 0, 0,
                            LR_LOADMAP3DCOLORS);
  HANDLE check = LoadImageA(dialog->instance, MAKEINTRESOURCEA(IDB_DONE), IMAGE_BITMAP, 0, 0,
                            LR_LOADMAP3DCOLORS);

  for (const Pass& pass : kPasses) {
    ShowWindow(GetDlgItem(window, pass.marker), SW_SHOW);
    SetMarker(window, pass.marker, arrow);
    uint32_t cursor = 0;
    UninstallRecord record;
    while (NextRecord(info, &cursor, &record))
      if (record.type == pass.type) Act(dialog, record);
    SetMarker(window, pass.marker, check);
  }

  // Success is claimed only when every item went.
  if (dialog->failureLog.length > 0) {
    ComposeDoneText(info.appName, true, text);
    SetDlgItemTextA(window, IDC_DONE_TEXT, text);
  }
  ShowWindow(GetDlgItem(window, IDC_DONE_TEXT), SW_SHOW);
  if (dialog->failureLog.length > 0) {
    TextBuffer summary;
    ComposeFailureSummary(dialog->failureLog, &summary);
    SetCursor(dialog->arrowCursor);
    MessageBoxA(window, summary.Text(), msg::kCaption, MB_ICONWARNING);
    summary.Release();
  }
  EnableWindow(GetDlgItem(window, IDOK), TRUE);
  SetCursor(dialog->arrowCursor);
}

bool IsDirectoryEmpty(const char* path) {
  char pattern[kPathBuffer];
  size_t n = strlen(path);
  const char* separator = (n == 0 || path[n - 1] == '\\') ? "" : "\\";
  if (!FormatBounded(pattern, sizeof pattern, "%s%s*", path, separator))
    return false;  // the run checks the length first; never search a cut pattern
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern, &entry);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    if (strcmp(entry.cFileName, ".") != 0 && strcmp(entry.cFileName, "..") != 0) {
      empty = false;
      break;
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return empty;
}

bool GetProgramsFolder(char* out) {
  out[0] = '\0';
  IMalloc* shellMalloc = nullptr;
  if (FAILED(SHGetMalloc(&shellMalloc)) || !shellMalloc) return false;
  LPITEMIDLIST list = nullptr;
  bool ok = SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &list)) && list &&
            SHGetPathFromIDListA(list, out) && out[0] != '\0';
  if (list) shellMalloc->Free(list);
  shellMalloc->Release();
  return ok;
}

// Without the Programs folder there is nothing safe to address: the entry is left. A
// name that adds nothing would address the Programs folder itself, and is left too.
void RemoveStartMenuFolder(const char* folder) {
  char programs[kPathBuffer], path[kPathBuffer];
  if (NamesNothing(folder) || !GetProgramsFolder(programs)) return;
  if (!BuildStartMenuPath(programs, folder, nullptr, path)) return;
  RemoveDirectoryA(path);
}

// DeleteFileA removes a shortcut; RemoveDirectoryA on the same path removes an entry
// that names an empty directory.
void RemoveStartMenuIcon(const char* folder, const char* file) {
  char programs[kPathBuffer], path[kPathBuffer];
  if ((NamesNothing(folder) && NamesNothing(file)) || !GetProgramsFolder(programs)) return;
  if (!BuildStartMenuPath(programs, folder, file, path)) return;
  DeleteFileA(path);
  RemoveDirectoryA(path);
}
