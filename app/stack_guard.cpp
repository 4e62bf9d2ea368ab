#include <windows.h>

#include "app/startup.h"
#include "base/random_bytes.h"
#include "removal/shared/exit_codes.h"

// Zero while the process starts, until SetStackGuard, which runs before any function that
// checks it, draws it.
uintptr_t __stack_chk_guard;

namespace {

// Filled by the generator apart from the guard itself, so that no function that checks
// the guard runs while it changes.
uintptr_t freshGuard;

// Ends the process in the kernel with STATUS_STACK_BUFFER_OVERRUN and code in the
// exception's first parameter: no handler or filter of the process runs.
[[noreturn]] __attribute__((always_inline)) inline void FastFail(unsigned code) {
  __asm__ __volatile__("int $0x29" : : "c"(code) : "memory");
  __builtin_unreachable();
}

}  // namespace

__attribute__((no_stack_protector)) void SetStackGuard() {
  // A zero guard is drawn again, since an overrun of zero bytes would pass it. A
  // generator that gives nothing ends the process: its guard would be one anyone knows.
  for (int draw = 0; draw < 4; ++draw) {
    if (!FillRandom(&freshGuard, sizeof freshGuard)) break;
    if (freshGuard != 0) {
      __stack_chk_guard = freshGuard;
      return;
    }
  }
  ExitProcess(kExitFatal);
}

void __stack_chk_fail() {
  // Windows 7 knows no fast fail, where the interrupt would raise an ordinary exception
  // that handlers could see: there the process is terminated with the same status.
  if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE))
    FastFail(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE);
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_trap();
}
