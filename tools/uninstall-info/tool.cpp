/*
 * Runs the uninstall-info command: Run reads the verb, answers a help request, parses that verb's
 * options and calls Build, Dump or Check. Build reads and parses a manifest, takes the language
 * entries out, orders the rest (fully with --sort, otherwise only the scope) and writes them with
 * the language and text records placed after the leading name and scope entries. Dump and Check
 * read a file no larger than 32-bit offsets can address and pass it to the dump and check code.
 * Every failure is one line on the error stream and an exit code from tool.h; RunUninstallInfoTool
 * also turns exceptions and a failed flush of the output into exit 2.
 */
#include "tools/uninstall-info/tool.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "removal/format/translated_texts.h"
#include "tools/uninstall-info/info_check.h"
#include "tools/uninstall-info/info_dump.h"
#include "tools/uninstall-info/manifest.h"
#include "tools/uninstall-info/removal_order.h"
#include "tools/uninstall-info/translations.h"
#include "tools/uninstall-info/uninstall_info_writer.h"

namespace {

const char kToolHelp[] =
    "uninstall-info: writes, lists and checks uninstall information files\n"
    "\n"
    "usage:\n"
    "  uninstall-info build MANIFEST -o FILE [--sort]   write FILE from a manifest\n"
    "  uninstall-info dump FILE                         list every record of FILE\n"
    "  uninstall-info check FILE [--programs DIR]       tell what the uninstaller will\n"
    "                                                   do with FILE and what it leaves\n"
    "  uninstall-info VERB --help                       help on one verb\n"
    "\n"
    "exit codes:\n"
    "  0  done; check: the file uninstalls cleanly\n"
    "  1  build: the manifest has errors; dump: a damaged record; check: problems\n"
    "  2  a file could not be read or written, or the command line is wrong\n";

const char kBuildHelp[] =
    "usage: uninstall-info build MANIFEST -o FILE [--sort]\n"
    "\n"
    "Writes the uninstall information file FILE from MANIFEST, a text file with one\n"
    "entry a line:\n"
    "  name My App                   the display name (at most once)\n"
    "  file C:\\App\\app.exe           a file, by full path\n"
    "  dir C:\\App                    a directory, by full path\n"
    "  icon My App\\App.lnk           a Start-menu shortcut: folder below the Programs\n"
    "                                folder, then the file name after the last \\\n"
    "  folder My App                 a Start-menu folder below the Programs folder\n"
    "  key HKLM Software\\Maker\\App   a registry key: HKCR, HKCU, HKLM, HKU or HKCC\n"
    "                                (or 0x and the root's value), then the\n"
    "                                subkey path; on 64-bit Windows the key is\n"
    "                                removed from the 32-bit registry view\n"
    "  key64 HKLM Software\\Maker     the same, from the 64-bit view (for keys a\n"
    "                                64-bit process wrote)\n"
    "  scope per-user S-1-5-21-...   whose the install is: per-user and the installing\n"
    "                                user's SID, or per-machine and the SID or\n"
    "                                nothing (at most once; written right after\n"
    "                                the name, whatever the order)\n"
    "  language de                   the tool's translation of every text the\n"
    "                                uninstaller shows (de fr es it pt-BR nl pl ru\n"
    "                                uk tr ja zh-CN zh-TW ko ar he), written after\n"
    "                                the name and the scope\n"
    "  install-language fr           the same, marked as the language chosen at\n"
    "                                install (at most once)\n"
    "Blank lines and lines starting with # are skipped. The manifest is UTF-8: an\n"
    "entry in plain ASCII is written as a record every uninstaller reads, any other\n"
    "as its UTF-8 twin, which uninstallers from before UTF-8 records pass over.\n"
    "\n"
    "Records are written in the manifest's order, but for the scope. --sort orders\n"
    "them so that the uninstaller removes everything it can: the name first, the\n"
    "scope, then files, directories (inner before outer), Start-menu icons,\n"
    "Start-menu folders (inner before outer) and registry keys of both views\n"
    "(deepest first).\n"
    "\n"
    "Exit 0 when FILE is written, 1 when the manifest has errors (one line each, and\n"
    "nothing written), 2 when a file cannot be read or written.\n";

const char kDumpHelp[] =
    "usage: uninstall-info dump FILE\n"
    "\n"
    "Lists every record of FILE as the uninstaller reads it: byte offset, type,\n"
    "length and fields (a key's root and subkey, an icon's folder and file name);\n"
    "the strings of UTF-8 records are shown as u8\"...\".\n"
    "Language records show their LANGID and font, text records their id and text.\n"
    "Types the uninstaller passes over are listed as such. The listing stops at the\n"
    "first damaged record with the limit it breaks and its offset.\n"
    "\n"
    "Exit 0 when the whole file reads, 1 when it stops at a damaged record, 2 when\n"
    "FILE cannot be read.\n";

const char kCheckHelp[] =
    "usage: uninstall-info check FILE [--programs DIR]\n"
    "\n"
    "Tells what the uninstaller will do with FILE and what it will leave, one line\n"
    "for each problem: damaged records, paths that do not fit the uninstaller's\n"
    "260-character buffers (UTF-8 records: 32,767 UTF-16 units in the long form),\n"
    "unknown records, a name record that is not first,\n"
    "wildcards and relative paths, registry roots that are not predefined, empty\n"
    "subkeys, Start-menu entries that name no folder or lead out of the Programs\n"
    "folder, paths listed twice, a directory, Start-menu folder or key listed\n"
    "before one inside it, icons whose folder is never listed, and translated\n"
    "texts the uninstaller refuses (id, UTF-8, room, placeholders).\n"
    "\n"
    "It warns, without counting them as problems, about what 64-bit Windows shows\n"
    "the 32-bit uninstaller elsewhere: HKLM\\Software keys listed as key (the\n"
    "32-bit view; key64 is the 64-bit one) and paths in Windows\\System32\n"
    "(SysWOW64; Windows\\Sysnative is the real one), and about records in UTF-8,\n"
    "which uninstallers from before UTF-8 records pass over. In a file with a scope\n"
    "record it warns about per-user items outside the user's own places (keys\n"
    "outside HKCU, paths not of the form X:\\Users\\<name>\\...), per-machine HKCU\n"
    "keys and Start-menu items (removed from the installing user only), and a\n"
    "scope record that is not right after the name, or a second one.\n"
    "\n"
    "Start-menu paths are measured below DIR, the user's Programs folder; by default\n"
    "a long typical one:\n"
    "  C:\\Users\\<20-character user name>\\AppData\\Roaming\\Microsoft\\Windows\\\n"
    "  Start Menu\\Programs\n"
    "\n"
    "Exit 0 when the file uninstalls cleanly (warnings or not), 1 when problems\n"
    "were found, 2 when FILE cannot be read.\n";

// A manifest with more errors than this shows this many lines, then one line with the count of the
// rest.
const size_t kManifestErrorsShown = 20;

// Every message goes to one of these, never to stdout or stderr directly, so a caller can capture
// both.
struct Streams {
  FILE* out;
  FILE* err;
};

// Returns kExitFailed so that a caller can report and exit in one return statement.
int Fail(const Streams& s, const std::string& line) {
  fprintf(s.err, "uninstall-info: %s\n", line.c_str());
  return kExitFailed;
}

int Usage(const Streams& s, const std::string& line, const char* verb) {
  // verb is either empty or a verb followed by a space, giving "try 'uninstall-info --help'" or
  // "try 'uninstall-info build --help'".
  fprintf(s.err, "uninstall-info: %s; try 'uninstall-info %s--help'\n", line.c_str(), verb);
  return kExitFailed;
}

// Reads the whole file; on failure fills *error with the line to report.
bool ReadWholeFile(const char* path, std::string* bytes, std::string* error) {
  // Binary mode, so the bytes are read exactly as stored, without newline translation.
  FILE* f = fopen(path, "rb");
  if (!f) {
    *error = std::string(path) + ": cannot open: " + strerror(errno);
    return false;
  }
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, got);
  bool failed = ferror(f) != 0;
  // Saved before fclose, which can change errno, so the message names the read error.
  int why = errno;
  fclose(f);
  if (failed) *error = std::string(path) + ": cannot read: " + strerror(why);
  return !failed;
}

// Reads an uninstall information file, whose offsets are 32-bit.
bool ReadInfoFile(const char* path, std::string* bytes, std::string* error) {
  if (!ReadWholeFile(path, bytes, error)) return false;
  // Offsets in the file are 32-bit; this bound makes the static_cast to uint32_t in Dump and Check
  // exact.
  if (bytes->size() > 0xFFFFFFFFu) {
    *error = std::string(path) + ": larger than the 4 GiB an uninstall information file can be";
    return false;
  }
  return true;
}

const uint8_t* Data(const std::string& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

// The arguments of one verb: its single positional argument and its options.
struct Arguments {
  const char* path = nullptr;
  const char* output = nullptr;    // build: -o
  const char* programs = nullptr;  // check: --programs
  bool sort = false;               // build: --sort
};

// Parses argv[2...] for verb; returns an empty string, or what is wrong.
std::string ParseArguments(int argc, const char* const* argv, const std::string& verb,
                           Arguments* a) {
  // argv[0] is the program and argv[1] the verb, so options start at 2.
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (verb == "build" && arg == "-o") {
      // The pre-increment steps onto the option's value; with none left the option is an error,
      // and a repeated -o keeps the last value.
      if (++i == argc) return "-o needs a file name";
      a->output = argv[i];
    } else if (verb == "build" && arg == "--sort") {
      a->sort = true;
    } else if (verb == "check" && arg == "--programs") {
      if (++i == argc) return "--programs needs a folder";
      a->programs = argv[i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "' for " + verb;
    } else if (a->path) {
      return verb + " takes one file, not also '" + arg + "'";
    } else {
      a->path = argv[i];
    }
  }
  // Options alone are not enough: each verb needs its positional file, and build also an output.
  if (!a->path) return verb + (verb == "build" ? " needs a manifest" : " needs a file");
  if (verb == "build" && !a->output) return "build needs -o FILE";
  return std::string();
}

// The language and text records of each language the manifest names.
bool WriteLanguages(const std::vector<UninstallEntry>& languages, UninstallInfoWriter* writer) {
  for (const UninstallEntry& e : languages) {
    // The entry's text is the language tag from the manifest, and its root is nonzero for
    // install-language.
    const Translation* t = FindTranslation(e.text);
    uint8_t flags = static_cast<uint8_t>((t->rightToLeft ? kLanguageRightToLeft : 0) |
                                         (e.root ? kLanguageChosenAtInstall : 0));
    // Each language record is followed by all of its text records; the first refusal by the writer
    // stops the writing and is reported as false.
    if (!writer->AddLanguage(t->langId, flags, t->fontFace, t->fontSize)) return false;
    for (size_t i = 0; i < t->count; ++i) {
      if (!writer->AddText(t->texts[i].id, t->texts[i].text)) return false;
    }
  }
  return true;
}

int Build(const Streams& s, const Arguments& a) {
  std::string text, error;
  if (!ReadWholeFile(a.path, &text, &error)) return Fail(s, error);
  std::vector<UninstallEntry> entries;
  std::vector<ManifestError> errors;
  // On any parse error nothing is written; each error is shown as path:line: message, as compilers
  // print them.
  if (!ParseManifest(text.data(), text.size(), &entries, &errors)) {
    for (size_t i = 0; i < errors.size() && i < kManifestErrorsShown; ++i) {
      fprintf(s.err, "%s:%zu: %s\n", a.path, errors[i].line, errors[i].message.c_str());
    }
    if (errors.size() > kManifestErrorsShown) {
      // With 25 errors, 20 lines are shown and then "5 more errors".
      fprintf(s.err, "%s: %zu more errors\n", a.path, errors.size() - kManifestErrorsShown);
    }
    return kExitProblems;
  }
  std::vector<UninstallEntry> languages;
  // i is not advanced after an erase, because the next entry shifts into position i.
  for (size_t i = 0; i < entries.size();) {
    if (entries[i].type == REC_LANGUAGE) {
      languages.push_back(entries[i]);
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  // Language entries are already out, so neither ordering moves them; they are written as one
  // block below.
  if (a.sort)
    SortForRemoval(&entries);
  else
    PlaceScopeAfterName(&entries);
  // The texts go right after the name and the scope, before any item whose damage could
  // hide them.
  size_t head = 0;
  // head is the number of leading name and scope entries; the languages go in at that index.
  while (head < entries.size() &&
         (entries[head].type == REC_APP_NAME || entries[head].type == REC_INSTALL_SCOPE))
    ++head;
  UninstallInfoWriter writer;
  for (size_t i = 0; i < entries.size(); ++i) {
    // An Add or WriteLanguages failure breaks out, leaving fewer records written than asked for.
    if (i == head && !WriteLanguages(languages, &writer)) break;
    if (!writer.Add(entries[i])) break;
  }
  // When head equals the entry count the loop never reached it, because every entry is a name or a
  // scope, or there are none, so the languages go at the end.
  if ((head == entries.size() && !WriteLanguages(languages, &writer)) ||
      writer.recordCount() < entries.size()) {
    return Fail(s, std::string(a.output) + ": the records pass the 4 GiB the format can hold");
  }
  // Save removes a partly written file and keeps errno as the write left it, so strerror names
  // that error.
  if (!writer.Save(a.output)) {
    return Fail(s, std::string(a.output) + ": cannot write: " + strerror(errno));
  }
  // The byte count is the whole file as Save wrote it.
  size_t records = writer.recordCount(), bytes = writer.bytes().size();
  fprintf(s.out, "wrote %s: %zu %s, %zu %s\n", a.output, records,
          records == 1 ? "record" : "records", bytes, bytes == 1 ? "byte" : "bytes");
  return kExitDone;
}

int Dump(const Streams& s, const Arguments& a) {
  std::string bytes, error;
  if (!ReadInfoFile(a.path, &bytes, &error)) return Fail(s, error);
  bool damaged = false;
  // The cast is exact because ReadInfoFile refused anything larger than 32 bits; the dumper sets
  // damaged when it stops at a bad record.
  std::string listing =
      DumpUninstallInfo(Data(bytes), static_cast<uint32_t>(bytes.size()), &damaged);
  fputs(listing.c_str(), s.out);
  return damaged ? kExitProblems : kExitDone;
}

int Check(const Streams& s, const Arguments& a) {
  std::string bytes, error;
  if (!ReadInfoFile(a.path, &bytes, &error)) return Fail(s, error);
  uint32_t size = static_cast<uint32_t>(bytes.size());
  CheckReport report =
      CheckUninstallInfo(Data(bytes), size, a.programs ? a.programs : kTypicalProgramsFolder);
  fputs(FormatCheckReport(report, size, a.path).c_str(), s.out);
  // Only problems change the exit code; warnings are printed in the report but still exit 0.
  return report.problems.empty() ? kExitDone : kExitProblems;
}

int Run(const Streams& s, int argc, const char* const* argv) {
  if (argc < 2) return Usage(s, "no verb given", "");
  std::string verb = argv[1];
  // These help words count only in the verb's place; elsewhere a verb is needed first.
  if (verb == "--help" || verb == "-h" || verb == "help") {
    fputs(kToolHelp, s.out);
    return kExitDone;
  }
  const char* help = verb == "build"   ? kBuildHelp
                     : verb == "dump"  ? kDumpHelp
                     : verb == "check" ? kCheckHelp
                                       : nullptr;
  if (!help) return Usage(s, "unknown verb '" + verb + "'", "");
  // A help option anywhere after the verb wins before the arguments are parsed, so even an
  // otherwise wrong command line shows the verb's help.
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      fputs(help, s.out);
      return kExitDone;
    }
  }
  Arguments a;
  std::string wrong = ParseArguments(argc, argv, verb, &a);
  if (!wrong.empty()) return Usage(s, wrong, (verb + " ").c_str());
  if (verb == "build") return Build(s, a);
  if (verb == "dump") return Dump(s, a);
  // Check is the only verb left here, since an unknown verb got no help text and was refused
  // above.
  return Check(s, a);
}

}  // namespace

int RunUninstallInfoTool(int argc, const char* const* argv, FILE* out, FILE* err) {
  Streams s = {out, err};
  int code;
  // Exceptions thrown in Run, such as bad_alloc while building strings, become one error line and
  // exit 2 instead of ending the process.
  try {
    code = Run(s, argc, argv);
  } catch (const std::bad_alloc&) {
    return Fail(s, "out of memory");
  } catch (const std::exception& e) {
    return Fail(s, e.what());
  }
  // Buffered output can fail only when flushed, so a write error there turns even a successful
  // verb into exit 2.
  if (fflush(out) != 0 || ferror(out)) return Fail(s, "cannot write the output");
  return code;
}
