#pragma once
// The names the launcher gives its temporary copy and the copy's clean-up value, and
// the copy's command line. No Windows calls, so the formats are tested on the host.

#include <cstddef>
#include <cstdint>

constexpr size_t kCopyNameLength = 48;       // "RERUZOVE-…-…-…-xxxxxxxx.exe"
constexpr size_t kCopyCommandBuffer = 270;  // the copy's command line, terminator included

// The copy's full path into out (size bytes): the temporary path, one "\" unless it
// already ends in one, and the name made of nine draws and the tick count. draws[0] is
// the first number drawn; it fills the last field, the ninth fills the first. False
// when the path would not fit.
bool FormatCopyPath(const char* tempPath, uint32_t tickCount, const int draws[9], char* out,
                    size_t size);

// The part of a path after its last "\", or the whole path when it has none.
const char* FileNamePart(const char* path);

// The RunOnce value's name and its command, which deletes the copy at the next logon.
// False when they would not fit.
bool FormatCleanupValue(const char* copyPath, char* name, size_t nameSize, char* command,
                        size_t commandSize);

// "reruzove /T " and the launcher's command line, cut to kCopyCommandBuffer - 1.
void FormatCopyCommandLine(const char* launcherCommandLine, char* out);
