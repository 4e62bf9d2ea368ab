// The "Remove Application" dialog at the display's scale. Wine reads the scale from
// LogPixels (HKCU\Control Panel\Desktop, else HKCC\Software\Fonts) when a process starts,
// and a process whose manifest declares no DPI awareness is shown at 96 DPI whatever it
// says; it never sends WM_DPICHANGED, so a test sends it. The program runs in its own
// process: what takes a pointer (WM_DPICHANGED's rectangle, BCM_GETIDEALSIZE's size) is
// sent with memory placed in that process. The rescaling's fonts are read in this process,
// on the program's template.

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dlglib/dialog.h"
#include "removal/dialog/dialog_dpi.h"
#include "removal/format/uninstall_info.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

using SetThreadDpiAwarenessContextFn = HANDLE(WINAPI*)(HANDLE);
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(-4);

template <typename Fn>
Fn User32(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// This thread sees other windows' DPI and pixels as they are, not scaled to its own 96 DPI
// as an unaware thread sees them, for the scope's life.
struct PhysicalPixels {
  PhysicalPixels() {
    set = User32<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
    if (set) before = set(kPerMonitorAwareV2);
  }
  ~PhysicalPixels() {
    if (set && before) set(before);
  }
  SetThreadDpiAwarenessContextFn set;
  HANDLE before = nullptr;
};

// Sets the display's DPI for processes started from now on; the destructor sets 96 again.
struct DisplayDpi {
  explicit DisplayDpi(DWORD dpi) { Set(dpi); }
  ~DisplayDpi() { Set(USER_DEFAULT_SCREEN_DPI); }
  static void Set(DWORD dpi) {
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", REG_DWORD,
                              &dpi, sizeof dpi),
              ERROR_SUCCESS);
  }
};

// A control of the dialog as another process sees it: its rectangle in the dialog's
// client coordinates, its client size, its text and whether it shows.
struct Control {
  std::string className;
  std::string text;
  RECT rect;
  RECT client;
  bool visible;
  bool picture;  // a static that shows a bitmap, sized to it
  bool textual;  // a button or a static that shows its text
};

std::vector<Control> ReadControls(HWND dialog) {
  std::vector<Control> controls;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    Control k = {};
    char name[64] = "";
    GetClassNameA(c, name, sizeof name);
    k.className = name;
    k.text = WindowText(c);
    GetWindowRect(c, &k.rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&k.rect), 2);
    GetClientRect(c, &k.client);
    k.visible = IsWindowVisible(c) != FALSE;
    LONG type = GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK;
    bool isStatic = k.className == "Static";
    k.picture = isStatic && type == SS_BITMAP;
    k.textual = !isStatic || type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
    controls.push_back(k);
  }
  return controls;
}

// The template's font ("MS Shell Dlg", 8 points) as the dialog manager makes it at dpi.
HFONT TemplateFont(int dpi) {
  LOGFONTA shape = {};
  shape.lfHeight = -MulDiv(8, dpi, 72);
  shape.lfCharSet = DEFAULT_CHARSET;
  lstrcpyA(shape.lfFaceName, "MS Shell Dlg");
  return CreateFontIndirectA(&shape);
}

// Where a text drawn with the font as a static or a button draws it (words wrapped at the
// control's width) ends up larger than the control's client area; empty when it fits.
std::string Overflow(const std::string& text, HFONT font, const RECT& client) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT needed = {0, 0, client.right, 0};
  DrawTextA(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (needed.right <= client.right && needed.bottom <= client.bottom) return "";
  return "\"" + text + "\" needs " + std::to_string(needed.right) + " x " +
         std::to_string(needed.bottom) + " in " + std::to_string(client.right) + " x " +
         std::to_string(client.bottom);
}

// Expects every visible text to fit its control in the font.
void ExpectTextsFit(const std::vector<Control>& controls, HFONT font) {
  for (const Control& k : controls) {
    if (!k.visible || !k.textual || k.text.empty()) continue;
    EXPECT_EQ(Overflow(k.text, font, k.client), "") << k.className;
  }
}

// The dialog units of the font in pixels, as the dialog manager takes them: the average
// width of the 52 letters rounded, and the height.
SIZE DialogUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SIZE letters = {};
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  SelectObject(dc, old);
  DeleteDC(dc);
  return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

// Expects each rectangle to be the reference's scaled by to / from (across and down),
// within the dialog units' rounding of each edge. A picture's place only: its size is
// its bitmap's.
void ExpectScaled(const std::vector<Control>& reference, const std::vector<Control>& scaled,
                  SIZE from, SIZE to) {
  ASSERT_EQ(scaled.size(), reference.size());
  for (size_t i = 0; i < scaled.size(); ++i) {
    SCOPED_TRACE("control " + std::to_string(i) + " \"" + reference[i].text + "\"");
    const RECT& r = reference[i].rect;
    const RECT& s = scaled[i].rect;
    LONG edges[4][4] = {{r.left, s.left, from.cx, to.cx},
                        {r.top, s.top, from.cy, to.cy},
                        {r.right, s.right, from.cx, to.cx},
                        {r.bottom, s.bottom, from.cy, to.cy}};
    int count = reference[i].picture ? 2 : 4;
    for (int e = 0; e < count; ++e) {
      LONG expected = MulDiv(edges[e][0], edges[e][3], edges[e][2]);
      EXPECT_NEAR(edges[e][1], expected, 2 + edges[e][3] / edges[e][2]) << "edge " << e;
    }
  }
}

// Expects the dialog's art drawn at the scale: the picture (the first bitmap control)
// `picture` in size, each marker `marker` pixels square. A bitmap control takes its
// bitmap's size, so the control's client area is the size the program drew it at.
void ExpectArt(const std::vector<Control>& controls, SIZE picture, int marker) {
  bool first = true;
  for (const Control& k : controls) {
    if (!k.picture) continue;
    SIZE expected = first ? picture : SIZE{marker, marker};
    EXPECT_NEAR(k.client.right, expected.cx, first ? 1 : 0) << (first ? "picture" : "marker");
    EXPECT_NEAR(k.client.bottom, expected.cy, first ? 1 : 0) << (first ? "picture" : "marker");
    first = false;
  }
  EXPECT_FALSE(first) << "no bitmap control";
}

// Memory in another process for a message that carries a pointer. For the PE32 under
// WoW64 the system keeps the process's memory below 4 GiB, so the address survives the
// message's cut to 32 bits; RECT and SIZE are alike in both.
class RemoteBlock {
 public:
  RemoteBlock(DWORD pid, const void* data, size_t size) : size_(size) {
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_)
      at_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (at_ && !WriteProcessMemory(process_, at_, data, size, nullptr)) at_ = nullptr;
  }
  ~RemoteBlock() {
    if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  LPARAM At() const { return reinterpret_cast<LPARAM>(at_); }
  bool Read(void* data) const {
    return at_ && ReadProcessMemory(process_, at_, data, size_, nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  void* at_ = nullptr;
  size_t size_;
};

// The program's dialog once its run has ended, so that every text is the last one.
struct Shown {
  Child program;
  HWND dialog = nullptr;
};

void ShowDialog(Shown* s, const std::string& name) {
  std::string dir = FreshDirectory("dpi\\" + name);
  ASSERT_TRUE(WriteText(dir + "\\app.txt", "x"));
  std::string info = dir + "\\uninst.dat";
  ASSERT_TRUE(WriteBytes(info, Cat({Record(REC_APP_NAME, Z("Scaled App " + name)),
                                    Record(REC_FILE, Z(dir + "\\app.txt"))})));
  ASSERT_TRUE(s->program.StartOrphan(ProgramPath() + " /T " + info));
  s->dialog = WaitForWindow("Remove Application", "#32770", s->program.pid());
  ASSERT_NE(s->dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsControlEnabled(s->dialog, IDOK); }, 60000));
}

void Finish(Shown* s) {
  PressButton(s->dialog, IDOK);
  EXPECT_TRUE(WaitForWindowGone(s->dialog));
  EXPECT_EQ(s->program.Wait(), 0u);
}

// At each scale the dialog is made with the template's font at that DPI (Wine 10's
// GetDpiForWindow answers 96 for a per-monitor aware window at any LogPixels, so the font
// is what shows the DPI): its controls are laid out in that font's dialog units, every
// text fits, and the picture and markers are drawn at that scale. OK is the common
// controls 6 button.
TEST(DialogDpi, TheDialogIsMadeAtTheDisplaysScaleAndRescalesOnADpiChange) {
  PhysicalPixels physical;
  ASSERT_NE(physical.before, nullptr);
  std::map<int, std::vector<Control>> made;
  std::map<int, SIZE> units;
  for (int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    DisplayDpi display(static_cast<DWORD>(dpi));
    Shown s;
    ShowDialog(&s, std::to_string(dpi));
    if (HasFatalFailure()) return;
    made[dpi] = ReadControls(s.dialog);
    HFONT font = TemplateFont(dpi);
    units[dpi] = DialogUnits(font);
    // OK is 50 x 14 dialog units.
    const RECT& ok = made[dpi][0].rect;
    ASSERT_EQ(made[dpi][0].text, "OK");
    EXPECT_EQ(ok.right - ok.left, MulDiv(50, units[dpi].cx, 4));
    EXPECT_EQ(ok.bottom - ok.top, MulDiv(14, units[dpi].cy, 8));
    ExpectTextsFit(made[dpi], font);
    DeleteObject(font);
    if (dpi != 96) ExpectScaled(made[96], made[dpi], units[96], units[dpi]);
    // The picture fills its template rectangle (82 x 161 dialog units), each marker the
    // largest square in its own (11 x 10): 16 pixels at 96 DPI.
    int across = MulDiv(11, units[dpi].cx, 4), down = MulDiv(10, units[dpi].cy, 8);
    if (dpi == 96) {
      EXPECT_EQ(std::min(across, down), 16);
    }
    ExpectArt(made[dpi], {MulDiv(82, units[dpi].cx, 4), MulDiv(161, units[dpi].cy, 8)},
              std::min(across, down));
    // The common controls 6 button: the only one that answers BCM_GETIDEALSIZE.
    SIZE ideal = {};
    RemoteBlock size(s.program.pid(), &ideal, sizeof ideal);
    ASSERT_NE(size.At(), 0);
    EXPECT_TRUE(SendMessageA(GetDlgItem(s.dialog, IDOK), BCM_GETIDEALSIZE, 0, size.At()));
    ASSERT_TRUE(size.Read(&ideal));
    EXPECT_GT(ideal.cx, 0);
    Finish(&s);
  }

  // Moved to a monitor at 192 DPI: the window takes the suggested rectangle and the
  // controls are twice as far from its corner and twice as large.
  Shown s;
  ShowDialog(&s, "change");
  if (HasFatalFailure()) return;
  RECT window;
  ASSERT_TRUE(GetWindowRect(s.dialog, &window));
  RECT suggested = {30, 20, 30 + 2 * (window.right - window.left),
                    20 + 2 * (window.bottom - window.top)};
  RemoteBlock rect(s.program.pid(), &suggested, sizeof suggested);
  ASSERT_NE(rect.At(), 0);
  SendMessageA(s.dialog, WM_DPICHANGED, MAKEWPARAM(192, 192), rect.At());
  RECT moved;
  ASSERT_TRUE(GetWindowRect(s.dialog, &moved));
  EXPECT_EQ(moved.left, suggested.left);
  EXPECT_EQ(moved.top, suggested.top);
  EXPECT_EQ(moved.right, suggested.right);
  EXPECT_EQ(moved.bottom, suggested.bottom);
  std::vector<Control> changed = ReadControls(s.dialog);
  ExpectScaled(made[96], changed, {1, 1}, {2, 2});
  // Drawn again at 192 DPI: the picture twice its size at 96, the markers 32 pixels.
  const Control* picture96 = nullptr;
  for (const Control& k : made[96])
    if (k.picture && !picture96) picture96 = &k;
  ASSERT_NE(picture96, nullptr);
  ExpectArt(changed, {2 * picture96->client.right, 2 * picture96->client.bottom}, 32);
  HFONT font = TemplateFont(192);
  ExpectTextsFit(changed, font);
  DeleteObject(font);
  Finish(&s);
}

// A dialog that only hands messages on: the rescaling is called on it directly.
class PlainDialog : public Dialog {
 public:
  void OnInitDialog() override { PostMessageA(window, WM_APP, 0, 0); }
  INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_APP) {
      if (script) script(window);
      EndDialog(window, IDOK);
      return 1;
    }
    return Dialog::DialogProc(hwnd, message, wparam, lparam);
  }
  void (*script)(HWND) = nullptr;
};

LONG FontHeight(HGDIOBJ font) {
  LOGFONTW shape = {};
  return GetObjectW(font, sizeof shape, &shape) == sizeof shape ? shape.lfHeight : 0;
}

// On the program's template, made here at 96 DPI: each control takes the dialog's font
// at the new DPI, every text fits in it, and back at the DPI it was made at they take the
// dialog's own font again and the scaled one is let go.
TEST(DialogDpi, RescalingGivesEveryControlTheDialogsFontAtTheNewDpi) {
  HMODULE program = LoadLibraryExA(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  static bool ran;
  ran = false;
  PlainDialog dialog;
  dialog.script = [](HWND window) {
    ran = true;
    HGDIOBJ own = reinterpret_cast<HGDIOBJ>(SendMessageA(window, WM_GETFONT, 0, 0));
    LONG ownHeight = FontHeight(own);
    ASSERT_LT(ownHeight, 0);
    std::vector<Control> before = ReadControls(window);
    RECT at;
    GetWindowRect(window, &at);
    ScopedGdiObject scaled;
    struct Step {
      int from, to;
    };
    for (Step step : {Step{96, 192}, Step{192, 144}, Step{144, 96}}) {
      SCOPED_TRACE(std::to_string(step.from) + " to " + std::to_string(step.to));
      RECT suggested = {at.left, at.top, at.left + MulDiv(at.right - at.left, step.to, 96),
                        at.top + MulDiv(at.bottom - at.top, step.to, 96)};
      RescaleDialog(window, 96, step.from, step.to, suggested, &scaled);
      if (step.to == 96) {
        EXPECT_EQ(scaled.Get(), nullptr);
      }
      HGDIOBJ expected = step.to == 96 ? own : scaled.Get();
      ASSERT_NE(expected, nullptr);
      EXPECT_EQ(FontHeight(expected), MulDiv(ownHeight, step.to, 96));
      std::vector<Control> after = ReadControls(window);
      ExpectScaled(before, after, {96, 96}, {step.to, step.to});
      size_t i = 0;
      for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++i) {
        if (!after[i].textual) continue;
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(c, WM_GETFONT, 0, 0)), expected);
      }
      ExpectTextsFit(after, static_cast<HFONT>(expected));
    }
  };
  EXPECT_EQ(dialog.RunModal(IDD_REMOVE, nullptr, program), IDOK);
  EXPECT_TRUE(ran);
  FreeLibrary(program);
}

}  // namespace
