#include "removal/removal_core.h"

#include <shlobj.h>

#include <cstdlib>
#include <cstring>

#include "dlglib/system_lookup.h"
#include "removal/item_actions.h"
#include "removal/format/record_limits.h"
#include "removal/format/record_refusal.h"
#include "removal/format/record_types.h"
#include "removal/shell_notices.h"
#include "res/messages.h"

namespace {

// The passes run in the order of the dialog's category labels (the record table's
// order): what a later pass removes may only be empty once an earlier one has run.
RecordPass PassAt(int pass) { return static_cast<RecordPass>(pass + 1); }

bool SameText(const char* a, const char* b, int n) {
  return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, n, b, n) == CSTR_EQUAL;
}

// A key under Software\Classes of the user or the machine, or under HKCR: file types
// and COM registrations, which the shell caches.
bool IsClassesKey(uint32_t root, const char* subkey) {
  if (root == kRootClassesRoot) return true;
  if (root != kRootCurrentUser && root != kRootLocalMachine) return false;
  static const char kClasses[] = "Software\\Classes";
  const int n = sizeof kClasses - 1;
  if (static_cast<int>(strnlen(subkey, n)) < n || !SameText(subkey, kClasses, n)) return false;
  return subkey[n] == '\0' || subkey[n] == '\\';
}

// A listed file that goes after the passes, with the listed directories that hold it:
// the information file, then the launcher's own file once the launcher has ended.
struct LastFile {
  char full[kPathBuffer] = {};
  const char* name = full;
  size_t nameLength = 0;
  bool listed = false;

  void Set(const char* path) {
    DWORD n = path ? GetFullPathNameA(path, sizeof full, full, nullptr) : 0;
    if (n == 0 || n >= sizeof full) full[0] = '\0';
    const char* slash = strrchr(full, '\\');
    name = slash ? slash + 1 : full;
    nameLength = strlen(name);
  }

  // Cheap test of the name first: most file records are not this file.
  bool Is(const char* path) const {
    if (full[0] == '\0') return false;
    size_t n = strlen(path);
    if (n < nameLength || !SameText(path + n - nameLength, name, static_cast<int>(nameLength)))
      return false;
    char other[kPathBuffer];
    DWORD m = GetFullPathNameA(path, sizeof other, other, nullptr);
    return m > 0 && m < sizeof other && lstrcmpiA(other, full) == 0;
  }

  bool HeldBy(const char* dir) const {
    if (!listed) return false;
    char other[kPathBuffer];
    DWORD n = GetFullPathNameA(dir, sizeof other, other, nullptr);
    if (n == 0 || n >= sizeof other) return false;
    while (EndsInSeparator(other, n, IsAnsiLeadByte)) other[--n] = '\0';
    return n < strlen(full) && full[n] == '\\' && SameText(other, full, static_cast<int>(n));
  }
};

enum Phase { kInPass = 0, kInfoLast = 1, kLauncherLast = 2 };

class Run {
 public:
  Run(const UninstallInfo& info, const char* infoPath, const char* launcherPath,
      RemovalObserver* observer)
      : info_(info), observer_(observer) {
    last_[0].Set(infoPath);
    last_[1].Set(launcherPath);
  }

  RunTotals Go() {
    for (int pass = 0; pass < static_cast<int>(kRecordPassCount); ++pass) {
      observer_->OnPassStarted(pass);
      uint32_t cursor = 0;
      UninstallRecord record;
      while (NextRecord(info_, &cursor, &record))
        if (PassOf(record.type) == PassAt(pass)) Act(record, kInPass);
      AfterPass(PassAt(pass));
      observer_->OnPassFinished(pass);
    }
    RemoveLast(kInfoLast);
    observer_->OnListDone();
    RemoveLast(kLauncherLast);
    return totals_;
  }

 private:
  void Report(const UninstallRecord& record, ActionResult result) {
    ++totals_.count[static_cast<int>(result.outcome)];
    ItemReport report = {record.type, record.text, record.file, record.root, result.outcome,
                         result.error};
    observer_->OnItem(report);
  }

  static ActionResult Refused() { return {ItemOutcome::Failed, 0}; }

  // The phase in which a file or directory record is acted on.
  Phase PhaseOf(const UninstallRecord& record) const {
    if (record.type == REC_FILE) {
      if (last_[1].Is(record.text)) return kLauncherLast;
      if (last_[0].Is(record.text)) return kInfoLast;
    } else if (record.type == REC_DIRECTORY) {
      if (last_[1].HeldBy(record.text)) return kLauncherLast;
      if (last_[0].HeldBy(record.text)) return kInfoLast;
    }
    return kInPass;
  }

  void Act(const UninstallRecord& record, Phase phase) {
    if (!record.text) return;  // a type whose strings this reader does not read
    switch (record.type) {
      case REC_FILE: {
        if (phase == kInPass) {
          Phase later = PhaseOf(record);
          if (later != kInPass) {
            last_[later == kInfoLast ? 0 : 1].listed = true;
            return;
          }
        }
        if (RefusalOf(record, {}, IsAnsiLeadByte) != Refusal::None) {
          Report(record, Refused());
          return;
        }
        Report(record, phase == kLauncherLast ? RemoveEndedLauncher(record.text)
                                              : RemoveFileItem(record.text, &schedule_));
        return;
      }
      case REC_DIRECTORY: {
        if (phase == kInPass && PhaseOf(record) != kInPass) return;
        if (RefusalOf(record, {}, IsAnsiLeadByte) != Refusal::None) {
          Report(record, Refused());
          return;
        }
        ActionResult result = RemoveDirectoryItem(record.text, &schedule_);
        if (result.outcome == ItemOutcome::Removed) Notify(SHCNE_RMDIR, record.text, lastDir_);
        Report(record, result);
        return;
      }
      case REC_STARTMENU_ICON:
      case REC_STARTMENU_FOLDER:
        ActOnStartMenu(record);
        return;
      case REC_REGISTRY_KEY:
      case REC_REGISTRY_KEY_64:
        ActOnKey(record);
        return;
    }
  }

  void ActOnStartMenu(const UninstallRecord& record) {
    bool icon = record.type == REC_STARTMENU_ICON;
    char path[kPathBuffer];
    Refusal refusal = RefusalOf(record, {ProgramsFolder(), nullptr}, IsAnsiLeadByte, path);
    // A name outside the Programs folder is left without a word: it names nothing the
    // installer put there. Without the Programs folder there is nothing safe to address.
    if (refusal == Refusal::OutsidePrograms) return;
    if (refusal != Refusal::None) {
      Report(record, Refused());
      return;
    }
    ActionResult result = icon ? RemoveStartMenuIconItem(path) : RemoveStartMenuFolderItem(path);
    if (result.outcome == ItemOutcome::Removed)
      Notify(icon && !result.directory ? SHCNE_DELETE : SHCNE_RMDIR, path, nullptr);
    startMenuChanged_ |= result.outcome == ItemOutcome::Removed;
    Report(record, result);
  }

  void ActOnKey(const UninstallRecord& record) {
    if (RefusalOf(record, {}, IsAnsiLeadByte) != Refusal::None) {
      Report(record, Refused());
      return;
    }
    REGSAM view = UsesRegistryView64(record.type) ? KEY_WOW64_64KEY : 0;
    ActionResult result = RemoveKeyItem(record.root, record.text, view);
    if (result.outcome == ItemOutcome::Removed && IsClassesKey(record.root, record.text))
      totals_.classesChanged = true;
    Report(record, result);
  }

  // The shell learns of each removal at once, so open windows and the Start menu show it.
  void Notify(LONG event, const char* path, char* remember) {
    notices_.Removed(event, path);
    if (remember) lstrcpynA(remember, path, kPathBuffer);
  }

  // Each pass that changed what Explorer shows flushes the notifications of its folder.
  void AfterPass(RecordPass pass) {
    if (pass == RecordPass::Directories && lastDir_[0]) {
      char* slash = strrchr(lastDir_, '\\');
      if (slash) *slash = '\0';
      SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSH, lastDir_, nullptr);
      lastDir_[0] = '\0';
    } else if (pass == RecordPass::StartMenuFolders && startMenuChanged_ && programsState_ > 0) {
      SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA | SHCNF_FLUSH, programs_, nullptr);
    } else if (pass == RecordPass::Registry && totals_.classesChanged) {
      SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSH, nullptr, nullptr);
    }
  }

  // The Programs folder cannot change during one removal: asked for once.
  const char* ProgramsFolder() {
    if (programsState_ == 0) programsState_ = GetProgramsFolder(programs_) ? 1 : -1;
    return programsState_ > 0 ? programs_ : nullptr;
  }

  // The launcher has been told the outcome and is ending: its file may stay in use for
  // a moment, so the delete is retried for a few seconds before it is scheduled.
  ActionResult RemoveEndedLauncher(const char* path) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (DeleteFileA(path)) return {ItemOutcome::Removed, 0};
      DWORD error = GetLastError();
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) break;
      Sleep(100);
    }
    return RemoveFileItem(path, &schedule_);
  }

  // The files of this phase, then the listed directories that hold them, in file order.
  void RemoveLast(Phase phase) {
    const LastFile& file = last_[phase == kInfoLast ? 0 : 1];
    if (!file.listed) return;
    static const int8_t kLastTypes[] = {REC_FILE, REC_DIRECTORY};
    for (int8_t type : kLastTypes) {
      uint32_t cursor = 0;
      UninstallRecord record;
      while (NextRecord(info_, &cursor, &record))
        if (record.type == type && record.text && PhaseOf(record) == phase) Act(record, phase);
    }
    if (lastDir_[0]) AfterPass(RecordPass::Directories);
  }

  const UninstallInfo& info_;
  RemovalObserver* observer_;
  RunTotals totals_;
  RestartSchedule schedule_;
  ShellNotices notices_;
  LastFile last_[2];  // the information file, the launcher's file
  bool startMenuChanged_ = false;
  int programsState_ = 0;  // 0 not asked yet, 1 known, -1 not to be had
  char programs_[kPathBuffer] = {};
  char lastDir_[kPathBuffer] = {};
};

}  // namespace

LoadResult LoadInfoFile(const char* path, uint8_t** block, uint32_t* size) {
  *block = nullptr;
  *size = 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return LoadResult::OpenFailed;
  DWORD high = 0;
  DWORD bytes = GetFileSize(file, &high);
  // A size that cannot be obtained, or one of 4 GiB or more, is more than the
  // allocator grants; a 64-bit build might grant it, so it is refused here the same way.
  bool noSize = (bytes == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0;
  // One byte at least, so an empty file is not taken for a failed allocation.
  uint8_t* data = noSize ? nullptr : static_cast<uint8_t*>(malloc(bytes ? bytes : 1));
  if (!data) {
    CloseHandle(file);
    return LoadResult::NoMemory;
  }
  DWORD read = 0;
  bool ok = ReadFile(file, data, bytes, &read, nullptr) && read == bytes;
  CloseHandle(file);
  if (!ok) {
    free(data);
    return LoadResult::ReadFailed;
  }
  *block = data;
  *size = bytes;
  return LoadResult::Loaded;
}

const char* LoadFailureText(LoadResult result) {
  switch (result) {
    case LoadResult::Loaded: return nullptr;
    case LoadResult::OpenFailed: return msg::kOpenFailed;
    case LoadResult::NoMemory: return msg::kNoMemory;
    case LoadResult::ReadFailed: return msg::kReadFailed;
  }
  return msg::kReadFailed;
}

RunTotals RunPasses(const UninstallInfo& info, const char* infoPath, RemovalObserver* observer,
                    const char* launcherPath) {
  Run run(info, infoPath, launcherPath, observer);
  return run.Go();
}
