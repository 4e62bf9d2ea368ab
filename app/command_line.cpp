#include "app/command_line.h"

namespace {

bool IsBlankOrControl(unsigned char c) { return c >= 1 && c <= 32; }

}  // namespace

const char* SkipProgramName(const char* fullCommandLine, LeadByteTest isLeadByte) {
  const char* p = fullCommandLine;
  bool inQuotes = false;
  while (*p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!inQuotes && IsBlankOrControl(c)) break;
    if (c == '"') inQuotes = !inQuotes;
    // A lead byte carries its trail byte, which may look like a quote or a blank;
    // a lead byte at the very end must not carry the terminator.
    if (isLeadByte && isLeadByte(c) && p[1]) ++p;
    ++p;
  }
  while (IsBlankOrControl(static_cast<unsigned char>(*p))) ++p;
  return p;
}

ModeChoice ChooseMode(const char* commandLine) {
  const char* p = commandLine;
  while (IsWhiteSpace(*p)) ++p;
  if (p[0] == '/' && p[1] == 'T') {
    p += 2;
    while (IsWhiteSpace(*p)) ++p;
    return {StartMode::Removal, p};
  }
  if (commandLine[0] == '\0') return {StartMode::Notice, commandLine};
  return {StartMode::Launcher, commandLine};
}
