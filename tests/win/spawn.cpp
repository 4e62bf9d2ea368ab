// Starts a command line and exits at once, the way the launcher starts its copy, so the
// program in removal mode finds a parent that ends. Usage:
//   spawn.exe PIDFILE EVENT COMMAND-LINE...
// writes the new process's id to PIDFILE and, unless EVENT is "-", waits until the
// named event is set before it exits. Exits 0 when the process started, 1 otherwise.

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Copies the next blank-separated token of *p into out and steps over it.
void NextToken(const char** p, char* out, size_t size) {
  while (**p == ' ') ++*p;
  size_t n = 0;
  while (**p && **p != ' ') {
    if (n + 1 < size) out[n++] = **p;
    ++*p;
  }
  out[n] = '\0';
  if (**p == ' ') ++*p;
}

}  // namespace

int main() {
  const char* p = GetCommandLineA();
  char self[MAX_PATH], pidFile[MAX_PATH], event[MAX_PATH];
  NextToken(&p, self, sizeof self);
  NextToken(&p, pidFile, sizeof pidFile);
  NextToken(&p, event, sizeof event);
  HANDLE go = strcmp(event, "-") ? CreateEventA(nullptr, TRUE, FALSE, event) : nullptr;

  char line[32768];
  snprintf(line, sizeof line, "%s", p);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 1;
  FILE* f = fopen(pidFile, "w");
  if (f) {
    fprintf(f, "%lu\n", static_cast<unsigned long>(pi.dwProcessId));
    fclose(f);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (go) WaitForSingleObject(go, 60000);
  return 0;
}
