#include "tools/uninstall-info/info_check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

#include "removal/core/text_rules.h"
#include "removal/dialog/removal_texts.h"
#include "removal/format/record_limits.h"
#include "removal/format/record_refusal.h"
#include "removal/format/translated_texts.h"
#include "removal/format/uninstall_info.h"
#include "removal/format/utf8_text.h"
#include "tools/uninstall-info/display_text.h"
#include "tools/uninstall-info/info_dump.h"
#include "tools/uninstall-info/removal_order.h"
#include "tools/uninstall-info/text_table.h"

const char kTypicalProgramsFolder[] =
    "C:\\Users\\abcdefghijklmnopqrst\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";

namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// A drive letter with its root ("C:\") or a UNC or device path ("\\server\share").

// True when one of the parts between separators is "..".
bool HasParentPart(const char* p) {
  for (const char* part = p;; ++p) {
    if (*p == '\0' || IsSlash(*p)) {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return true;
      if (*p == '\0') return false;
      part = p + 1;
    }
  }
}

bool EqualsIgnoringCase(const char* s, size_t n, const char* lower) {
  if (strlen(lower) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// The length of the path's part that starts at p, up to the next separator or the end.
size_t PartLength(const char* p, bool fileSystem) {
  size_t n = 0;
  while (p[n] != '\0' && (fileSystem ? !IsSlash(p[n]) : p[n] != '\\')) ++n;
  return n;
}

// Where the part after "X:\Windows\System32" starts when the path lies there (or is that
// directory itself, when it points at the terminator); null otherwise. *system32 is set to
// the offset of "System32".
const char* AfterSystem32(const char* p, size_t* system32) {
  if (!IsFullPath(p) || p[1] != ':') return nullptr;
  const char* part = p + 3;
  size_t n = PartLength(part, true);
  if (!EqualsIgnoringCase(part, n, "windows") || !IsSlash(part[n])) return nullptr;
  part += n + 1;
  n = PartLength(part, true);
  if (!EqualsIgnoringCase(part, n, "system32")) return nullptr;
  *system32 = static_cast<size_t>(part - p);
  return part + n;
}

// True for a subkey below HKLM\Software that the 32-bit uninstaller reaches in the 32-bit
// view on 64-bit Windows: not one that already names that view, Software\WOW6432Node.
bool RedirectedSoftwareKey(uint32_t root, const char* subkey) {
  if (root != kRootLocalMachine) return false;
  size_t n = PartLength(subkey, false);
  if (!EqualsIgnoringCase(subkey, n, "software")) return false;
  if (subkey[n] == '\0') return true;
  const char* next = subkey + n + 1;
  return !EqualsIgnoringCase(next, PartLength(next, false), "wow6432node");
}

// True for a path of the form X:\Users\<name>\... (or that form after "\\?\"), name not
// one of the folders all users share. Only the form: the uninstaller judges the path
// against the installing user's real profile directory.
bool InProfileFolderForm(const char* p) {
  if (strncmp(p, "\\\\?\\", 4) == 0) p += 4;
  if (HasParentPart(p) || !IsFullPath(p) || p[1] != ':') return false;
  const char* part = p + 3;
  size_t n = PartLength(part, true);
  if (!EqualsIgnoringCase(part, n, "users") || !IsSlash(part[n])) return false;
  part += n + 1;
  n = PartLength(part, true);
  for (const char* shared : {"", ".", "public", "default", "default user", "all users"}) {
    if (EqualsIgnoringCase(part, n, shared)) return false;
  }
  return IsSlash(part[n]) && !NamesNothing(part + n + 1);
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool IsUtf8Record(const UninstallRecord& r) { return EncodingOf(r.type) == TextEncoding::Utf8; }

// A string's length as the uninstaller measures it: bytes of ANSI text, UTF-16 units of
// UTF-8 text.
size_t LengthOf(const UninstallRecord& r, const char* s) {
  return IsUtf8Record(r) ? Utf16Length(s, strlen(s)) : strlen(s);
}

// One listing that the order rules look at.
struct Listed {
  uint32_t offset;
  const char* name;        // the type's word
  std::string shown;       // the record's fields, as the problem lines quote them
  std::string comparable;  // ComparablePath, with the view and root in front for keys
};

class Checker {
 public:
  Checker(const UninstallInfo& info, const std::string& programs)
      : info_(info), programs_(programs) {}

  CheckReport Run() {
    if (info_.appName) {
      report_.hasName = true;
      report_.appName = info_.appName;
    }
    uint32_t cursor = 0;
    UninstallRecord record;
    while (NextRecord(info_, &cursor, &record)) {
      if (record.type == REC_INSTALL_SCOPE && !firstScope_) firstScope_ = record.offset + 1;
    }
    cursor = 0;
    while (NextRecord(info_, &cursor, &record)) {
      ++report_.records;
      Look(record);
    }
    CheckOrder(files_, RecordPass::Files);
    CheckOrder(directories_, RecordPass::Directories);
    CheckOrder(folders_, RecordPass::StartMenuFolders);
    CheckOrder(keys_, RecordPass::Registry);
    CheckIconFolders();
    EndLanguage();
    if (info_.damage != Damage::None) {
      uint32_t at = info_.damageOffset;
      Add(at, Finding::Damaged,
          std::string("damaged record: ") + DamageDescription(info_.damage) + " " +
              DamageDetail(info_.bytes, info_.size, at) +
              "; the uninstaller logs the damage and removes nothing listed from here on");
    }
    for (std::vector<CheckProblem>* lines : {&report_.problems, &report_.warnings}) {
      std::stable_sort(
          lines->begin(), lines->end(),
          [](const CheckProblem& a, const CheckProblem& b) { return a.offset < b.offset; });
    }
    return report_;
  }

 private:
  void Add(uint32_t offset, Finding finding, const std::string& what) {
    report_.problems.push_back({offset, finding, "byte " + std::to_string(offset) + ": " + what});
  }

  void Warn(uint32_t offset, Finding finding, const std::string& what) {
    report_.warnings.push_back(
        {offset, finding, "byte " + std::to_string(offset) + ": warning: " + what});
  }

  // Looks at one record as its pass will; records the pass acts on are counted and kept
  // for the order rules.
  void Look(const UninstallRecord& r) {
    if (r.type == REC_LANGUAGE || r.type == REC_TEXT) {
      LookAtText(r);
      return;
    }
    const RecordType* type = FindRecordType(r.type);
    if (!type) {
      Add(r.offset, Finding::UnknownType,
          "record of unknown type " + std::to_string(r.type) + " is passed over");
      return;
    }
    if (type->onlyFirst && r.offset != 0) {
      Add(r.offset, Finding::MisplacedName,
          std::string(type->name) + " record that is not the first record is passed over");
      return;
    }
    std::string head = std::string(type->name) + " " + RecordFields(r) + ": ";
    if (type->strings == RecordStrings::ScopeAndUser) {
      LookAtScope(r, head);
      return;
    }
    if (type->pass == RecordPass::None) {  // the name, which no pass acts on
      size_t length = LengthOf(r, r.text);
      if (length > kHeadlineNameRoom) {
        Add(r.offset, Finding::LongName,
            "name of " + std::to_string(length) + " characters is longer than the " +
                std::to_string(kHeadlineNameRoom) +
                " the dialog's headline holds; the dialog shows it cut");
      }
      if (IsUtf8Record(r)) {
        Warn(r.offset, Finding::Utf8Record,
             head +
                 "UTF-8 text; an uninstaller from before UTF-8 records passes it over and "
                 "speaks of \"the application\"");
      }
      return;
    }
    if (!Accepted(r, type->pass, head)) return;
    if (IsUtf8Record(r)) {
      Warn(r.offset, Finding::Utf8Record,
           head +
               "UTF-8 text; an uninstaller from before UTF-8 records passes it over and "
               "leaves the item");
    }
    if (firstScope_) WarnOfScope(r, type->pass, head);
    ++report_.actedOn[static_cast<size_t>(type->pass) - 1];
    Listed listed = {r.offset, type->name, RecordFields(r), ComparablePath(r.text, true)};
    switch (type->pass) {
      case RecordPass::None: break;
      case RecordPass::Files: files_.push_back(listed); break;
      case RecordPass::Directories: directories_.push_back(listed); break;
      case RecordPass::StartMenuFolders: folders_.push_back(listed); break;
      case RecordPass::StartMenuIcons:
        icons_.push_back({r.offset, type->name, head, listed.comparable});
        break;
      case RecordPass::Registry:
        // Keys of different views are different keys: no order between them.
        listed.comparable = std::string(type->registryView64 ? "64:" : "") + RootText(r.root) +
                            ":" + ComparablePath(r.text, false);
        keys_.push_back(listed);
        break;
    }
  }

  // False, with the reason added, for a record its pass does not act on (the run's own
  // refusal rules). Also adds the problems of records that are acted on but not as their
  // author meant.
  bool Accepted(const UninstallRecord& r, RecordPass pass, const std::string& head) {
    if (pass == RecordPass::None) return false;
    Refusal refusal = RefusalOf(r, {programs_.c_str(), programs_.c_str()}, nullptr);
    if (refusal != Refusal::None) {
      AddRefusal(r, pass, refusal, head);
      return false;
    }
    switch (pass) {
      case RecordPass::None: return false;
      case RecordPass::Files:
      case RecordPass::Directories:
        if (HasWildcard(r.text)) {
          // The file action does not look for wildcards, but no file name can hold one.
          Add(r.offset, Finding::Wildcard,
              head +
                  "holds a wildcard (\"*\" or \"?\"), which no file name can; the delete "
                  "fails and logs an error");
        }
        if (!IsFullPath(r.text)) {
          Add(r.offset, Finding::NotFullPath,
              head +
                  "not a full path; the uninstaller resolves it against the temporary "
                  "directory it runs in");
        }
        WarnIfSystem32(r, head);
        return true;
      case RecordPass::StartMenuFolders:
      case RecordPass::StartMenuIcons: {
        bool icon = pass == RecordPass::StartMenuIcons;
        if (HasParentPart(r.text) || (icon && HasParentPart(r.file))) {
          Add(r.offset, Finding::LeavesPrograms,
              head + "a \"..\" part leads out of the Programs folder");
        }
        if (icon && NamesNothing(r.file)) {
          Add(r.offset, Finding::IconWithoutFile,
              head + "no file name, so it addresses the folder, not a shortcut");
        }
        return true;
      }
      case RecordPass::Registry:
        if (!UsesRegistryView64(r.type) && RedirectedSoftwareKey(r.root, r.text)) {
          Warn(r.offset, Finding::Key32BitView,
               head +
                   "on 64-bit Windows the 32-bit uninstaller removes it from the 32-bit "
                   "view, HKLM\\Software\\WOW6432Node; if the installer wrote it from a "
                   "64-bit process, list it as " +
                   FindRecordType(REC_REGISTRY_KEY_64)->name);
        }
        return true;
    }
    return false;
  }

  // The finding and the words for a record the run refuses.
  void AddRefusal(const UninstallRecord& r, RecordPass pass, Refusal refusal,
                  const std::string& head) {
    // ANSI records fit 260-character buffers; UTF-8 ones the long-path limit, counted in
    // UTF-16 units with the "\\?\" the uninstaller puts in front.
    const bool utf8 = IsUtf8Record(r);
    const std::string limit =
        utf8 ? "the long-path limit of " + std::to_string(kLongPathUnits) + " UTF-16 units"
             : std::string("the uninstaller's 260-character buffer");
    const std::string tooLong = "path of " + std::to_string(LengthOf(r, r.text)) +
                                (utf8 ? " UTF-16 units" : " characters") + " does not fit " + limit;
    bool icon = pass == RecordPass::StartMenuIcons;
    switch (refusal) {
      case Refusal::None: return;
      case Refusal::DoesNotFit:
        if (pass == RecordPass::Files || pass == RecordPass::Directories)
          Add(r.offset, Finding::DoesNotFit,
              head + tooLong + (pass == RecordPass::Files ? "" : " with \"\\*\"") +
                  "; not removed");
        else if (pass == RecordPass::Registry)
          Add(r.offset, Finding::DoesNotFit,
              head + "subkey " + tooLong.substr(5) + "; not removed");
        else
          Add(r.offset, Finding::DoesNotFit,
              head + "path does not fit " + (utf8 ? limit : std::string("260 characters")) +
                  " below a Programs folder of " +
                  std::to_string(utf8 ? Utf16Length(programs_.data(), programs_.size())
                                      : programs_.size()) +
                  (utf8 ? " units" : " characters") + "; skipped");
        return;
      case Refusal::TrimmedName:
        if (pass == RecordPass::Directories)
          Add(r.offset, Finding::TrimmedName,
              head +
                  "ends in a dot or a blank, which the system trims, so it may name another "
                  "directory; not removed");
        else
          Add(r.offset, Finding::TrimmedName,
              head +
                  "a part ends in a dot or a blank, which the system trims, so it may name "
                  "another entry; not acted on");
        return;
      case Refusal::Wildcard:
        Add(r.offset, Finding::Wildcard, head + "holds a wildcard (\"*\" or \"?\"); not removed");
        return;
      case Refusal::OutsidePrograms:
        if (NamesNothing(r.text) && (!icon || NamesNothing(r.file)))
          Add(r.offset, Finding::AddressesPrograms,
              head + (icon ? "names neither folder nor file" : "names no folder") +
                  ", so it would address the Programs folder itself; not acted on");
        else
          Add(r.offset, Finding::AddressesPrograms,
              head +
                  "its \".\" and \"..\" parts lead back to the Programs folder or out of it; "
                  "not acted on");
        return;
      case Refusal::NoProgramsFolder:   // the check is always given a Programs folder
      case Refusal::ProgramsElsewhere:  // a matter of the machine the uninstaller runs on
      case Refusal::NotUsersOwn:        // a matter of the installed file's access list
        return;
      case Refusal::RootNotAllowed:
        Add(r.offset, Finding::BadRoot, head + "the root is not a predefined key; not removed");
        return;
      case Refusal::EmptySubkey:
        Add(r.offset, Finding::EmptySubkey,
            head + "empty subkey path would address the root key itself; not acted on");
        return;
      case Refusal::DevicePath:
        Add(r.offset, Finding::DevicePath,
            head +
                "a device path (\"\\\\.\\\" or a \"\\\\?\\\" form other than \"\\\\?\\X:\\\" "
                "and \"\\\\?\\UNC\\\"), not a file on a drive or a share; not removed");
        return;
      case Refusal::LiteralNotPlain:
        Add(r.offset, Finding::LiteralNotPlain,
            head +
                "the system takes a \"\\\\?\\\" path as it stands, and a \"/\", an empty, "
                "\".\" or \"..\" part, or a part that ends in a dot or a blank makes it name "
                "something else than the same path without \"\\\\?\\\"; not removed");
        return;
      case Refusal::ThisMachine:
        Add(r.offset, Finding::ThisMachine,
            head +
                "a share on this machine (a loopback name or any IPv6 address) or an "
                "administrative "
                "share, whose server follows links the uninstaller cannot see; not removed");
        return;
      case Refusal::SlashAfterLeadByte:
        Add(r.offset, Finding::SlashAfterLeadByte,
            head +
                "a \"/\" after a double-byte lead byte may be read as a separator or as part "
                "of the character; not acted on");
        return;
    }
  }

  // The launcher reads the scope from the first scope record of the valid part, which
  // only the name needs to precede.
  void LookAtScope(const UninstallRecord& r, const std::string& head) {
    if (r.offset + 1 != firstScope_) {
      Warn(r.offset, Finding::SecondScope,
           head + "a second scope record is passed over; the one at byte " +
               std::to_string(firstScope_ - 1) + " decides");
    } else if (report_.records != (info_.appName ? 2u : 1u)) {
      Warn(r.offset, Finding::MisplacedScope,
           head +
               "not right after the name record (or first, without one): a damaged "
               "record before it hides it, and the uninstaller then takes the install "
               "for per-machine");
    }
  }

  // Items of a scoped install that are not where its scope puts them.
  void WarnOfScope(const UninstallRecord& r, RecordPass pass, const std::string& head) {
    bool startMenu = pass == RecordPass::StartMenuFolders || pass == RecordPass::StartMenuIcons;
    bool userKey = pass == RecordPass::Registry && r.root == kRootCurrentUser;
    const char* kRefused =
        ": a run by the user may lack the rights to remove it, and an elevated run, or one "
        "by another account, refuses it while the user can change the list";
    if (info_.scope == InstallScope::PerUser) {
      if (pass == RecordPass::Registry && !userKey)
        Warn(r.offset, Finding::OutsideUserPlaces,
             head + "the install is per-user and the key's root is not HKCU" + kRefused);
      if ((pass == RecordPass::Files || pass == RecordPass::Directories) &&
          !InProfileFolderForm(r.text))
        Warn(r.offset, Finding::OutsideUserPlaces,
             head +
                 "the install is per-user and the path is not below a profile folder "
                 "(X:\\Users\\<name>\\...)" +
                 kRefused +
                 "; the check judges only the path's form, the uninstaller the user's real "
                 "profile");
    } else if (userKey || startMenu) {
      Warn(r.offset, Finding::InstallingUserOnly,
           head + "removed from the installing user only" +
               (info_.installUser ? ""
                                  : "; the file names no installing user, so from the "
                                    "account that runs the uninstaller"));
    }
  }

  // A path in Windows\System32, which 64-bit Windows shows the 32-bit uninstaller as
  // SysWOW64; Windows\Sysnative is how a 32-bit program reaches the real System32.
  void WarnIfSystem32(const UninstallRecord& r, const std::string& head) {
    size_t at = 0;
    const char* rest = AfterSystem32(r.text, &at);
    if (!rest) return;
    std::string before(r.text, at);
    Warn(r.offset, Finding::System32Path,
         head + "on 64-bit Windows the 32-bit uninstaller reaches " + before +
             "SysWOW64 there; if a 64-bit installer put it in System32, list it as " +
             Quoted(before + "Sysnative" + rest));
  }

  // Duplicates, and listings that come before something inside them. Each listing's outer
  // paths are found among the earlier listings by its prefixes that end before a "\".
  void CheckOrder(const std::vector<Listed>& listed, RecordPass pass) {
    std::unordered_map<std::string, size_t> first;  // comparable -> its first listing
    // comparable -> its listings that nothing inside has followed yet; each is reported
    // once, with the first listing inside it, and then leaves this map.
    std::unordered_map<std::string, std::vector<size_t>> waiting;
    bool hierarchy = pass != RecordPass::Files;
    bool failsLoudly = pass != RecordPass::StartMenuFolders;  // Start-menu actions log nothing
    for (size_t i = 0; i < listed.size(); ++i) {
      const Listed& d = listed[i];
      auto same = first.find(d.comparable);
      if (same == first.end()) {
        first.emplace(d.comparable, i);
      } else if (failsLoudly) {
        Add(d.offset, Finding::Duplicate,
            std::string(d.name) + " " + d.shown + ": already listed at byte " +
                std::to_string(listed[same->second].offset) + "; the second finds it already gone");
      }
      if (!hierarchy) continue;
      for (size_t p = 0; p < d.comparable.size(); ++p) {
        if (d.comparable[p] != '\\') continue;
        auto outer = waiting.find(d.comparable.substr(0, p));
        if (outer == waiting.end()) continue;
        for (size_t o : outer->second) ReportBeforeInner(listed[o], d, pass);
        waiting.erase(outer);
      }
      waiting[d.comparable].push_back(i);
    }
  }

  void ReportBeforeInner(const Listed& outer, const Listed& inner, RecordPass pass) {
    if (pass == RecordPass::Registry) {
      Add(outer.offset, Finding::ListedBeforeInner,
          std::string(outer.name) + " " + outer.shown + ": listed before its subkey " +
              inner.shown + " (byte " + std::to_string(inner.offset) +
              "); the system does not delete a key that has subkeys, so it is left");
    } else {
      Add(outer.offset, Finding::ListedBeforeInner,
          std::string(outer.name) + " " + outer.shown + ": listed before " + inner.shown +
              " (byte " + std::to_string(inner.offset) +
              "), which is inside it; it is not empty at its turn and is left");
    }
  }

  void CheckIconFolders() {
    std::set<std::string> folders;
    for (const Listed& f : folders_) folders.insert(f.comparable);
    for (const Listed& icon : icons_) {
      if (icon.comparable.empty() || folders.count(icon.comparable)) continue;
      Add(icon.offset, Finding::IconFolderNotListed,
          icon.shown + "its folder is never listed, so the folder is left");
    }
  }

  // A language record and its texts, by the reader's rules (translated_texts.h).
  void LookAtText(const UninstallRecord& r) {
    if (r.type == REC_LANGUAGE) {
      EndLanguage();
      inLanguage_ = ReadLanguageRecord(info_, r, &language_);
      languageOffset_ = r.offset;
      translated_.clear();
      if (!inLanguage_)
        Add(r.offset, Finding::LanguageRefused,
            "language record: shorter than its " + std::to_string(kLanguagePayloadMin) +
                " bytes, LANGID 0 or its font's face not terminated; its texts show in "
                "English");
      return;
    }
    uint16_t id;
    const char* text;
    size_t n;
    if (!ReadTextRecord(info_, r, &id, &text, &n)) {
      Add(r.offset, Finding::TextRefused,
          "text record shorter than its " + std::to_string(kTextPayloadMin) +
              " bytes is passed over");
      return;
    }
    std::string head = "text " + TextIdName(id) + ": ";
    if (!inLanguage_) {
      Add(r.offset, Finding::TextOutsideLanguage,
          head + "no language record before it, so it is no language's text");
      return;
    }
    TextRefusal refusal =
        text ? CheckTranslation(kTextRules, id, text, n) : TextRefusal::Unterminated;
    if (refusal != TextRefusal::None) {
      Add(r.offset, Finding::TextRefused,
          head + RefusalWords(refusal, id, text, n) + "; English is shown instead");
    } else if (!translated_.insert(id).second) {
      Warn(r.offset, Finding::TextRepeated,
           head + "the language has a text of this id already; this one is passed over");
    }
  }

  void EndLanguage() {
    if (!inLanguage_) return;
    inLanguage_ = false;
    std::string head = "language " + LanguageFields(language_) + ": ";
    if (translated_.empty()) {
      Add(languageOffset_, Finding::LanguageRefused,
          head + "none of its texts passes, so the language is refused and English shown");
      return;
    }
    std::string missing;
    size_t count = 0;
    for (size_t i = 0; i < kEnglishTextCount; ++i) {
      if (translated_.count(kEnglishTexts[i].id)) continue;
      missing += (count++ ? ", " : "") + TextIdName(kEnglishTexts[i].id);
    }
    if (count)
      Warn(languageOffset_, Finding::TextMissing,
           head + Plural(count, "text shows", "texts show") + " in English: " + missing);
  }

  const UninstallInfo& info_;
  const std::string& programs_;
  bool inLanguage_ = false;  // a language record that reads, whose texts follow
  uint32_t languageOffset_ = 0;
  LanguageRecord language_ = {};
  std::set<uint16_t> translated_;  // its ids with a text that passes
  uint32_t firstScope_ = 0;        // the first scope record's offset + 1; 0 when there is none
  CheckReport report_;
  std::vector<Listed> files_, directories_, folders_, keys_;
  std::vector<Listed> icons_;  // shown: the line's head; comparable: the folder
};

}  // namespace

CheckReport CheckUninstallInfo(const uint8_t* bytes, uint32_t size,
                               const std::string& programsFolder) {
  UninstallInfo info = ReadUninstallInfo(bytes, size);
  return Checker(info, programsFolder).Run();
}

std::string FormatCheckReport(const CheckReport& report, uint32_t size,
                              const std::string& fileName) {
  std::string out = fileName + ": " + Plural(report.records, "record", "records") + " in " +
                    Plural(size, "byte", "bytes") + ", ";
  out += report.hasName ? "name " + Quoted(report.appName)
                        : std::string("no name (the dialog shows its generic texts)");
  const size_t* n = report.actedOn;
  out += "\nits five passes act on " + Plural(n[0], "file", "files") + ", " +
         Plural(n[1], "directory", "directories") + ", " +
         Plural(n[2], "Start-menu icon", "Start-menu icons") + ", " +
         Plural(n[3], "Start-menu folder", "Start-menu folders") + ", " +
         Plural(n[4], "registry key", "registry keys") + "\n";
  // Both lists are in the order of the file; a record's problems go before its warnings.
  size_t p = 0, w = 0;
  while (p < report.problems.size() || w < report.warnings.size()) {
    bool problem =
        w == report.warnings.size() ||
        (p < report.problems.size() && report.problems[p].offset <= report.warnings[w].offset);
    out += (problem ? report.problems[p++] : report.warnings[w++]).line + "\n";
  }
  std::string warnings =
      report.warnings.empty() ? "" : ", " + Plural(report.warnings.size(), "warning", "warnings");
  if (report.problems.empty()) {
    out += fileName + ": no problems" + warnings +
           (warnings.empty() ? "; the file uninstalls cleanly\n"
                             : "; the file uninstalls cleanly unless a warning applies\n");
  } else {
    out +=
        fileName + ": " + Plural(report.problems.size(), "problem", "problems") + warnings + "\n";
  }
  return out;
}
