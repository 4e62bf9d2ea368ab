#include <windows.h>

#include "app/startup.h"
#include "removal/system_places.h"

// Its value while the process starts, and if the system's generator ever gives nothing:
// a zero, a line feed and 0xff, bytes that end the string copies an overrun comes from.
uintptr_t __stack_chk_guard = 0xff0a0000u;

namespace {

// Filled by the generator apart from the guard itself, so that no function that checks
// the guard runs while it changes.
uintptr_t freshGuard;

}  // namespace

__attribute__((no_stack_protector)) void SetStackGuard() {
  if (FillRandom(&freshGuard, sizeof freshGuard) && freshGuard != 0) {
    __stack_chk_guard = freshGuard;
  }
}

void __stack_chk_fail() {
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_trap();
}
