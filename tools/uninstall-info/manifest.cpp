/*
 * Turns a text manifest, one entry per line, into UninstallEntry values and a list of errors with
 * their line numbers. ParseManifest cuts the lines, drops a leading byte-order mark, trims blanks
 * and a trailing carriage return, and skips blank and "#" lines. It refuses NUL bytes and invalid
 * UTF-8, then hands the line to ParseEntry. ParseEntry routes language lines to ParseLanguage and
 * looks up every other first word in the record table. It shapes the rest of the line by the
 * type's kind of strings. The name, scope and language-tag state is carried across lines to catch
 * duplicates. A bad line does not stop parsing, so every error is reported in one run.
 */
#include "tools/uninstall-info/manifest.h"

#include <cstring>

#include "removal/format/utf8_text.h"
#include "tools/uninstall-info/display_text.h"
#include "tools/uninstall-info/translations.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters are folded; the lengths must match first.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Splits "word rest" at the first run of blanks.
void SplitWord(const std::string& s, std::string* word, std::string* rest) {
  // "HKLM  Software\App" gives "HKLM" and "Software\App". A string that starts with a blank gives
  // an empty word; blanks inside the rest are kept.
  size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  size_t start = end;
  while (start < s.size() && IsBlank(s[start])) ++start;
  *word = s.substr(0, end);
  *rest = s.substr(start);
}

// What a one-string entry needs after its word, by the pass that acts on it.
const char* TextNeeded(RecordPass pass) {
  // Types with no removal pass carry the display name, Start-menu folders a name relative to
  // Programs, and every other pass a full path.
  switch (pass) {
    case RecordPass::None: return "the application's display name";
    case RecordPass::StartMenuFolders: return "a folder name below the Programs folder";
    default: return "a full path";
  }
}

const char kSidExample[] = "S-1-5-21-1004336348-1177238915-682003330-1000";

// "name, file, ... or key64": the entries in the order of the record table.
std::string EntryWords() {
  // Only ANSI types are taken, so each entry word appears once.
  std::vector<const char*> names;  // a UTF-8 twin has its plain type's word
  for (size_t i = 0; i < kRecordTypeCount; ++i) {
    if (kRecordTypes[i].encoding == TextEncoding::Ansi) names.push_back(kRecordTypes[i].name);
  }
  std::string words;
  for (size_t i = 0; i < names.size(); ++i) {
    // Three names give "a, b or c"; a single name gets no separator.
    if (i > 0) words += i + 1 == names.size() ? " or " : ", ";
    words += names[i];
  }
  return words;
}

std::string LanguageTags() {
  std::string tags;
  for (size_t i = 0; i < kTranslationCount; ++i)
    tags += (i ? " " : "") + std::string(kTranslations[i].tag);
  return tags;
}

// A language or install-language line: the language's tag, once each.
std::string ParseLanguage(const std::string& keyword, const std::string& value,
                          std::string* languages, UninstallEntry* entry) {
  const Translation* t = FindTranslation(value);
  if (!t)
    return "\"" + keyword + "\" needs the tag of a language the tool carries (" + LanguageTags() +
           ")";
  bool chosen = keyword == "install-language";
  if (chosen && languages->find('*') != std::string::npos)
    return "a second \"install-language\"; one language is chosen at install";
  // Tags are searched with a blank on each side so one tag cannot match inside another. Example:
  // "language de" then "install-language fr" leave "  de  fr * ". A later "language de", or
  // "install-language de", is then refused as named twice.
  if (languages->find(" " + std::string(t->tag) + " ") != std::string::npos)
    return "language " + std::string(t->tag) + " is named twice";
  *languages += " " + std::string(t->tag) + (chosen ? " * " : " ");
  *entry = UninstallEntry();
  entry->type = REC_LANGUAGE;
  entry->text = t->tag;
  // root 1 marks the language chosen at install, 0 any other.
  entry->root = chosen ? 1 : 0;
  return std::string();
}

// Parses one line that is neither blank nor a comment. Returns an empty message on success.
// languages holds the tags named so far, " de fr * ": a "*" after the one chosen at install.
std::string ParseEntry(const std::string& line, bool* sawName, bool* sawScope,
                       std::string* languages, UninstallEntry* entry) {
  std::string keyword, value;
  SplitWord(line, &keyword, &value);
  if (keyword == "language" || keyword == "install-language")
    return ParseLanguage(keyword, value, languages, entry);
  const RecordType* type = FindRecordTypeNamed(keyword.c_str());
  if (!type) return "unknown entry " + QuotedShort(keyword, 40) + " (" + EntryWords() + ")";
  const std::string quoted = "\"" + keyword + "\"";
  *entry = UninstallEntry();
  entry->type = type->type;
  switch (type->strings) {
    case RecordStrings::Text:
      if (value.empty()) return quoted + " needs " + TextNeeded(type->pass);
      // A second line of an only-first type, such as the display name, is refused.
      if (type->onlyFirst) {
        if (*sawName) return "a second " + quoted + "; the file holds one display name";
        *sawName = true;
      }
      entry->text = value;
      break;
    case RecordStrings::TextAndFile: {
      // The file name is what follows the last "\"; the folder is everything before it.
      size_t slash = value.rfind('\\');
      entry->text = slash == std::string::npos ? std::string() : value.substr(0, slash);
      entry->file = slash == std::string::npos ? value : value.substr(slash + 1);
      if (entry->file.empty()) {
        return quoted + " needs a shortcut's file name, as in My App\\App.lnk";
      }
      break;
    }
    case RecordStrings::RootAndText: {
      std::string rootName;
      // "HKLM Software\App" gives kRootLocalMachine and "Software\App".
      SplitWord(value, &rootName, &entry->text);
      if (rootName.empty()) {
        return quoted + " needs a root and a subkey, as in HKLM Software\\App";
      }
      if (!ParseRootName(rootName, &entry->root)) {
        return "unknown registry root " + QuotedShort(rootName, 40) +
               " (HKCR, HKCU, HKLM, HKU, HKCC or 0x and hex digits)";
      }
      if (entry->text.empty()) return quoted + " needs a subkey path after the root";
      break;
    }
    case RecordStrings::ScopeAndUser: {
      std::string scopeName;
      SplitWord(value, &scopeName, &entry->text);
      // The scope words are matched case-sensitively, unlike root names. per-machine may omit the
      // SID; per-user may not.
      if (scopeName == "per-user") {
        entry->root = kScopePerUser;
      } else if (scopeName == "per-machine") {
        entry->root = kScopePerMachine;
      } else {
        return quoted + " needs per-user or per-machine, then the installing user's SID";
      }
      if (entry->root == kScopePerUser && entry->text.empty())
        return "\"scope per-user\" needs the installing user's SID, as in " +
               std::string(kSidExample);
      if (!entry->text.empty() && !IsSidText(entry->text.c_str()))
        return quoted + " user " + QuotedShort(entry->text, 40) + " is not a SID's text, as in " +
               kSidExample;
      // The duplicate test comes after validation, so a malformed scope line never sets sawScope
      // and a later valid one is still accepted.
      if (*sawScope) return "a second " + quoted + "; the file holds one scope";
      *sawScope = true;
      break;
    }
  }
  return std::string();
}

}  // namespace

bool ParseRootName(const std::string& name, uint32_t* root) {
  static const struct {
    const char* shortName;
    const char* longName;
    uint32_t value;
  } kRoots[] = {
      {"HKCR", "HKEY_CLASSES_ROOT", kRootClassesRoot},
      {"HKCU", "HKEY_CURRENT_USER", kRootCurrentUser},
      {"HKLM", "HKEY_LOCAL_MACHINE", kRootLocalMachine},
      {"HKU", "HKEY_USERS", kRootUsers},
      {"HKCC", "HKEY_CURRENT_CONFIG", kRootCurrentConfig},
  };
  for (const auto& r : kRoots) {
    if (EqualsIgnoringCase(name, r.shortName) || EqualsIgnoringCase(name, r.longName)) {
      *root = r.value;
      return true;
    }
  }
  // The hex form is "0x" plus 1 to 8 digits, so the value always fits in 32 bits. "0X80000002"
  // yields 0x80000002.
  if (name.size() < 3 || name.size() > 10 || name[0] != '0' || Lower(name[1]) != 'x') {
    return false;
  }
  uint32_t value = 0;
  for (size_t i = 2; i < name.size(); ++i) {
    char c = Lower(name[i]);
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      return false;
    }
    value = value << 4 | digit;
  }
  *root = value;
  return true;
}

bool ParseManifest(const char* text, size_t size, std::vector<UninstallEntry>* entries,
                   std::vector<ManifestError>* errors) {
  size_t at = 0;
  // A byte-order mark that an editor put in front of the first line.
  if (size >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) at = 3;
  bool sawName = false, sawScope = false;
  std::string languages = " ";
  bool ok = true;
  // Every line is counted, blank and comment lines included, so error numbers match an editor's.
  for (size_t lineNumber = 1; at < size; ++lineNumber) {
    const char* nl = static_cast<const char*>(memchr(text + at, '\n', size - at));
    // The last line may lack a newline. at then passes size and the loop ends; a final "\n" adds
    // no empty line.
    size_t end = nl ? static_cast<size_t>(nl - text) : size;
    std::string line(text + at, end - at);
    at = end + 1;

    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    size_t last = line.size();
    while (last > first && (IsBlank(line[last - 1]) || line[last - 1] == '\r')) --last;
    line = line.substr(first, last - first);
    if (line.empty() || line[0] == '#') continue;

    std::string message;
    UninstallEntry entry;
    // The NUL test comes before the UTF-8 test, which gives a NUL byte its own message.
    if (line.find('\0') != std::string::npos) {
      message = "holds a NUL byte, which would end the string early";
    } else if (!IsValidUtf8(line.data(), line.size())) {
      message = "is not valid UTF-8 text; write the manifest in UTF-8";
    } else {
      message = ParseEntry(line, &sawName, &sawScope, &languages, &entry);
    }
    // A failed entry is dropped and the result turns false, but later lines are still parsed.
    if (message.empty()) {
      entries->push_back(std::move(entry));
    } else {
      errors->push_back({lineNumber, message});
      ok = false;
    }
  }
  return ok;
}
