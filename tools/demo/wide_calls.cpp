/*
 * Wraps the wide-character Windows calls the demo needs behind UTF-8 strings: each function
 * converts its text arguments with Wide, calls the system and turns any text it gets back into
 * UTF-8 with Utf8. File paths pass through LongForm, and registry opens add the view flag from
 * testkit::ViewFor, with each opened key closed before returning. Failures come back as false or
 * an empty string, not as error codes.
 */
#include "tools/demo/wide_calls.h"

#include <sddl.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "testkit.h"

namespace demo {

std::wstring Wide(const std::string& utf8) {
  // Both calls take an explicit length, so no terminating null is counted or copied. A conversion
  // the system refuses (n of 0) also yields an empty string.
  if (utf8.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], n,
                        nullptr, nullptr);
  return utf8;
}

// A character beyond the Basic Multilingual Plane counts as two here, being a surrogate pair.
size_t Utf16Length(const std::string& utf8) { return Wide(utf8).size(); }

bool FitsAnsiCodePage(const std::string& utf8) {
  std::wstring wide = Wide(utf8);
  if (wide.empty()) return true;
  BOOL lost = FALSE;
  // Under WC_NO_BEST_FIT_CHARS an unmappable character becomes the default character and sets
  // lost, instead of being given a look-alike.
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                              static_cast<int>(wide.size()), nullptr, 0, nullptr, &lost);
  return n > 0 && !lost;
}

// The prefix lifts the MAX_PATH limit but also turns off path normalisation, so path must already
// be a full drive path with backslashes.
std::wstring LongForm(const std::string& path) { return L"\\\\?\\" + Wide(path); }

namespace {

DWORD Attributes(const std::string& path) { return GetFileAttributesW(LongForm(path).c_str()); }

}  // namespace

bool FileThere(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryThere(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeDirectories(const std::string& path) {
  // From the first folder below the drive's root (C:\) down.
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '\\') continue;
    std::string part = path.substr(0, i);
    if (!DirectoryThere(part) && !CreateDirectoryW(LongForm(part).c_str(), nullptr)) return false;
  }
  return true;
}

bool WriteFileBytes(const std::string& path, const std::string& text) {
  // CREATE_ALWAYS truncates an existing file, and a share mode of 0 keeps other opens out until
  // the handle is closed.
  HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // Empty text skips WriteFile, so written stays 0; that matches the size, and an empty file
  // counts as written.
  BOOL ok = text.empty() ||
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == text.size();
}

bool CreateKey(HKEY root, const std::string& subkey) {
  HKEY key;
  if (RegCreateKeyExW(root, Wide(subkey).c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS | testkit::ViewFor(root), nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool KeyThere(HKEY root, const std::string& subkey) {
  HKEY key;
  if (RegOpenKeyExW(root, Wide(subkey).c_str(), 0, KEY_READ | testkit::ViewFor(root), &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool SetStringValue(HKEY root, const std::string& subkey, const std::string& name,
                    const std::string& value) {
  HKEY key;
  if (RegOpenKeyExW(root, Wide(subkey).c_str(), 0, KEY_SET_VALUE | testkit::ViewFor(root), &key) !=
      ERROR_SUCCESS)
    return false;
  std::wstring data = Wide(value);
  LONG r = RegSetValueExW(key, Wide(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

bool ReadStringValue(HKEY root, const std::string& subkey, const std::string& name,
                     std::string* value) {
  HKEY key;
  if (RegOpenKeyExW(root, Wide(subkey).c_str(), 0, KEY_QUERY_VALUE | testkit::ViewFor(root),
                    &key) != ERROR_SUCCESS)
    return false;
  std::vector<wchar_t> data(4096, L'\0');
  // One character less than the buffer is offered, so the last element stays zero and Utf8, which
  // reads up to the first null, always finds an end. A longer value makes the query fail with
  // ERROR_MORE_DATA, and the function returns false.
  DWORD type = 0, size = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
  LONG r = RegQueryValueExW(key, Wide(name).c_str(), nullptr, &type,
                            reinterpret_cast<BYTE*>(data.data()), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_SZ) return false;
  *value = Utf8(data.data());
  return true;
}

namespace {

std::string ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path))) return std::string();
  return Utf8(path);
}

}  // namespace

std::string ProgramsFolder() { return ShellFolder(CSIDL_PROGRAMS); }

std::string ProgramFilesFolder() {
  return ShellFolder(testkit::ProgramIsPe32() ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES);
}

std::string LocalAppDataFolder() { return ShellFolder(CSIDL_LOCAL_APPDATA); }

std::string RunnerSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
  // The buffer has room for the TOKEN_USER and the largest SID it can point to; the alignment lets
  // the buffer be read as a TOKEN_USER.
  alignas(8) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  wchar_t* text = nullptr;
  std::string sid;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text))
    sid = Utf8(text);
  LocalFree(text);
  CloseHandle(token);
  return sid;
}

std::string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return "<no control>";
  wchar_t text[4096];
  // WM_GETTEXT reads another process's window text too, which GetWindowText does not.
  LRESULT n = SendMessageW(control, WM_GETTEXT, sizeof text / sizeof text[0],
                           reinterpret_cast<LPARAM>(text));
  // n is the number of characters copied, not counting the null, so the text is cut to exactly
  // that length.
  return Utf8(std::wstring(text, static_cast<size_t>(n)));
}

void WriteOut(const std::string& utf8) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle. WriteConsoleW then prints the UTF-16 text
  // whatever the console's code page, while a redirected stream gets the raw UTF-8 bytes below.
  if (out != INVALID_HANDLE_VALUE && out != nullptr && GetConsoleMode(out, &mode)) {
    std::wstring wide = Wide(utf8);
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  fwrite(utf8.data(), 1, utf8.size(), stdout);
  fflush(stdout);
}

}  // namespace demo
