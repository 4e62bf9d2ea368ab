/*
 * Shared helpers for the Windows tests: they find the program staged beside the test executable,
 * tell once per process whether it is PE32 or PE32+, and from that pick the registry view every
 * HKLM helper uses. Child starts, adopts, waits on and kills processes, and each timeout passes
 * through Scaled, so one environment variable slows every wait alike. On top of WaitUntil's
 * polling sit helpers that find windows and message boxes, read or press their controls, and
 * compare screen pixels with the art the program draws. File, registry, pending-deletion and
 * temp-copy helpers let tests set up a run and check what it left behind.
 */
#include "testkit.h"

#include "removal/dialog/dialog_art.h"
#include "res/resource.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testkit {

// The directory of the running test executable, with its trailing backslash, so callers append a
// file name straight on (reruzove.exe, spawn.exe, the handler DLLs).
std::string StageDir() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\') + 1);
}

std::string ProgramPath() { return StageDir() + "reruzove.exe"; }

namespace {

// The optional header's magic of the file's PE header (0x10b PE32, 0x20b PE32+); 0 when
// the file is no PE file.
WORD PeMagic(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return 0;
  IMAGE_DOS_HEADER dos = {};
  DWORD signature = 0;
  IMAGE_FILE_HEADER file = {};
  WORD magic = 0;
  // Reads the DOS header, seeks to e_lfanew, and checks the NT signature. It then reads the file
  // header and the first WORD after it, which is the optional header's magic; a short read or a
  // wrong signature gives 0.
  bool ok = fread(&dos, sizeof dos, 1, f) == 1 && dos.e_magic == IMAGE_DOS_SIGNATURE &&
            fseek(f, dos.e_lfanew, SEEK_SET) == 0 &&
            fread(&signature, sizeof signature, 1, f) == 1 && signature == IMAGE_NT_SIGNATURE &&
            fread(&file, sizeof file, 1, f) == 1 && fread(&magic, sizeof magic, 1, f) == 1;
  fclose(f);
  return ok ? magic : 0;
}

// RZ_PROGRAM_KIND may only be pe32 or pe32plus. When it is set and a program is staged, it must
// agree with the file's magic. Any disagreement ends the whole test process with code 3, because
// every HKLM view depends on this answer.
bool ReadProgramKind() {
  const char* named = getenv("RZ_PROGRAM_KIND");
  if (named && strcmp(named, "pe32") != 0 && strcmp(named, "pe32plus") != 0) {
    fprintf(stderr, "testkit: RZ_PROGRAM_KIND is \"%s\", not pe32 or pe32plus\n", named);
    exit(3);
  }
  // A run that stages no program (a benchmark's layout alone) goes by the rig's word.
  if (named && GetFileAttributesA(ProgramPath().c_str()) == INVALID_FILE_ATTRIBUTES)
    return strcmp(named, "pe32") == 0;
  WORD magic = PeMagic(ProgramPath());
  if (magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC && magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
    fprintf(stderr, "testkit: %s is no PE32 or PE32+ file\n", ProgramPath().c_str());
    exit(3);
  }
  bool pe32 = magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC;
  if (named && strcmp(named, pe32 ? "pe32" : "pe32plus") != 0) {
    fprintf(stderr, "testkit: the rig staged a %s, but reruzove.exe is a %s\n", named,
            pe32 ? "PE32" : "PE32+");
    exit(3);
  }
  return pe32;
}

}  // namespace

bool ProgramIsPe32() {
  // A function-local static, so the file and the variable are read on the first call only, and any
  // exit happens then.
  static const bool pe32 = ReadProgramKind();
  return pe32;
}

// A PE32 program sees the 32-bit registry view, so tests read and write HKLM keys where the
// program itself does.
REGSAM ProgramView() { return ProgramIsPe32() ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

// Only HKLM gets a view flag; every other root passes 0.
REGSAM ViewFor(HKEY root) { return root == HKEY_LOCAL_MACHINE ? ProgramView() : 0; }

// A child still running when its test ends is killed, so a failed test leaves no process behind;
// the handle is closed either way.
Child::~Child() {
  if (process_) {
    if (Running()) Kill();
    CloseHandle(process_);
  }
}

bool Child::Start(const std::string& application, const std::string& commandLine,
                  const char* currentDir) {
  return StartIn(nullptr, currentDir, application, commandLine);
}

bool Child::StartOn(const char* desktop, const std::string& application,
                    const std::string& commandLine) {
  return StartIn(desktop, nullptr, application, commandLine);
}

// A null desktop leaves lpDesktop null, which starts the child on the caller's desktop. An empty
// application name passes null, so the first token of the command line names the program. The
// command line is copied into a writable buffer because CreateProcess takes a non-const one.
bool Child::StartIn(const char* desktop, const char* currentDir, const std::string& application,
                    const std::string& commandLine) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.lpDesktop = const_cast<char*>(desktop);
  PROCESS_INFORMATION pi = {};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), line.data(), nullptr,
                      nullptr, FALSE, 0, nullptr, currentDir, &si, &pi))
    return false;
  // Only the process handle is kept, for Wait, Running and Kill.
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  return true;
}

// Starts the program with the linked token of this process's token, duplicated as a primary token
// for CreateProcessAsUserA. It returns false when the token cannot be read or duplicated, or when
// the start fails.
bool Child::StartLimited(const std::string& application, const std::string& commandLine,
                         const char* desktop) {
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &own)) return false;
  TOKEN_LINKED_TOKEN linked = {};
  DWORD size = 0;
  bool got = GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size) != FALSE;
  CloseHandle(own);
  if (!got) return false;
  HANDLE primary = nullptr;
  bool made = DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation,
                               TokenPrimary, &primary) != FALSE;
  CloseHandle(linked.LinkedToken);
  if (!made) return false;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.lpDesktop = const_cast<char*>(desktop);
  PROCESS_INFORMATION pi = {};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  bool started = CreateProcessAsUserA(primary, application.c_str(), line.data(), nullptr, nullptr,
                                      FALSE, 0, nullptr, nullptr, &si, &pi) != FALSE;
  CloseHandle(primary);
  if (!started) return false;
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  return true;
}

// Returns the TOKEN_ELEVATION_TYPE as an int (1 default, 2 full, 3 limited), or 0 when the token
// cannot be opened or read, since 0 is no valid type.
int ElevationTypeOf(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return 0;
  TOKEN_ELEVATION_TYPE type = {};
  DWORD size = 0;
  bool read = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size) != FALSE;
  CloseHandle(token);
  return read ? static_cast<int>(type) : 0;
}

std::string RunnerSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
  // TOKEN_USER points at a SID stored after it in the same buffer, so the buffer holds the struct
  // plus the largest SID; alignas keeps the struct aligned.
  alignas(8) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  std::string result;
  char* text = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
      ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
    result = text;
    LocalFree(text);
  }
  CloseHandle(token);
  return result;
}

// The wide form, for names the ANSI code page cannot hold.
bool Child::StartWide(const std::wstring& application, const std::wstring& commandLine) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  return true;
}

// RZ_TEST_TIME_SCALE multiplies every timeout and is read once. An unset value, one over 15
// characters, or a number outside 1..100 gives 1. For example, with a scale of 3, Wait(60000)
// waits 180000 ms. INFINITE is passed through unchanged.
DWORD Scaled(DWORD timeoutMs) {
  static const DWORD scale = [] {
    char text[16];
    DWORD n = GetEnvironmentVariableA("RZ_TEST_TIME_SCALE", text, sizeof text);
    // A result of sizeof text or more is the size the value needs, meaning the buffer was too
    // small.
    if (n == 0 || n >= sizeof text) return DWORD{1};
    unsigned long value = strtoul(text, nullptr, 10);
    return value >= 1 && value <= 100 ? static_cast<DWORD>(value) : DWORD{1};
  }();
  return timeoutMs == INFINITE ? timeoutMs : timeoutMs * scale;
}

DWORD Child::Wait(DWORD timeoutMs) {
  // A timeout returns STILL_ACTIVE, the same code a running process reports.
  if (WaitForSingleObject(process_, Scaled(timeoutMs)) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_, &code);
  return code;
}

// Starts spawn.exe with a pid file named from this process's id and a serial, so calls and
// parallel test processes never share a file. The line also carries the hold event name (or "-")
// and the command to run. The pid read from the file is then adopted.
bool Child::StartOrphan(const std::string& commandLine, const char* holdEvent, bool limited) {
  static int serial = 0;
  std::string pidFile = StageDir() + "spawn-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(++serial) + ".pid";
  DeleteFileA(pidFile.c_str());
  Child spawner;
  std::string spawn = StageDir() + "spawn.exe",
              line =
                  "spawn.exe " + pidFile + " " + (holdEvent ? holdEvent : "-") + " " + commandLine;
  if (!(limited ? spawner.StartLimited(spawn, line) : spawner.Start(spawn, line))) return false;
  DWORD pid = 0;
  bool written = WaitUntil([&] {
    FILE* f = fopen(pidFile.c_str(), "r");
    if (!f) return false;
    unsigned long value = 0;
    bool ok = fscanf(f, "%lu", &value) == 1;
    fclose(f);
    // A file that exists but is not yet written fails fscanf, so polling goes on until a number is
    // read.
    pid = static_cast<DWORD>(value);
    return ok;
  });
  // Without a hold event the spawner is expected to finish, and it is waited for here.
  if (!holdEvent) spawner.Wait();
  if (!written || !Adopt(pid)) return false;
  // The spawner is left running while it holds; its handle closes here.
  if (holdEvent) {
    // With a hold event, nulling process_ keeps the spawner's destructor from killing it while it
    // holds.
    CloseHandle(spawner.process_);
    spawner.process_ = nullptr;
  }
  return true;
}

// The rights cover Wait and Running (SYNCHRONIZE), GetExitCodeProcess (query) and Kill
// (terminate).
bool Child::Adopt(DWORD pid) {
  process_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
  pid_ = pid;
  return process_ != nullptr;
}

// A zero-length wait: WAIT_TIMEOUT means the process handle is not yet signalled.
bool Child::Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

void Child::Kill() {
  // The process is killed with exit code 99, then waited for so it has really gone before the
  // handle is used or closed.
  TerminateProcess(process_, 99);
  WaitForSingleObject(process_, Scaled(kWait));
}

// Polls every 10 ms. The condition is checked before the clock, so it runs at least once even with
// a zero timeout. Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  timeoutMs = Scaled(timeoutMs);
  DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(10);
  }
}

namespace {

// Carries the filters into the EnumWindows callback and the match back out; a null caption or
// class, or a pid of 0, means no filter on that field.
struct Search {
  const char* caption;
  const char* className;
  DWORD pid;
  HWND found;
};

// Hidden windows are skipped. Caption and class are compared exactly with lstrcmpA. Returning
// FALSE stops the enumeration at the first match.
BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  Search* s = reinterpret_cast<Search*>(param);
  if (!IsWindowVisible(window)) return TRUE;
  if (s->pid) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != s->pid) return TRUE;
  }
  char text[256];
  GetWindowTextA(window, text, sizeof text);
  if (s->caption && lstrcmpA(text, s->caption) != 0) return TRUE;
  if (s->className) {
    char cls[256];
    GetClassNameA(window, cls, sizeof cls);
    if (lstrcmpA(cls, s->className) != 0) return TRUE;
  }
  s->found = window;
  return FALSE;
}

}  // namespace

// Only top-level windows are searched, and the first visible match in enumeration order is
// returned, or null if none matches.
HWND FindTopWindow(const char* caption, const char* className, DWORD pid) {
  Search s = {caption, className, pid, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND WaitForWindow(const char* caption, const char* className, DWORD pid, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTopWindow(caption, className, pid)) != nullptr; }, timeoutMs);
  return found;
}

// A window that is hidden counts as gone as well as one that is destroyed.
bool WaitForWindowGone(HWND window, DWORD timeoutMs) {
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

std::string WindowText(HWND window) {
  char text[4096];
  // WM_GETTEXT reads another process's window text too, which GetWindowText does not.
  LRESULT n = SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  // The text comes back in a 4096-byte buffer; n is the number of characters copied, without the
  // NUL.
  return std::string(text, static_cast<size_t>(n));
}

std::string ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control ? WindowText(control) : std::string("<no control>");
}

bool IsControlVisible(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // This tests the control's own WS_VISIBLE style, not whether its parent is shown.
  return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE);
}

bool IsControlEnabled(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control && IsWindowEnabled(control);
}

std::string MessageBoxText(HWND box) { return ControlText(box, kMessageBoxText); }

HWND OwnerOf(HWND window) { return GetWindow(window, GW_OWNER); }

// Posted, not sent, so the caller is not blocked while the dialog's thread handles the click,
// which may close the dialog or open another box. This is the WM_COMMAND a real button click
// produces.
void PressButton(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A message box is a "#32770" window that has the message-text control. The check is repeated
// after the wait, so a timeout returns null even when a dialog with that caption but no text
// control exists.
HWND WaitForMessageBox(DWORD pid, const char* caption, DWORD timeoutMs) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        box = FindTopWindow(caption, "#32770", pid);
        return box && GetDlgItem(box, kMessageBoxText) != nullptr;
      },
      timeoutMs);
  return box && GetDlgItem(box, kMessageBoxText) ? box : nullptr;
}

// Searches every process for the dialog and adopts the process that owns it into *copy, so the
// test can wait on or kill the copy the program started.
HWND WaitForCopyDialog(Child* copy) {
  HWND dialog = WaitForWindow("Remove Application", "#32770", 0);
  if (!dialog) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(dialog, &pid);
  copy->Adopt(pid);
  return dialog;
}

namespace {

// 32 bits a pixel, rows from the top.
BITMAPINFO TopDownRgb(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 is the top, in the same order as the art's
  // index arrays.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The pixels of a rectangle of a device context (the screen's, say) as 0x00RRGGBB.
std::vector<DWORD> Pixels(HDC source, int x, int y, int width, int height) {
  BITMAPINFO info = TopDownRgb(width, height);
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(source);
  HBITMAP target = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, target);
  BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
  GdiFlush();
  std::vector<DWORD> pixels(static_cast<const DWORD*>(bits),
                            static_cast<const DWORD*>(bits) + width * height);
  SelectObject(memory, old);
  DeleteObject(target);
  DeleteDC(memory);
  for (DWORD& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

}  // namespace

// GetDIBits converts the bitmap to the same top-down 32-bit layout. A short read clears the
// result, so a partial picture never compares equal.
std::vector<DWORD> BitmapPixels(HBITMAP bitmap) {
  BITMAP size = {};
  if (!GetObjectA(bitmap, sizeof size, &size)) return {};
  BITMAPINFO info = TopDownRgb(size.bmWidth, size.bmHeight);
  std::vector<DWORD> pixels(static_cast<size_t>(size.bmWidth) * size.bmHeight);
  HDC screen = GetDC(nullptr);
  int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.bmHeight), pixels.data(), &info,
                       DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != size.bmHeight) pixels.clear();
  for (DWORD& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// Turns art palette indices into 0x00RRGGBB. The rgb lambda reorders a COLORREF, which is
// 0x00BBGGRR. An index of 16 or more becomes 0xFFFFFFFF, which no masked screen pixel can equal.
std::vector<DWORD> ArtColours(const std::vector<uint8_t>& indices, bool systemGreys) {
  DWORD palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                       0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                       0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  auto rgb = [](COLORREF c) {
    return static_cast<DWORD>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  };
  // Markers are compared with entries 7 and 8 set to the system's 3D face and shadow colours; the
  // picture keeps the fixed palette.
  if (systemGreys) {
    palette[7] = rgb(GetSysColor(COLOR_3DFACE));
    palette[8] = rgb(GetSysColor(COLOR_3DSHADOW));
  }
  std::vector<DWORD> colours;
  for (uint8_t i : indices) colours.push_back(i < 16 ? palette[i] : 0xFFFFFFFF);
  return colours;
}

std::vector<DWORD> ArtPicture() {
  std::vector<uint8_t> indices(kArtPictureWidth * kArtPictureHeight);
  DrawArtPicture(indices.data());
  return ArtColours(indices, false);
}

std::vector<DWORD> ArtMarker(bool done) {
  std::vector<uint8_t> indices(kArtMarkerSize * kArtMarkerSize);
  DrawArtMarker(done, indices.data());
  return ArtColours(indices, true);
}

// The picture control is taken to be the window that follows the headline control among the
// dialog's children.
HWND PictureControl(HWND dialog) {
  return GetWindow(GetDlgItem(dialog, IDC_HEADLINE), GW_HWNDNEXT);
}

// Compares a width by height rectangle of the screen at the control's top-left corner, so the
// control must be on screen and not covered.
bool ControlShows(HWND control, const std::vector<DWORD>& expected, int width, int height) {
  // A change of image the control has not painted yet is painted first: UpdateWindow
  // waits for the control's thread to handle its WM_PAINT.
  UpdateWindow(control);
  HDC screen = GetDC(nullptr);
  RECT rect = {};
  GetWindowRect(control, &rect);
  std::vector<DWORD> shown = Pixels(screen, rect.left, rect.top, width, height);
  ReleaseDC(nullptr, screen);
  return control && shown == expected;
}

bool ControlShowsMarker(HWND dialog, int id, bool done) {
  return ControlShows(GetDlgItem(dialog, id), ArtMarker(done), kArtMarkerSize, kArtMarkerSize);
}

bool WaitForMarker(HWND dialog, int id, bool done, DWORD timeoutMs) {
  return WaitUntil([&] { return ControlShowsMarker(dialog, id, done); }, timeoutMs);
}

// CREATE_ALWAYS truncates an existing file. For an empty vector nothing is written and written
// stays 0, which equals the size.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = bytes.empty() ||
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// Binary mode keeps "\r\n" as written, so tests can search for log lines that end in it; a missing
// file gives "".
std::string ReadText(const std::string& path) {
  std::string text;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  fclose(f);
  return text;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

bool FileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Starts at index 3 to skip a drive root such as "C:\". Each prefix ending at a backslash, and
// then the whole path, is created if missing. For example, "C:\t\a" creates "C:\t" and then
// "C:\t\a".
bool MakeDirectories(const std::string& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') {
      std::string part = path.substr(0, i);
      if (!DirectoryExists(part) && !CreateDirectoryA(part.c_str(), nullptr)) return false;
    }
  }
  return true;
}

namespace {

// Recursive and best-effort. Each file's attributes are reset to normal before it is deleted, so
// read-only or system files go too, and failures are ignored.
void DeleteTree(const std::string& dir) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      std::string full = dir + "\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(full);
      } else {
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

// Every test directory lies under C:\t and is emptied and recreated, so each run starts from
// nothing.
std::string FreshDirectory(const std::string& name) {
  std::string dir = "C:\\t\\" + name;
  DeleteTree(dir);
  MakeDirectories(dir);
  return dir;
}

// HKLM keys are created in the program's view through ViewFor.
bool CreateKey(HKEY root, const std::string& subkey) {
  HKEY key;
  if (RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | ViewFor(root), nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool KeyExists(HKEY root, const std::string& subkey) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ | ViewFor(root), &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// Reads at most 2048 bytes; a larger value fails the query and the call returns false. Trailing
// NULs are stripped, and type and size are written only when asked for.
bool ReadStringValue(HKEY root, const std::string& subkey, const std::string& name,
                     std::string* value, DWORD* type, DWORD* size) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ | ViewFor(root), &key) != ERROR_SUCCESS)
    return false;
  char data[2048];
  DWORD t = 0, n = sizeof data;
  LONG r = RegQueryValueExA(key, name.c_str(), nullptr, &t, reinterpret_cast<BYTE*>(data), &n);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return false;
  if (type) *type = t;
  if (size) *size = n;
  size_t len = n;
  while (len > 0 && data[len - 1] == '\0') --len;
  value->assign(data, len);
  return true;
}

std::string TempDir() {
  char path[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, path);
  return path;
}

// The deletions scheduled for the next restart, in order: each entry's path as the
// system stores it ("\\??\\C:\\...") with an empty target.
std::vector<std::string> PendingDeletions() {
  std::vector<std::string> paths;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return paths;
  // A 64 KiB buffer; a larger value fails the query and gives an empty list.
  std::vector<char> data(1 << 16);
  DWORD size = static_cast<DWORD>(data.size()), type = 0;
  LONG r = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                            reinterpret_cast<BYTE*>(data.data()), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_MULTI_SZ) return paths;
  // Pairs of source and target, each NUL-terminated; an empty target is a deletion.
  const char* end = data.data() + size;
  // Stops at an empty source, which ends the list, or when the target would start past the data.
  // For example, from the pairs (C:\a, "") and (C:\b, C:\c), only C:\a is listed, because the
  // second pair is a rename.
  for (const char* p = data.data(); p < end;) {
    const char* target = p + strlen(p) + 1;
    if (!*p || target >= end) break;
    if (!*target) paths.push_back(p);
    p = target + strlen(target) + 1;
  }
  return paths;
}

// The Windows directory's Temp folder, where the program's copies are looked for.
std::string CopyTempDir() {
  char path[MAX_PATH] = "";
  GetSystemWindowsDirectoryA(path, MAX_PATH);
  return std::string(path) + "\\Temp\\";
}

std::vector<std::string> TempCopies() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA dir;
  HANDLE dirs = FindFirstFileA((CopyTempDir() + "RERUZOVE-*").c_str(), &dir);
  if (dirs == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(dir.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    WIN32_FIND_DATAA data;
    std::string inside = std::string(dir.cFileName) + "\\";
    HANDLE find = FindFirstFileA((CopyTempDir() + inside + "RERUZOVE-*.exe").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    do names.push_back(inside + data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
  } while (FindNextFileA(dirs, &dir));
  FindClose(dirs);
  return names;
}

// The copies found now that were not in a snapshot taken earlier with TempCopies.
std::vector<std::string> NewCopies(const std::vector<std::string>& before) {
  std::vector<std::string> added;
  for (const std::string& c : TempCopies())
    if (std::find(before.begin(), before.end(), c) == before.end()) added.push_back(c);
  return added;
}

// The DACL as SDDL text. On failure it returns a placeholder, so an assertion message still reads
// well.
std::string AccessList(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return "(unreadable)";
  char* text = nullptr;
  std::string result = "(no text)";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    result = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return result;
}

std::string FileOwnerSid(const std::string& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
    return "(unread)";
  char* text = nullptr;
  // owner points into descriptor, so it is converted to text before the descriptor is freed.
  std::string sid = owner && ConvertSidToStringSidA(owner, &text) ? text : "(none)";
  LocalFree(text);
  LocalFree(descriptor);
  return sid;
}

// CSIDL_PROGRAMS with flag 0 asks for the current path, so it follows the user's shell-folder
// values, as the redirect test needs; on failure the result is "".
std::string ProgramsFolder() {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, 0, path);
  return path;
}

}  // namespace testkit
