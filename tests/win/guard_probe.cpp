// Started by the start-up tests. Sets the stack guard as the program's entry does, then
// either ends with the guard's low 32 bits as its exit code (no argument), or ("overrun")
// overruns a buffer of a function that checks the guard, which must end the process with
// STATUS_STACK_BUFFER_OVERRUN before that function returns.

#include <windows.h>

#include <cstring>

#include "app/startup.h"

namespace {

__attribute__((noinline)) void Overrun(const char* text) {
  char small[8];
  // The length is hidden from the compiler and the buffer is handed to the system, so the
  // copy is made as written.
  volatile size_t length = strlen(text) + 1;
  memcpy(small, text, length);
  OutputDebugStringA(small);
}

}  // namespace

// Checks no guard itself, since the guard changes while it runs.
__attribute__((no_stack_protector)) int main(int argc, char** argv) {
  SetStackGuard();
  if (argc == 2 && strcmp(argv[1], "overrun") == 0) {
    Overrun("a text far longer than eight bytes, which runs over the guard and past it");
    return 1;
  }
  return static_cast<int>(static_cast<DWORD>(__stack_chk_guard));
}
