/*
 * Loads the information file, reports a missing or unreadable one as a stopped run, logs where any
 * damage begins, then runs the removal passes.
 */
#include "removal/unattended/silent_run.h"

#include "base/bounded_format.h"
#include "removal/shared/exit_codes.h"
#include "res/messages.h"

int RunSilently(const char* infoPath, const RunSettings& settings) {
  uint8_t* block = nullptr;
  uint32_t size = 0;
  LoadResult loaded = LoadInfoFile(infoPath, &block, &size);
  if (loaded == LoadResult::NotFound) return StopNotInstalled(settings, nullptr, infoPath);
  if (const char* failure = LoadFailureText(loaded))
    return StopRun(settings, nullptr, failure, kExitFatal);
  UninstallInfo info = ReadUninstallInfo(block, size);
  RunProgress progress(settings);
  // A damaged file does not stop the run; the damage is marked on progress and logged with its
  // offset.
  if (info.damage != Damage::None) {
    progress.damaged = true;
    char line[128];
    FormatBounded(line, sizeof line, msg::kDamaged, info.damageOffset);
    settings.log->Line(line, nullptr);
  }
  RunPasses(info, infoPath, &progress, settings.launcherPath);
  return progress.ExitCode();
}
