// The "Remove Application" dialog remaking its pictures in the middle of its run, as a
// change of display would have it do: run in this process from the program's template on
// an empty information file, it has its controls sized as a rescale to 192 DPI leaves them
// and calls ShowArt once the worker has marked the second pass started. The markers then
// show the pictures of 192 DPI, each its arrow or check as
// its pass stands, until the run ends; the bitmaps shown before are deleted, the ones
// shown are not.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "removal/dialog/dialog_art.h"
#include "removal/dialog/uninstall_dialog.h"
#include "removal/log/run_log.h"
#include "res/resource.h"
#include "testkit.h"

using namespace testkit;

namespace {

constexpr int kSide = 32;  // the markers' size at 192 DPI

HGDIOBJ Shown(HWND dialog, int id) {
  return reinterpret_cast<HGDIOBJ>(SendDlgItemMessageA(dialog, id, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

std::vector<DWORD> MarkerAt192(bool done) {
  std::vector<uint8_t> drawn(kArtMarkerSize * kArtMarkerSize), enlarged(kSide * kSide);
  DrawArtMarker(done, drawn.data());
  EnlargeArt(drawn.data(), kArtMarkerSize, kArtMarkerSize, enlarged.data(), kSide, kSide, kSide);
  return ArtColours(enlarged, true);
}

class RescaledDialog : public UninstallDialog {
 public:
  using UninstallDialog::UninstallDialog;

  INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) override {
    INT_PTR result = UninstallDialog::DialogProc(dialog, message, wparam, lparam);
    if (message != kShowMarker) return result;
    if (wparam == 1 && lparam == 0) {
      HGDIOBJ before[] = {pictureBitmap.Get(), arrowBitmap.Get(), doneBitmap.Get()};
      // The controls as a rescale to twice the DPI leaves them: the markers kSide square, the
      // picture twice as large; ShowArt draws to fill them.
      for (int marker : kPassMarkers)
        SetWindowPos(GetDlgItem(window, marker), nullptr, 0, 0, kSide, kSide,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(PictureControl(window), nullptr, 0, 0, 2 * 123, 2 * 262,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      ShowArt();
      for (HGDIOBJ old : before) oldLeft += GetObjectType(old) != 0;
      firstShowsCheck = Shown(window, IDC_MARK_FILES) == doneBitmap.Get();
      secondShowsArrow = Shown(window, IDC_MARK_DIRS) == arrowBitmap.Get();
      RECT area = {};
      GetClientRect(GetDlgItem(window, IDC_MARK_DIRS), &area);
      markerSide = area.right;
      arrowOnScreen =
          ControlShows(GetDlgItem(window, IDC_MARK_DIRS), MarkerAt192(false), kSide, kSide);
      BITMAP picture = {};
      GetObjectA(pictureBitmap.Get(), sizeof picture, &picture);
      HWND control = PictureControl(window);
      GetClientRect(control, &area);
      pictureFills = picture.bmWidth == 2 * 123 && picture.bmHeight == 2 * 262 &&
                     picture.bmWidth == area.right && picture.bmHeight == area.bottom &&
                     reinterpret_cast<HGDIOBJ>(SendMessageA(control, STM_GETIMAGE, IMAGE_BITMAP,
                                                            0)) == pictureBitmap.Get();
    }
    if (wparam == kRecordPassCount - 1 && lparam == 1) {
      for (int marker : kPassMarkers) checksAtEnd += Shown(window, marker) == doneBitmap.Get();
    }
    return result;
  }

  int oldLeft = 0;
  bool firstShowsCheck = false, secondShowsArrow = false, arrowOnScreen = false;
  bool pictureFills = false;
  LONG markerSide = 0;
  int checksAtEnd = 0;
};

TEST(DialogRescale, ShowArtDuringTheRunRemakesEveryPictureAndKeepsEachMarkersState) {
  HMODULE program = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  std::string dir = FreshDirectory("rescale");
  ASSERT_TRUE(WriteBytes(dir + "\\uninst.dat", {}));
  RunLog log;
  ASSERT_EQ(log.Open((dir + "\\run.log").c_str()), RunLog::Opened);
  RunSettings settings;
  settings.quietness = Quietness::Silent;  // the dialog closes itself at the end
  settings.log = &log;
  {
    RescaledDialog dialog(program, (dir + "\\uninst.dat").c_str());
    dialog.settings = &settings;
    dialog.RunModal(IDD_REMOVE, nullptr, program);
    EXPECT_EQ(dialog.exitCode, 0);
    EXPECT_EQ(dialog.oldLeft, 0) << "the bitmaps shown before were deleted";
    EXPECT_TRUE(dialog.firstShowsCheck) << "the finished pass keeps its check";
    EXPECT_TRUE(dialog.secondShowsArrow) << "the current pass keeps its arrow";
    EXPECT_EQ(dialog.markerSide, kSide);
    EXPECT_TRUE(dialog.arrowOnScreen);
    EXPECT_TRUE(dialog.pictureFills);
    EXPECT_EQ(dialog.checksAtEnd, 5) << "the worker's later marks use the new bitmaps";
  }
  log.Close();
  FreeLibrary(program);
}

}  // namespace
