#include "removal/log/log_opening.h"

#include "base/bounded_format.h"
#include "base/wide_text.h"
#include "res/messages.h"

namespace {

const char* QuietnessName(Quietness q) {
  return q == Quietness::VerySilent ? "/VERYSILENT" : q == Quietness::Silent ? "/SILENT" : "none";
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
  log->Line("Removal of ", switches.rest, " started; quiet: ", QuietnessName(switches.quietness),
            nullptr);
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
