#include "removal/log/log_opening.h"

#include "base/bounded_format.h"
#include "base/wide_text.h"
#include "res/messages.h"

namespace {

const char* QuietnessName(Quietness q) {
  return q == Quietness::VerySilent ? "/VERYSILENT" : q == Quietness::Silent ? "/SILENT" : "none";
}

// The Windows version as this program sees it, "Windows 10.0.19045": GetVersionEx answers
// with what the manifest's supportedOS entries allow (10.0 on Windows 10 and 11, 6.2 on
// those for a program that names none past Windows 8), the version the system's
// compatibility shims go by. RtlGetVersion would give the true one whatever the manifest.
void FormatWindowsVersion(char* text, size_t size) {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  BOOL known = GetVersionExW(&info);
#pragma GCC diagnostic pop
  if (!known) {
    lstrcpynA(text, "Windows of an unknown version", static_cast<int>(size));
    return;
  }
  FormatBounded(text, size, "Windows %lu.%lu.%lu", info.dwMajorVersion, info.dwMinorVersion,
                info.dwBuildNumber);
}

}  // namespace

bool StartRunLog(const Switches& switches, bool hidden, RunLog* log, char* text, size_t size) {
  char logPath[kUtf8PathBytes] = "";
  // A path too long to hold is never cut to another file's name: it is refused too.
  bool logFits = !switches.logPath || switches.logPathLength < kUtf8PathBytes;
  if (switches.logPath)
    lstrcpynA(logPath, switches.logPath,
              static_cast<int>(logFits ? switches.logPathLength + 1 : kUtf8PathBytes));
  RunLog::Opening opening = RunLog::NotOpened;
  if (switches.log) opening = logFits ? log->Open(logPath[0] ? logPath : nullptr) : RunLog::Refused;
  if (opening == RunLog::Refused || opening == RunLog::OtherOwner) {
    FormatBounded(text, size,
                  opening == RunLog::OtherOwner ? msg::kLogOtherOwner : msg::kLogRefused, logPath);
    return false;
  }
  char version[48];
  FormatWindowsVersion(version, sizeof version);
  log->Line("Removal of ", switches.rest, " started; quiet: ", QuietnessName(switches.quietness),
            "; ", version, nullptr);
  if (hidden) log->Line("The window station is not visible: the run shows no window", nullptr);
  if (switches.noRestart)
    log->Line(
        "/NORESTART: this program never restarts the computer; exit code 3010 says when a "
        "restart would complete the removal",
        nullptr);
  return true;
}

void EndRunLog(RunLog* log, int code) {
  char end[64];
  FormatBounded(end, sizeof end, "Removal ended; exit code %d", code);
  log->Line(end, nullptr);
}
