#include "removal/shared/switches.h"

#include "base/bounded_format.h"
#include "base/text_chars.h"
#include "res/messages.h"

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The token's first n characters are the name, without regard to case.
bool Named(const char* token, size_t n, const char* name) {
  size_t i = 0;
  for (; i < n && name[i]; ++i)
    if (Upper(token[i]) != name[i]) return false;
  return i == n && name[i] == '\0';
}

// The end of a token: the first blank outside double quotes.
const char* TokenEnd(const char* p) {
  bool quoted = false;
  for (; *p; ++p) {
    if (*p == '"')
      quoted = !quoted;
    else if (!quoted && IsWhiteSpace(*p))
      break;
  }
  return p;
}

}  // namespace

bool ParseSwitches(const char* text, Switches* out) {
  const char* p = text;
  for (;;) {
    while (IsWhiteSpace(*p)) ++p;
    if (*p != '/') break;
    const char* end = TokenEnd(p);
    size_t n = static_cast<size_t>(end - p);
    if (Named(p, n, "/SILENT")) {
      if (out->quietness == Quietness::Interactive) out->quietness = Quietness::Silent;
    } else if (Named(p, n, "/VERYSILENT") || Named(p, n, "/S")) {
      out->quietness = Quietness::VerySilent;
    } else if (Named(p, n, "/SUPPRESSMSGBOXES")) {
      out->suppressBoxes = true;
    } else if (Named(p, n, "/NORESTART")) {
      out->noRestart = true;
    } else if (Named(p, n, "/ELEVATED")) {
      out->elevated = true;
    } else if (Named(p, n, "/SP-") || Named(p, n, "/NOCANCEL")) {
      // Nothing to change: no start-up prompt is ever shown, and once the removal runs
      // neither Escape nor closing the dialog stops it.
    } else if (Named(p, n, "/LOG")) {
      out->log = true;
    } else if (n > 5 && Named(p, 5, "/LOG=")) {
      out->log = true;
      const char* value = p + 5;
      const char* valueEnd = end;
      if (*value == '"') {
        ++value;
        if (valueEnd > value && valueEnd[-1] == '"') --valueEnd;
      }
      out->logPath = value;
      out->logPathLength = static_cast<size_t>(valueEnd - value);
    } else if (n > 6 && Named(p, 6, "/LANG=")) {
      out->lang = p + 6;
      out->langLength = n - 6;
    } else {
      out->unknown = p;
      out->unknownLength = n;
      out->rest = end;
      return false;
    }
    p = end;
  }
  out->rest = p;
  return true;
}

void FormatUnknownSwitch(const Switches& switches, char* out, size_t size) {
  FormatBounded(out, size, msg::kUnknownSwitch, static_cast<int>(switches.unknownLength),
                switches.unknown);
}
