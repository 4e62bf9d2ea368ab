// Shows the "Remove Application" dialog of reruzove.exe as a finished removal leaves it,
// with sample texts, for tools/screenshot-dialog.sh. The template is taken from the
// program's own resources, loaded as a data file from beside this tool; the picture and
// the check marks are drawn as the program draws them, at the dialog's DPI.
// Once the dialog has been painted, the tool writes its window's screen rectangle
// ("left top width height") into shown.txt beside itself, then waits for OK or Escape.
// With "--unicode" on its command line the sample name is one no ANSI code page holds,
// set through the wide calls as the removal run sets it.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "removal/dialog/art_bitmap.h"
#include "removal/dialog/dialog_art.h"
#include "removal/dialog/uninstall_dialog.h"
#include "res/resource.h"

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

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR commandLine,
                   int /*show*/) {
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
