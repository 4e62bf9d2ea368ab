// Fuzzes the uninstall-info manifest parser with any bytes. Beyond not crashing: errors
// and entries agree, every entry that parsed writes a file the program's reader reads
// back whole and unchanged, and after --sort's order the check finds nothing listed
// before something inside it and no misplaced name.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "removal/format/utf8_text.h"
#include "tools/uninstall-info/info_check.h"
#include "tools/uninstall-info/info_dump.h"
#include "tools/uninstall-info/manifest.h"
#include "tools/uninstall-info/removal_order.h"
#include "tools/uninstall-info/uninstall_info_writer.h"

namespace {

void Require(bool condition) {
  if (!condition) abort();
}

void WriteAndReadBack(const std::vector<UninstallEntry>& entries, bool sorted) {
  UninstallInfoWriter writer;
  for (const UninstallEntry& e : entries) Require(writer.Add(e));
  const std::vector<uint8_t>& bytes = writer.bytes();
  uint32_t size = static_cast<uint32_t>(bytes.size());
  UninstallInfo info = ReadUninstallInfo(bytes.data(), size);
  Require(info.damage == Damage::None && info.validEnd == size);
  bool nameFirst = !entries.empty() && entries[0].type == REC_APP_NAME;
  Require((info.appName != nullptr) == nameFirst);

  uint32_t cursor = 0;
  UninstallRecord r;
  size_t i = 0;
  while (NextRecord(info, &cursor, &r)) {
    Require(i < entries.size());
    const UninstallEntry& e = entries[i++];
    // The entry's type, or its UTF-8 twin, which text beyond ASCII always takes.
    Require(TypeInEncoding(r.type, TextEncoding::Ansi) == e.type);
    bool ascii = IsAscii(e.text.data(), e.text.size()) && IsAscii(e.file.data(), e.file.size());
    Require(ascii || EncodingOf(r.type) == TextEncoding::Utf8);
    if (PassOf(r.type) == RecordPass::None && r.offset != 0) continue;  // not read where it stands
    Require(r.text && e.text == r.text);
    if (PassOf(r.type) == RecordPass::StartMenuIcons) Require(r.file && e.file == r.file);
    if (InRegistryPass(r.type)) Require(r.root == e.root);
  }
  Require(i == entries.size());

  CheckReport report = CheckUninstallInfo(bytes.data(), size, kTypicalProgramsFolder);
  for (const CheckProblem& p : report.problems) {
    Require(p.line.find('\n') == std::string::npos);
    if (sorted) {
      Require(p.finding != Finding::ListedBeforeInner && p.finding != Finding::MisplacedName);
    }
  }
  bool damaged = true;
  DumpUninstallInfo(bytes.data(), size, &damaged);
  Require(!damaged);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<UninstallEntry> entries;
  std::vector<ManifestError> errors;
  bool ok = ParseManifest(reinterpret_cast<const char*>(data), size, &entries, &errors);
  Require(ok == errors.empty());
  for (const ManifestError& e : errors) {
    Require(e.line >= 1 && !e.message.empty() && e.message.find('\n') == std::string::npos);
  }
  WriteAndReadBack(entries, false);
  SortForRemoval(&entries);
  WriteAndReadBack(entries, true);
  return 0;
}
