#include "removal/format/record_refusal.h"

#include "removal/format/record_types.h"

Refusal RefusalOf(const UninstallRecord& record, const char* programs, LeadByteTest isLeadByte,
                  char* startMenuPath) {
  const char* text = record.text;
  switch (PassOf(record.type)) {
    case RecordPass::None:
      return Refusal::None;
    case RecordPass::Files:
      return FileFits(text) ? Refusal::None : Refusal::DoesNotFit;
    case RecordPass::Directories:
      // The system would read a wildcard as a pattern, and a path whose last part it trims
      // may name another directory: such a path is never removed.
      if (!DirectoryFits(text)) return Refusal::DoesNotFit;
      if (EndsTrimmed(text, isLeadByte)) return Refusal::TrimmedName;
      if (HasWildcard(text)) return Refusal::Wildcard;
      return Refusal::None;
    case RecordPass::StartMenuIcons:
    case RecordPass::StartMenuFolders: {
      const char* file = PassOf(record.type) == RecordPass::StartMenuIcons ? record.file : nullptr;
      // A name that adds nothing would address the Programs folder itself, and one that
      // climbs out of it something no installer put there.
      if (!StaysInsidePrograms(text, file, isLeadByte)) return Refusal::OutsidePrograms;
      if (!programs) return Refusal::NoProgramsFolder;
      // A part the system would trim may name another entry than the one it seems to.
      if (HasTrimmedPart(text, file, isLeadByte)) return Refusal::TrimmedName;
      char built[kPathBuffer];
      if (!BuildStartMenuPath(programs, text, file, startMenuPath ? startMenuPath : built,
                              isLeadByte))
        return Refusal::DoesNotFit;
      return Refusal::None;
    }
    case RecordPass::Registry:
      if (!IsPredefinedRoot(record.root)) return Refusal::RootNotAllowed;
      if (text[0] == '\0') return Refusal::EmptySubkey;
      return SubkeyFits(text) ? Refusal::None : Refusal::DoesNotFit;
  }
  return Refusal::None;
}
