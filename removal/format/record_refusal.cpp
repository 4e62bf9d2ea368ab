#include "removal/format/record_refusal.h"

#include "removal/format/path_forms.h"
#include "removal/format/record_types.h"

namespace {

// The rules of a file or directory path's form: the device namespace and a "\\?\" path
// the system would read otherwise without its prefix are never acted on, nor a share of
// this machine, whose server follows links the run cannot see, nor a path whose parts are
// not certain.
Refusal FormRefusal(const char* path, LeadByteTest isLeadByte) {
  if (IsDevicePath(path)) return Refusal::DevicePath;
  if (IsLiteralForm(path) && !LiteralFormIsPlain(path, isLeadByte)) return Refusal::LiteralNotPlain;
  if (NamesThisMachineByText(path, isLeadByte)) return Refusal::ThisMachine;
  if (HasSlashAfterLeadByte(path, isLeadByte)) return Refusal::SlashAfterLeadByte;
  return Refusal::None;
}

}  // namespace

Refusal RefusalOf(const UninstallRecord& record, const ProgramsFolderText& programs,
                  LeadByteTest isLeadByte, char* startMenuPath) {
  const char* text = record.text;
  const bool utf8 = EncodingOf(record.type) == TextEncoding::Utf8;
  if (utf8) isLeadByte = nullptr;  // no byte of UTF-8 text looks like a "\" it is not
  switch (PassOf(record.type)) {
    case RecordPass::None: return Refusal::None;
    case RecordPass::Files:
      if (!(utf8 ? LongFileFits(text) : FileFits(text))) return Refusal::DoesNotFit;
      return FormRefusal(text, isLeadByte);
    case RecordPass::Directories: {
      // The system would read a wildcard as a pattern, and a path whose last part it trims
      // may name another directory: such a path is never removed.
      if (!(utf8 ? LongDirectoryFits(text) : DirectoryFits(text))) return Refusal::DoesNotFit;
      Refusal form = FormRefusal(text, isLeadByte);
      if (form != Refusal::None) return form;
      if (EndsTrimmed(text, isLeadByte)) return Refusal::TrimmedName;
      if (HasWildcard(text)) return Refusal::Wildcard;
      return Refusal::None;
    }
    case RecordPass::StartMenuIcons:
    case RecordPass::StartMenuFolders: {
      const char* file = PassOf(record.type) == RecordPass::StartMenuIcons ? record.file : nullptr;
      if (HasSlashAfterLeadByte(text, isLeadByte) ||
          (file && HasSlashAfterLeadByte(file, isLeadByte)))
        return Refusal::SlashAfterLeadByte;
      // A name that adds nothing would address the Programs folder itself, and one that
      // climbs out of it something no installer put there.
      if (!StaysInsidePrograms(text, file, isLeadByte)) return Refusal::OutsidePrograms;
      const char* folder = utf8 ? programs.utf8 : programs.ansi;
      if (!folder) return Refusal::NoProgramsFolder;
      // The Start menu the user's shell shows is not the profile's: a folder of the user's
      // choosing, which the run does not act in, and the profile's is then not the one
      // the user sees.
      if (programs.elsewhere) return Refusal::ProgramsElsewhere;
      // A part the system would trim may name another entry than the one it seems to.
      if (HasTrimmedPart(text, file, isLeadByte)) return Refusal::TrimmedName;
      if (utf8) {
        return LongStartMenuPathFits(folder, text, file) ? Refusal::None : Refusal::DoesNotFit;
      }
      char built[kPathBuffer];
      if (!BuildStartMenuPath(folder, text, file, startMenuPath ? startMenuPath : built,
                              isLeadByte))
        return Refusal::DoesNotFit;
      return Refusal::None;
    }
    case RecordPass::Registry:
      if (!IsPredefinedRoot(record.root)) return Refusal::RootNotAllowed;
      if (text[0] == '\0') return Refusal::EmptySubkey;
      return (utf8 ? LongSubkeyFits(text) : SubkeyFits(text)) ? Refusal::None : Refusal::DoesNotFit;
  }
  return Refusal::None;
}
