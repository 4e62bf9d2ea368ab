// Shows the "Remove Application" dialog of reruzove.exe as a finished removal leaves it,
// with sample texts, for tools/screenshot-dialog.sh. The template is taken from the
// program's own resources, loaded as a data file from beside this tool; the picture and
// the check marks are drawn as the program draws them, at the dialog's DPI.
// Once the dialog has been painted, the tool writes its window's screen rectangle
// ("left top width height") into shown.txt beside itself, then waits for OK or Escape.
// With "--unicode" on its command line the sample name is one no ANSI code page holds,
// set through the wide calls as the removal run sets it. With "--lang TAG" it is a real
// run instead: an information file carrying that translation (and naming nothing to
// remove) beside this tool, reruzove.exe /T /LANG=TAG on it, and the rectangle of the
// program's own dialog once its run has ended.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "removal/dialog/art_bitmap.h"
#include "removal/dialog/dialog_art.h"
#include "removal/dialog/uninstall_dialog.h"
#include "removal/format/translated_texts.h"
#include "res/resource.h"
#include "tools/uninstall-info/translations.h"
#include "tools/uninstall-info/uninstall_info_writer.h"

namespace {

constexpr UINT_PTR kPaintedTimer = 1;

const char kHeadline[] =
    "Uninstall is now removing the following components of Sample Editor from your "
    "computer:";
const char kDoneText[] = "Sample Editor has been successfully removed from your computer.";
// "Éditeur de texte Русский", in a Latin letter beyond ASCII and in Cyrillic.
const wchar_t kUnicodeHeadline[] =
    L"Uninstall is now removing the following components of \u00C9diteur de texte "
    L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439 from your computer:";
const wchar_t kUnicodeDoneText[] =
    L"\u00C9diteur de texte \u0420\u0443\u0441\u0441\u043A\u0438\u0439 has been successfully "
    L"removed from your computer.";
bool unicode = false;

HBITMAP check = nullptr;    // the check mark every marker shows
HBITMAP picture = nullptr;  // the picture beside the categories
uint8_t drawn[kArtPictureWidth * kArtPictureHeight];

// Draws the picture to fill its control (the one after the headline) and the check as
// large a square as its control allows, as the program does; false when a bitmap could
// not be made.
bool DrawArt(HWND dialog) {
  HWND control = GetWindow(GetDlgItem(dialog, IDC_HEADLINE), GW_HWNDNEXT);
  RECT area = {};
  GetClientRect(control, &area);
  DrawArtPicture(drawn);
  picture =
      MakeArtBitmap(drawn, kArtPictureWidth, kArtPictureHeight, area.right, area.bottom, false);
  DrawArtMarker(true, drawn);
  RECT mark = {};
  GetClientRect(GetDlgItem(dialog, IDC_MARK_FILES), &mark);
  int size = mark.right < mark.bottom ? mark.right : mark.bottom;
  check = MakeArtBitmap(drawn, kArtMarkerSize, kArtMarkerSize, size, size, true);
  SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
  return picture && check;
}

std::string BesideThisTool(const char* name) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\') + 1) + name;
}

void CenterOnDesktop(HWND dialog) {
  RECT desktop, window;
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(dialog, &window);
  int w = window.right - window.left, h = window.bottom - window.top;
  MoveWindow(dialog, (desktop.right - w) / 2, (desktop.bottom - h) / 2, w, h, FALSE);
}

void WriteRectangle(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  FILE* f = std::fopen(BesideThisTool("shown.txt").c_str(), "w");
  if (!f) return;
  std::fprintf(f, "%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  std::fclose(f);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_INITDIALOG:
      CenterOnDesktop(dialog);
      if (!DrawArt(dialog)) EndDialog(dialog, IDCANCEL);
      if (unicode) {
        SetDlgItemTextW(dialog, IDC_HEADLINE, kUnicodeHeadline);
        SetDlgItemTextW(dialog, IDC_DONE_TEXT, kUnicodeDoneText);
      } else {
        SetDlgItemTextA(dialog, IDC_HEADLINE, kHeadline);
        SetDlgItemTextA(dialog, IDC_DONE_TEXT, kDoneText);
      }
      // As the removal run leaves them: every category checked, the completion text.
      for (int id : kPassMarkers) {
        HWND marker = GetDlgItem(dialog, id);
        ShowWindow(marker, SW_SHOW);
        SendMessageA(marker, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(check));
      }
      ShowWindow(GetDlgItem(dialog, IDC_DONE_TEXT), SW_SHOW);
      // Long enough for the first paint of the dialog and its controls.
      SetTimer(dialog, kPaintedTimer, 1000, nullptr);
      return TRUE;
    case WM_TIMER:
      KillTimer(dialog, kPaintedTimer);
      // No input reaches the virtual desktop of a script, so the dialog is never
      // activated; its caption is drawn as an active one, as a user would see it.
      SendMessageA(dialog, WM_NCACTIVATE, TRUE, 0);
      WriteRectangle(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(dialog, IDOK);
      return TRUE;
  }
  return FALSE;
}

struct DialogSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK MatchFinished(HWND w, LPARAM p) {
  auto* wanted = reinterpret_cast<DialogSearch*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (owner == wanted->pid || !IsWindowVisible(w) || !GetDlgItem(w, IDC_HEADLINE) ||
      !IsWindowEnabled(GetDlgItem(w, IDOK)))
    return TRUE;
  wanted->found = w;
  return FALSE;
}

// The program's dialog (a dialog of another process with the headline) once its OK is
// enabled.
HWND FinishedDialog() {
  DialogSearch s = {GetCurrentProcessId(), nullptr};
  EnumWindows(MatchFinished, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// A real run in the language tag names; 0 once the dialog's rectangle is written.
int ShowRun(const std::string& tag) {
  const Translation* t = FindTranslation(tag);
  if (!t) return 2;
  UninstallInfoWriter w;
  std::string info = BesideThisTool("sample.dat");
  if (!w.AddAppName("Sample Editor") ||
      !w.AddLanguage(t->langId, t->rightToLeft ? kLanguageRightToLeft : 0, t->fontFace,
                     t->fontSize))
    return 1;
  for (size_t i = 0; i < t->count; ++i)
    if (!w.AddText(t->texts[i].id, t->texts[i].text)) return 1;
  if (!w.Save(info.c_str())) return 1;
  // Through "start", so that the run's parent has ended, as removal mode waits for it.
  std::string line = "cmd.exe /c start \"\" \"" + BesideThisTool("reruzove.exe") +
                     "\" /T /LANG=" + tag + " \"" + info + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return 1;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  HWND dialog = nullptr;
  for (int i = 0; i < 600 && !(dialog = FinishedDialog()); ++i) Sleep(100);
  if (!dialog) return 1;
  CenterOnDesktop(dialog);
  Sleep(1000);
  SendMessageA(dialog, WM_NCACTIVATE, TRUE, 0);
  WriteRectangle(dialog);
  Sleep(60000);  // the script ends the session once it has the picture
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR commandLine,
                   int /*show*/) {
  const char* lang = commandLine ? std::strstr(commandLine, "--lang ") : nullptr;
  if (lang) return ShowRun(std::string(lang + 7, std::strcspn(lang + 7, " ")));
  unicode = commandLine && std::strstr(commandLine, "--unicode") != nullptr;
  HMODULE program = LoadLibraryExA(BesideThisTool("reruzove.exe").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!program) return 1;
  INT_PTR result = DialogBoxParamA(program, MAKEINTRESOURCEA(IDD_REMOVE), nullptr, DialogProc, 0);
  if (check) DeleteObject(check);
  if (picture) DeleteObject(picture);
  FreeLibrary(program);
  return result == IDOK ? 0 : 1;
}
