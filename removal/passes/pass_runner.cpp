#include "removal/passes/pass_runner.h"

#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "base/checked_path.h"
#include "base/system_lookup.h"
#include "base/wide_text.h"
#include "removal/format/record_limits.h"
#include "removal/format/record_refusal.h"
#include "removal/format/record_types.h"
#include "removal/items/item_actions.h"
#include "removal/items/key_removal.h"
#include "removal/passes/machine_names.h"
#include "removal/passes/programs_folder.h"
#include "removal/passes/shell_notices.h"

namespace {

// The passes run in the order of the dialog's category labels (the record table's
// order): what a later pass removes may only be empty once an earlier one has run.
RecordPass PassAt(int pass) { return static_cast<RecordPass>(pass + 1); }

// The listed text as the system's wide text, into out (room characters): an ANSI record's
// with the ANSI code page, a UTF-8 record's (checked whole by the reader) as it is. False
// when it does not convert or does not fit.
bool Widen(int8_t type, const char* text, wchar_t* out, size_t room) {
  return ToWide(EncodingOf(type) == TextEncoding::Utf8 ? CP_UTF8 : CP_ACP, text, out, room);
}

bool SameText(const wchar_t* a, const wchar_t* b, int n) {
  return CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a, n, b, n) == CSTR_EQUAL;
}

// A key under Software\Classes of the user or the machine, or under HKCR: file types
// and COM registrations, which the shell caches.
bool IsClassesKey(uint32_t root, const wchar_t* subkey) {
  if (root == kRootClassesRoot) return true;
  if (root != kRootCurrentUser && root != kRootLocalMachine) return false;
  static const wchar_t kClasses[] = L"Software\\Classes";
  const int n = sizeof kClasses / sizeof kClasses[0] - 1;
  // A subkey shorter than the prefix is not compared past its end.
  for (int i = 0; i < n; ++i)
    if (subkey[i] == L'\0') return false;
  if (!SameText(subkey, kClasses, n)) return false;
  return subkey[n] == L'\0' || subkey[n] == L'\\';
}

// A listed file that goes after the passes, with the listed directories that hold it:
// the information file, then the launcher's own file once the launcher has ended.
struct LastFile {
  wchar_t full[2 * kPathBuffer] = {};
  const wchar_t* name = full;
  size_t nameLength = 0;
  bool listed = false;

  // path: UTF-8, as the command line and the system give these two files' names.
  void Set(const char* path) {
    wchar_t wide[kPathBuffer];
    const DWORD room = sizeof full / sizeof full[0];
    DWORD n = path && ToWide(CP_UTF8, path, wide, kPathBuffer)
                  ? GetFullPathNameW(wide, room, full, nullptr)
                  : 0;
    if (n == 0 || n >= room) full[0] = L'\0';
    MakePlainForm(full);
    const wchar_t* slash = wcsrchr(full, L'\\');
    name = slash ? slash + 1 : full;
    nameLength = wcslen(name);
  }

  // Cheap test of the name first: most file records are not this file.
  // other: room for kWidePath characters, for the full form of path.
  bool Is(const wchar_t* path, wchar_t* other) const {
    if (full[0] == L'\0') return false;
    size_t n = wcslen(path);
    if (n < nameLength || !SameText(path + n - nameLength, name, static_cast<int>(nameLength)))
      return false;
    // The literal form ("\\?\") names the same file; the full form leaves it in place.
    DWORD m = GetFullPathNameW(path, kWidePath, other, nullptr);
    if (m == 0 || m >= kWidePath) return false;
    MakePlainForm(other);
    return lstrcmpiW(other, full) == 0;
  }

  bool HeldBy(const wchar_t* dir, wchar_t* other) const {
    if (!listed) return false;
    DWORD m = GetFullPathNameW(dir, kWidePath, other, nullptr);
    if (m == 0 || m >= kWidePath) return false;
    MakePlainForm(other);
    size_t n = wcslen(other);
    while (n > 0 && other[n - 1] == L'\\') other[--n] = L'\0';
    return n < wcslen(full) && full[n] == L'\\' && SameText(other, full, static_cast<int>(n));
  }
};

enum Phase { kInPass = 0, kInfoLast = 1, kLauncherLast = 2 };

class Run {
 public:
  Run(const UninstallInfo& info, const char* infoPath, const char* launcherPath,
      RemovalObserver* observer, const InstallingUser* user, const wchar_t* userProfile)
      : info_(info), observer_(observer), user_(user), userProfile_(userProfile) {
    last_[0].Set(infoPath);
    last_[1].Set(launcherPath);
    // The launcher's copy runs from a directory the launcher made closed to users.
    if (launcherPath) schedule_.UseOwnDirectory();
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
    observer_->OnListDone(totals_);
    RemoveLast(kLauncherLast);
    schedule_.Finish();
    return totals_;
  }

 private:
  // Observers get every text in UTF-8, and a UTF-8 twin as its plain type: the log, the
  // failure box and the dialog show a name as it is, whatever the record's encoding.
  void Report(const UninstallRecord& record, ActionResult result, Refusal refusal = Refusal::None) {
    ++totals_.count[static_cast<int>(result.outcome)];
    bool utf8 = EncodingOf(record.type) == TextEncoding::Utf8;
    const char* text = utf8 ? record.text : InUtf8(record.text, textUtf8_, sizeof textUtf8_);
    const char* file =
        !record.file || utf8 ? record.file : InUtf8(record.file, fileUtf8_, sizeof fileUtf8_);
    ItemReport report = {TypeInEncoding(record.type, TextEncoding::Ansi),
                         text,
                         file,
                         record.root,
                         result.outcome,
                         result.error,
                         refusal};
    observer_->OnItem(report);
  }

  // ANSI text in UTF-8, through the scratch buffer, into out (room bytes). Text longer than
  // any path (a refused record's) that does not convert is reported as it stands.
  const char* InUtf8(const char* ansi, char* out, size_t room) {
    if (ToWide(CP_ACP, ansi, scratch_, kWidePath) && ToUtf8(scratch_, -1, out, room)) return out;
    return ansi;
  }

  static ActionResult Refused() { return {ItemOutcome::Failed, 0}; }

  // The one rule of a list the installing user can change, in a run that user could not
  // steer otherwise (elevated, or another account's): an item outside that user's own
  // places is refused. Files and directories (path_ widened) must lie below the profile
  // directory as the system reads the path; keys must be HKCU's; Start-menu entries are
  // acted on only below the user's Programs folder anyway.
  bool OutsideUsersOwn(const UninstallRecord& record) {
    if (!userProfile_) return false;
    if (PassOf(record.type) == RecordPass::Registry) return record.root != kRootCurrentUser;
    if (PassOf(record.type) != RecordPass::Files && PassOf(record.type) != RecordPass::Directories)
      return false;
    DWORD n = GetFullPathNameW(path_, kWidePath, scratch_, nullptr);
    if (n == 0 || n >= kWidePath) return true;
    MakePlainForm(scratch_);
    return !LiesBelow(scratch_, userProfile_);
  }

  // The phase in which a file or directory record, its path widened, is acted on.
  Phase PhaseOf(bool isFile, const wchar_t* path) {
    if (isFile) {
      if (last_[1].Is(path, scratch_)) return kLauncherLast;
      if (last_[0].Is(path, scratch_)) return kInfoLast;
    } else {
      if (last_[1].HeldBy(path, scratch_)) return kLauncherLast;
      if (last_[0].HeldBy(path, scratch_)) return kInfoLast;
    }
    return kInPass;
  }

  void Act(const UninstallRecord& record, Phase phase) {
    if (!record.text) return;  // a type whose strings this reader does not read
    switch (PassOf(record.type)) {
      case RecordPass::Files:
      case RecordPass::Directories: {
        bool isFile = PassOf(record.type) == RecordPass::Files;
        bool widened = Widen(record.type, record.text, path_, kWidePath);
        // A listed file that goes last is only noted in the pass; its directories wait.
        Phase at = widened ? PhaseOf(isFile, path_) : kInPass;
        if (at != phase) {
          if (phase == kInPass && isFile) last_[at == kInfoLast ? 0 : 1].listed = true;
          return;
        }
        // A share's server may be this machine by a name only the run can tell.
        if (RefusalOf(record, {}, IsAnsiLeadByte) != Refusal::None || !widened ||
            machine_.NamesThisMachine(path_)) {
          Report(record, Refused());
          return;
        }
        if (OutsideUsersOwn(record)) {
          Report(record, Refused(), Refusal::NotUsersOwn);
          return;
        }
        if (isFile) {
          Report(record, phase == kLauncherLast ? RemoveEndedLauncher(path_)
                                                : RemoveFileItem(path_, &schedule_));
          return;
        }
        ActionResult result = RemoveDirectoryItem(path_, &schedule_);
        if (result.outcome == ItemOutcome::Removed) notices_.Removed(path_, true);
        Report(record, result);
        return;
      }
      case RecordPass::StartMenuIcons:
      case RecordPass::StartMenuFolders: ActOnStartMenu(record); return;
      case RecordPass::Registry: ActOnKey(record); return;
      case RecordPass::None: return;
    }
  }

  void ActOnStartMenu(const UninstallRecord& record) {
    bool icon = PassOf(record.type) == RecordPass::StartMenuIcons;
    ProgramsFolderText programs;
    if (ProgramsFolder())
      programs = {programsAnsi_[0] ? programsAnsi_ : nullptr, programsUtf8_,
                  programsPlace_ == ProgramsPlace::Elsewhere};
    Refusal refusal = RefusalOf(record, programs, IsAnsiLeadByte);
    // A name outside the Programs folder is left without a word: it names nothing the
    // installer put there. Without the Programs folder there is nothing safe to address.
    if (refusal == Refusal::OutsidePrograms) return;
    UINT codePage = EncodingOf(record.type) == TextEncoding::Utf8 ? CP_UTF8 : CP_ACP;
    if (refusal != Refusal::None ||
        !BuildWideStartMenuPath(codePage, record.text, icon ? record.file : nullptr)) {
      Report(record, Refused(), refusal);
      return;
    }
    // The path as the system takes it must still lie below the Programs folder, one part
    // at least: a guard beside the record rules, on the very path acted on. One that does
    // not is left as the rules leave a name outside the folder.
    DWORD n = GetFullPathNameW(path_, kWidePath, scratch_, nullptr);
    if (n == 0 || n >= kWidePath) {
      Report(record, Refused());
      return;
    }
    if (!LiesBelow(scratch_, programsWide_)) return;
    ActionResult result =
        icon ? RemoveStartMenuIconItem(scratch_) : RemoveStartMenuFolderItem(scratch_);
    if (result.outcome == ItemOutcome::Removed)
      notices_.Removed(scratch_, !icon || result.directory);
    Report(record, result);
  }

  // The wide Programs folder, "\" unless it ends in a separator, the folder, then "\" unless what
  // is built so far ends in one, and the file, each part converted from the record's
  // encoding: the joins the refusal rules measured, in wide text, where no character is a
  // trail byte. So an ANSI record is placed below a Programs folder that the ANSI code page
  // cannot spell, such as one below a user name in another script.
  bool BuildWideStartMenuPath(UINT codePage, const char* folder, const char* file) {
    size_t n = wcslen(programsWide_);
    memcpy(path_, programsWide_, (n + 1) * sizeof(wchar_t));
    for (const char* part : {folder, file}) {
      if (!part) break;
      if (n == 0 || (path_[n - 1] != L'\\' && path_[n - 1] != L'/')) path_[n++] = L'\\';
      if (!ToWide(codePage, part, path_ + n, kWidePath - n)) return false;
      n += wcslen(path_ + n);
    }
    return true;
  }

  void ActOnKey(const UninstallRecord& record) {
    if (RefusalOf(record, {}, IsAnsiLeadByte) != Refusal::None ||
        !Widen(record.type, record.text, path_, kWidePath)) {
      Report(record, Refused());
      return;
    }
    if (OutsideUsersOwn(record)) {
      Report(record, Refused(), Refusal::NotUsersOwn);
      return;
    }
    REGSAM view = UsesRegistryView64(record.type) ? KEY_WOW64_64KEY : 0;
    ActionResult result = RemoveKeyItem(record.root, path_, view, user_);
    if (result.outcome == ItemOutcome::Removed && IsClassesKey(record.root, path_))
      totals_.classesChanged = true;
    Report(record, result);
  }

  // Each pass that changed what Explorer shows tells the shell of the folders it changed.
  void AfterPass(RecordPass pass) {
    if (pass == RecordPass::Directories || pass == RecordPass::StartMenuFolders) {
      notices_.Tell();
    } else if (pass == RecordPass::Registry && totals_.classesChanged) {
      SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST | SHCNF_FLUSH, nullptr, nullptr);
    }
  }

  // The Programs folder cannot change during one removal: asked for once, in wide text,
  // and converted once for the refusal rules of each encoding: to the ANSI code page as
  // the system's A call gives it, and to UTF-8.
  bool ProgramsFolder() {
    if (!programsAsked_) {
      programsAsked_ = true;
      programsPlace_ =
          FindProgramsFolder(programsWide_, user_ && user_->IsOther() ? user_->Profile() : nullptr);
      if (programsPlace_ != ProgramsPlace::Unknown &&
          !ToUtf8(programsWide_, -1, programsUtf8_, sizeof programsUtf8_))
        programsPlace_ = ProgramsPlace::Unknown;
      if (programsPlace_ != ProgramsPlace::Unknown &&
          !WideCharToMultiByte(CP_ACP, 0, programsWide_, -1, programsAnsi_, sizeof programsAnsi_,
                               nullptr, nullptr))
        programsAnsi_[0] = '\0';  // ANSI records then cannot be placed below it
    }
    return programsPlace_ != ProgramsPlace::Unknown;
  }

  // The launcher has been told the outcome and is ending: its file may stay in use for
  // a moment, so the delete is retried for a few seconds before it is scheduled.
  ActionResult RemoveEndedLauncher(const wchar_t* path) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      ActionResult result = RemoveFileItem(path, nullptr);
      if (result.outcome != ItemOutcome::Failed ||
          (result.error != ERROR_ACCESS_DENIED && result.error != ERROR_SHARING_VIOLATION))
        return result;
      Sleep(100);
    }
    return RemoveFileItem(path, &schedule_);
  }

  // The files of this phase, then the listed directories that hold them, in file order.
  void RemoveLast(Phase phase) {
    const LastFile& file = last_[phase == kInfoLast ? 0 : 1];
    if (!file.listed) return;
    for (RecordPass pass : {RecordPass::Files, RecordPass::Directories}) {
      uint32_t cursor = 0;
      UninstallRecord record;
      // Act acts only on the records of this phase.
      while (NextRecord(info_, &cursor, &record))
        if (PassOf(record.type) == pass) Act(record, phase);
    }
    notices_.Tell();
  }

  const UninstallInfo& info_;
  RemovalObserver* observer_;
  const InstallingUser* user_;
  const wchar_t* userProfile_;  // null: the list is trusted
  RunTotals totals_;
  RestartSchedule schedule_;
  ShellNotices notices_;
  MachineNames machine_;
  LastFile last_[2];  // the information file, the launcher's file
  bool programsAsked_ = false;
  ProgramsPlace programsPlace_ = ProgramsPlace::Unknown;
  wchar_t programsWide_[MAX_PATH] = {};
  char programsAnsi_[kPathBuffer] = {};
  char programsUtf8_[3 * MAX_PATH] = {};
  // An ANSI record's texts in UTF-8, for its report: 3 bytes a wide character.
  char textUtf8_[3 * kWidePath];
  char fileUtf8_[3 * kPathBuffer];
  // The listed path or subkey widened, or the Start-menu path built: one at a time, long.
  wchar_t path_[kWidePath];
  // The full form of a path: to tell the files that go last, and of a Start-menu path.
  wchar_t scratch_[kWidePath];
};

}  // namespace

// The run's path buffers (some 300 KB) live on the heap, in one block, rather than on the
// stack of the thread that runs the removal.
bool RemoveInPasses(const UninstallInfo& info, const char* infoPath, RemovalObserver* observer,
                    RunTotals* totals, const char* launcherPath, const InstallingUser* user,
                    const wchar_t* userProfile) {
  void* memory = malloc(sizeof(Run));
  if (!memory) return false;
  Run* run = new (memory) Run(info, infoPath, launcherPath, observer, user, userProfile);
  *totals = run->Go();
  run->~Run();
  free(memory);
  return true;
}
