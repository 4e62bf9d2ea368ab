#pragma once
// The test kit: starts the program from a test process and drives what it shows. It
// finds windows by caption and class (optionally of one process), reads message boxes
// and control texts, visibility and enabled state, presses buttons, and waits with a
// time bound for a window or a condition. Also small file and registry helpers.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

constexpr DWORD kWait = 20000;           // the default bound for anything a test waits for
constexpr int kMessageBoxText = 0xFFFF;  // the static that holds a message box's text
constexpr int kMessageBoxIcon = 0x0440;

// The directory of the test executable (where the program is staged), with a "\".
std::string StageDir();
// The program under test, beside the test executable.
std::string ProgramPath();

// Whether the program under test is the shipped PE32 (else the PE32+). The rig names the
// build it staged in RZ_PROGRAM_KIND ("pe32" or "pe32plus"); the staged file's PE header
// must say the same, or the test process ends at once with a message: a test that set up
// the wrong registry view would prove nothing.
bool ProgramIsPe32();
// The registry view the program under test sees: on 64-bit Windows a PE32 is given the
// 32-bit view of HKLM\Software (WOW6432Node), where its 32-bit installer wrote its keys.
REGSAM ProgramView();
// The view flags for keys under root as the program sees them: ProgramView() for
// HKEY_LOCAL_MACHINE, 0 for the rest (HKCU\Software is one key in both views).
REGSAM ViewFor(HKEY root);

class Child {
 public:
  Child() = default;
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Starts a process with this exact command line (the first token names the program).
  // A test program runs elevated (its manifest asks for it), and the process it starts
  // has its full token, as a deployment tool's start would.
  bool Start(const std::string& application, const std::string& commandLine,
             const char* currentDir = nullptr);
  // The same with the test's limited token, as a user's own start without elevation:
  // the elevated token's linked one (TokenLinkedToken), made primary, given to
  // CreateProcessAsUser. Wine 10 gives every process a limited token and swaps in the
  // full one for a manifest that asks for administrator rights or for "runas", without a
  // prompt; its linked token of a full one is the limited one, and a process started with
  // it reads as limited (TokenElevationTypeLimited). desktop: lpDesktop, or null.
  bool StartLimited(const std::string& application, const std::string& commandLine,
                    const char* desktop = nullptr);
  // As Start, on another desktop ("station\\desktop").
  bool StartOn(const char* desktop, const std::string& application, const std::string& commandLine);
  // The same through the wide call, for names beyond the ANSI code page.
  bool StartWide(const std::wstring& application, const std::wstring& commandLine);
  // Waits for the process to end; returns its exit code, or STILL_ACTIVE on time-out.
  DWORD Wait(DWORD timeoutMs = kWait);
  // Starts commandLine through spawn.exe, which exits at once (or, with holdEvent, once
  // that named event is set), so the new process's parent ends as the launcher does.
  // limited: spawn.exe, and so the process, runs with the limited token (StartLimited).
  bool StartOrphan(const std::string& commandLine, const char* holdEvent = nullptr,
                   bool limited = false);
  // Takes over a process that someone else started.
  bool Adopt(DWORD pid);
  bool Running() const;
  void Kill();
  DWORD pid() const { return pid_; }
  HANDLE handle() const { return process_; }

 private:
  // CreateProcess with the desktop and the current directory given (null: the caller's).
  bool StartIn(const char* desktop, const char* currentDir, const std::string& application,
               const std::string& commandLine);
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// The elevation of a process's token (TokenElevationType: TokenElevationTypeDefault,
// Full or Limited); 0 when it cannot be read.
int ElevationTypeOf(HANDLE process);
// This test process's account SID as text.
std::string RunnerSid();

// Every time bound of this kit (Child's waits, WaitUntil and the waits built on it) is
// taken times RZ_TEST_TIME_SCALE, a whole number from 1 to 100 (1 when unset): the
// emulated machine sets it, as programs run there ten and more times slower.
DWORD Scaled(DWORD timeoutMs);
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kWait);

// A visible top-level window with this caption and class (null class: any), belonging
// to pid when pid is not 0; null when none appears in time.
HWND WaitForWindow(const char* caption, const char* className, DWORD pid, DWORD timeoutMs = kWait);
HWND FindTopWindow(const char* caption, const char* className, DWORD pid);
// Waits until this window is gone.
bool WaitForWindowGone(HWND window, DWORD timeoutMs = kWait);

std::string WindowText(HWND window);
std::string ControlText(HWND dialog, int id);
bool IsControlVisible(HWND dialog, int id);
bool IsControlEnabled(HWND dialog, int id);
std::string MessageBoxText(HWND box);
// The owner of a top-level window (GW_OWNER).
HWND OwnerOf(HWND window);
// Presses a button as a click would: WM_COMMAND with BN_CLICKED from the button.
void PressButton(HWND dialog, int id);

// A message box of the given process with the given text in its caption; null on time-out.
HWND WaitForMessageBox(DWORD pid, const char* caption = "Uninstall", DWORD timeoutMs = kWait);
// The launcher's copy's "Remove Application" dialog, of whichever process shows it, that
// process taken over by *copy; null on time-out.
HWND WaitForCopyDialog(Child* copy);

// A bitmap's pixels as 0x00RRGGBB, rows from the top; empty when it cannot be read.
std::vector<DWORD> BitmapPixels(HBITMAP bitmap);
// The colours palette indices show in, as 0x00RRGGBB: the standard 16-colour palette
// (this kit's own table), with systemGreys the system's 3-D face and shadow colours in
// place of light and dark grey.
std::vector<DWORD> ArtColours(const std::vector<uint8_t>& indices, bool systemGreys);
// The removal dialog's picture (its own greys) and its markers (the check when done, else
// the arrow; the system's greys) as the program draws them at 96 DPI, in ArtColours.
std::vector<DWORD> ArtPicture();
std::vector<DWORD> ArtMarker(bool done);
// The removal dialog's picture control: the control after the headline (it has no
// identifier).
HWND PictureControl(HWND dialog);
// True when the control shows, pixel for pixel from its top left, the width x height
// pixels expected. The control must not be covered.
bool ControlShows(HWND control, const std::vector<DWORD>& expected, int width, int height);
// True when the marker shows the check (done) or the arrow at 96 DPI.
bool ControlShowsMarker(HWND dialog, int id, bool done);
// Waits (a bounded time) until the marker shows it, as the screen may lag behind a loaded
// machine's painting.
bool WaitForMarker(HWND dialog, int id, bool done, DWORD timeoutMs = 5000);

// Files and directories.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool WriteText(const std::string& path, const std::string& text);
// The file's bytes as text; empty when it cannot be read.
std::string ReadText(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool MakeDirectories(const std::string& path);
// A fresh, empty directory under C:\ with a name unique to this test.
std::string FreshDirectory(const std::string& name);

// Registry. Keys under HKEY_LOCAL_MACHINE are created and read in the program's view,
// as its installer would have written them.
bool CreateKey(HKEY root, const std::string& subkey);
bool KeyExists(HKEY root, const std::string& subkey);
bool ReadStringValue(HKEY root, const std::string& subkey, const std::string& name,
                     std::string* value, DWORD* type = nullptr, DWORD* size = nullptr);

// The user's temporary directory (%TEMP%), with its "\".
std::string TempDir();
// The system's temporary directory the launcher makes its copy in (the Windows
// directory's Temp for all but SYSTEM), with its "\", and the launcher's copies in it,
// each as its private directory's name, "\" and its own name.
std::string CopyTempDir();
std::vector<std::string> TempCopies();
// The copies of TempCopies() that are not in before: an earlier test's copy may still be
// running, and a running program cannot be deleted.
std::vector<std::string> NewCopies(const std::vector<std::string>& before);
// The access list of the file or directory at path as SDDL text; "(unreadable)" when it
// cannot be read.
std::string AccessList(const std::string& path);
// The owner of the file at path as its string SID, read as the program reads it;
// "(unread)" or "(none)" when there is none to tell.
std::string FileOwnerSid(const std::string& path);

// The deletions scheduled for the next restart, in order: each entry's path as the
// system stores it ("\\??\\C:\\...").
std::vector<std::string> PendingDeletions();

// The current user's Start-menu Programs folder.
std::string ProgramsFolder();

}  // namespace testkit
