// A shell folder handler that a test names in a desktop.ini, to see which processes load
// it: each that does appends its own file name to a marker file. It makes no objects.
#include <windows.h>

namespace {

constexpr char kMarker[] = "C:\\rz-handler-loaded.txt";

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  char line[MAX_PATH + 2];
  DWORD n = GetModuleFileNameA(nullptr, line, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) n = 0;
  line[n++] = '\r';
  line[n++] = '\n';
  HANDLE marker = CreateFileA(kMarker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(marker, line, n, &written, nullptr);
    CloseHandle(marker);
  }
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID, void** out) {
  *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
