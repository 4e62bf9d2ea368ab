#pragma once
// The names the launcher gives its temporary copy and the copy's private directory, and
// the copy's command line. No Windows calls, so the formats are tested on the host.

#include <cstddef>
#include <cstdint>

#include "base/text_buffer.h"

constexpr size_t kCopyNameLength = 48;       // "RERUZOVE-…-…-…-xxxxxxxx.exe"
constexpr size_t kCopyCommandLimit = 32767;  // what CreateProcess takes, terminator included

// The copy's full path into out (size bytes): the temporary path, one "\" unless it
// already ends in one, and the name made of nine draws and the tick count. draws[0] is
// the first number drawn; it fills the last field, the ninth fills the first. False
// when the path would not fit.
bool FormatCopyPath(const char* tempPath, uint32_t tickCount, const int draws[9], char* out,
                    size_t size);

// The copy's private directory into out (size bytes): the temporary path, one "\"
// unless it already ends in one, and "RERUZOVE-" with the tick count and four draws.
// False when the path would not fit.
bool FormatPrivateDirectory(const char* tempPath, uint32_t tickCount, const int draws[4], char* out,
                            size_t size);

// "reruzove /T " and the launcher's command line (valid UTF-8), whole, into out. False
// when its UTF-16 form would not fit kCopyCommandLimit or memory is short: the copy never
// gets a shortened line.
bool FormatCopyCommandLine(const char* launcherCommandLine, TextBuffer* out);
