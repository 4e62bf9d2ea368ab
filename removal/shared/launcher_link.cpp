#include "removal/shared/launcher_link.h"

#include <cstdint>

#include "base/bounded_format.h"
#include "removal/shared/exit_codes.h"

namespace {

constexpr char kVariable[] = "RERUZOVE_LAUNCHER_LINK";

}  // namespace

bool LauncherLink::Create() {
  // Filled in field by field: an initialiser list would be copied from writable data.
  SECURITY_ATTRIBUTES inherit;
  inherit.nLength = sizeof inherit;
  inherit.lpSecurityDescriptor = nullptr;
  inherit.bInheritHandle = TRUE;
  event_.Reset(CreateEventA(&inherit, TRUE, FALSE, nullptr));
  mapping_.Reset(
      CreateFileMappingA(INVALID_HANDLE_VALUE, &inherit, PAGE_READWRITE, 0, sizeof(LONG), nullptr));
  if (!event_.Valid() || !mapping_.Valid()) return false;
  slot_ = static_cast<volatile LONG*>(
      MapViewOfFile(mapping_.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
  if (!slot_) return false;
  char value[64];
  FormatBounded(value, sizeof value, "%llx:%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(event_.Get())),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(mapping_.Get())));
  return SetEnvironmentVariableA(kVariable, value) != FALSE;
}

DWORD LauncherLink::WaitForCopy(HANDLE copyProcess) {
  HANDLE both[2] = {event_.Get(), copyProcess};
  DWORD which = WaitForMultipleObjects(2, both, FALSE, INFINITE);
  if (which == WAIT_OBJECT_0) return static_cast<DWORD>(*slot_);
  // The copy reports on every path it can take, so it was ended from outside (a crash,
  // a killed process) with its work cut short: some items are left.
  return kExitSomeLeft;
}

namespace {

// The hexadecimal number at text into *value; the first character after it, or null when
// there are no digits or more than 16. The runtime's own parser costs the program kilobytes.
const char* ReadHex(const char* text, uint64_t* value) {
  uint64_t v = 0;
  int digits = 0;
  for (;; ++text, ++digits) {
    char c = *text;
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) break;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  if (digits == 0 || digits > 16) return nullptr;
  *value = v;
  return text;
}

}  // namespace

bool LauncherLink::Adopt() {
  char value[64];
  DWORD n = GetEnvironmentVariableA(kVariable, value, sizeof value);
  if (n == 0 || n >= sizeof value) return false;
  SetEnvironmentVariableA(kVariable, nullptr);  // not handed on to anything this starts
  uint64_t event = 0, mapping = 0;
  const char* end = ReadHex(value, &event);
  if (!end || *end != ':') return false;
  end = ReadHex(end + 1, &mapping);
  if (!end || *end != '\0') return false;
  event_.Reset(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(event)));
  mapping_.Reset(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(mapping)));
  slot_ = static_cast<volatile LONG*>(
      MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, 0, 0, sizeof(LONG)));
  return slot_ != nullptr;
}

void LauncherLink::Report(int code) {
  if (reported_ || !slot_) return;
  reported_ = true;
  *slot_ = code;
  SetEvent(event_.Get());
}

void LauncherLink::Close() {
  if (slot_) UnmapViewOfFile(const_cast<LONG*>(slot_));
  slot_ = nullptr;
  mapping_.Reset();
  event_.Reset();
}
