// The dialog library with real windows: a Dialog subclass run modally from this test's
// own templates (test_dialog.rc), driven by messages it posts to itself, and
// CenterOnDesktop on plain pop-up windows. The desktop is run.sh's 1024 x 768 display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dlglib/dialog.h"
#include "dlglib/dialog_registry.h"
#include "res/resource.h"
#include "test_dialog_ids.h"
#include "testkit.h"

namespace {

constexpr UINT kEndDialog = WM_APP + 1;  // ends the dialog with kNotEnded
constexpr INT_PTR kNotEnded = 77;        // the result when nothing else ended the dialog

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

RECT WindowRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.right, right);
  EXPECT_EQ(rect.bottom, bottom);
}

// What the controls and the dialog saw, in order.
struct Log {
  std::vector<std::string> events;
  std::vector<int> notifications;  // Command's argument, each time
};

// Controls live in malloc'd memory and are released without destruction: plain fields.
class RecordingControl : public DialogControl {
 public:
  RecordingControl(int controlId, Log* log, const char* name) : log_(log), name_(name) {
    id = controlId;
  }
  INT_PTR MeasureItem(int itemId, MEASUREITEMSTRUCT* measureItem) override {
    log_->events.push_back(std::string("measure ") + name_ + " " + std::to_string(itemId) +
                           (window ? " attached" : " unattached"));
    measureItem->itemHeight = 27;
    return 1;
  }
  INT_PTR Command(int notificationCode) override {
    log_->notifications.push_back(notificationCode);
    return 1;
  }

 private:
  Log* log_;
  const char* name_;
};

RecordingControl* MakeControl(int id, Log* log, const char* name = "control") {
  void* memory = malloc(sizeof(RecordingControl));
  return new (memory) RecordingControl(id, log, name);
}

// A dialog whose OnInitDialog, after the base behaviour, runs the test's script.
class ScriptedDialog : public Dialog {
 public:
  explicit ScriptedDialog(Log* log) : log_(log) {}
  ~ScriptedDialog() override = default;

  void OnInitDialog() override {
    if (resizeTo.cx) {
      SetWindowPos(window, nullptr, 0, 0, resizeTo.cx, resizeTo.cy, SWP_NOMOVE | SWP_NOZORDER);
    }
    Dialog::OnInitDialog();
    log_->events.push_back("init");
    rectAfterInit = WindowRect(window);
    if (script) script(*this);
  }

  INT_PTR DialogProc(HWND dialogWindow, UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == kEndDialog) {
      EndDialog(window, kNotEnded);
      return 1;
    }
    INT_PTR result = Dialog::DialogProc(dialogWindow, message, wparam, lparam);
    if (message == WM_COMMAND) commandResults.push_back(result);
    return result;
  }

  // Posts a message to the running dialog; handled in order once the loop runs.
  void Post(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    PostMessageA(window, message, wparam, lparam);
  }

  SIZE resizeTo = {0, 0};  // when set, the size the window takes before it is centred
  std::function<void(ScriptedDialog&)> script;
  RECT rectAfterInit = {};
  std::vector<INT_PTR> commandResults;

 private:
  Log* log_;
};

TEST(DialogModal, InitialisesCentredAndRegisteredAndIsUnregisteredAtDestroy) {
  ExpectRect(WindowRect(GetDesktopWindow()), 0, 0, 1024, 768);
  Log log;
  ScriptedDialog dialog(&log);
  RecordingControl* button = MakeControl(IDC_TEST_BUTTON, &log);
  ASSERT_TRUE(dialog.AddControl(button));
  dialog.resizeTo = {300, 200};

  HWND seen = nullptr;
  bool foundDuringRun = false;
  HWND buttonWindow = nullptr;
  dialog.script = [&](ScriptedDialog& d) {
    seen = d.window;
    foundDuringRun = DialogRegistry::FindByWindow(d.window) == &d;
    buttonWindow = GetDlgItem(d.window, IDC_TEST_BUTTON);
    d.Post(WM_COMMAND, MAKEWPARAM(IDOK, 0));
  };
  EXPECT_EQ(dialog.isModal, 0);
  EXPECT_EQ(dialog.RunModal(IDD_TEST_PLAIN, nullptr, Instance()), IDOK);

  EXPECT_EQ(log.events, std::vector<std::string>{"init"});
  ExpectRect(dialog.rectAfterInit, 362, 284, 662, 484);
  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(foundDuringRun);
  EXPECT_NE(buttonWindow, nullptr);
  EXPECT_EQ(button->window, buttonWindow);  // attached at WM_INITDIALOG
  EXPECT_EQ(dialog.isModal, 1);
  // WM_DESTROY detached and unregistered it; only the destructor is left.
  EXPECT_EQ(dialog.window, nullptr);
  EXPECT_FALSE(DialogRegistry::Contains(&dialog));
  EXPECT_EQ(DialogRegistry::FindByWindow(seen), nullptr);
  EXPECT_FALSE(IsWindow(seen));
}

TEST(DialogModal, CommandsGoToControlsOrEndOnPlainOkAndCancel) {
  struct Case {
    const char* what;
    int controlId;  // the dialog's one control
    WPARAM wparam;
    INT_PTR returned;  // the dialog procedure's result for the command
    INT_PTR ended;     // RunModal's result
    std::vector<int> notifications;
  } cases[] = {
      {"a click goes to the button's control",
       IDC_TEST_BUTTON,
       MAKEWPARAM(IDC_TEST_BUTTON, BN_CLICKED),
       1,
       kNotEnded,
       {BN_CLICKED}},
      {"so does another notification",
       IDC_TEST_BUTTON,
       MAKEWPARAM(IDC_TEST_BUTTON, BN_SETFOCUS),
       1,
       kNotEnded,
       {BN_SETFOCUS}},
      {"IDOK ends", IDC_TEST_BUTTON, MAKEWPARAM(IDOK, 0), 1, IDOK, {}},
      {"IDCANCEL ends", IDC_TEST_BUTTON, MAKEWPARAM(IDCANCEL, 0), 1, IDCANCEL, {}},
      {"IDOK's id with notification 1 is not IDOK",
       IDC_TEST_BUTTON,
       MAKEWPARAM(IDOK, 1),
       0,
       kNotEnded,
       {}},
      {"IDCANCEL's id with a notification is not IDCANCEL",
       IDC_TEST_BUTTON,
       MAKEWPARAM(IDCANCEL, BN_SETFOCUS),
       0,
       kNotEnded,
       {}},
      {"an id without a control", IDC_TEST_BUTTON, MAKEWPARAM(400, 0), 0, kNotEnded, {}},
      {"a control with IDOK's id takes IDOK", IDOK, MAKEWPARAM(IDOK, 0), 1, kNotEnded, {0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Log log;
    ScriptedDialog dialog(&log);
    ASSERT_TRUE(dialog.AddControl(MakeControl(k.controlId, &log)));
    dialog.script = [&](ScriptedDialog& d) {
      d.Post(WM_COMMAND, k.wparam,
             reinterpret_cast<LPARAM>(GetDlgItem(d.window, LOWORD(k.wparam))));
      d.Post(kEndDialog);
    };
    EXPECT_EQ(dialog.RunModal(IDD_TEST_PLAIN, nullptr, Instance()), k.ended);
    EXPECT_EQ(dialog.commandResults, std::vector<INT_PTR>{k.returned});
    EXPECT_EQ(log.notifications, k.notifications);
  }
}

// Without RunModal the dialog is not modal: IDOK is answered but ends nothing.
TEST(DialogModeless, OkIsHandledWithoutEndingAndDestroyUnregisters) {
  Log log;
  ScriptedDialog dialog(&log);
  HWND window = CreateDialogParamA(Instance(), MAKEINTRESOURCEA(IDD_TEST_PLAIN), nullptr,
                                   SharedDialogProc, reinterpret_cast<LPARAM>(&dialog));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(dialog.window, window);
  EXPECT_TRUE(DialogRegistry::Contains(&dialog));
  ShowWindow(window, SW_SHOW);
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  EXPECT_EQ(dialog.commandResults, std::vector<INT_PTR>{1});
  EXPECT_TRUE(IsWindowVisible(window));
  DestroyWindow(window);
  EXPECT_EQ(dialog.window, nullptr);
  EXPECT_FALSE(DialogRegistry::Contains(&dialog));
}

// The program's own "Remove Application" template, read from reruzove.exe staged beside
// this test: created, attached, centred, ended by OK and unregistered.
TEST(DialogModal, RunsTheProgramsRemoveTemplate) {
  HMODULE program =
      LoadLibraryExA(testkit::ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  Log log;
  ScriptedDialog dialog(&log);
  RecordingControl* headline = MakeControl(IDC_HEADLINE, &log);
  ASSERT_TRUE(dialog.AddControl(headline));
  std::string caption;
  HWND headlineWindow = nullptr;
  dialog.script = [&](ScriptedDialog& d) {
    caption = testkit::WindowText(d.window);
    headlineWindow = GetDlgItem(d.window, IDC_HEADLINE);
    PostMessageA(d.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(d.window, IDOK)));
  };
  EXPECT_EQ(dialog.RunModal(IDD_REMOVE, nullptr, program), IDOK);

  EXPECT_EQ(caption, "Remove Application");
  EXPECT_NE(headlineWindow, nullptr);
  EXPECT_EQ(headline->window, headlineWindow);
  const RECT& r = dialog.rectAfterInit;
  EXPECT_GT(r.right - r.left, 313);  // dialog units are larger than pixels
  EXPECT_EQ(r.left, (1024 - (r.right - r.left)) / 2);
  EXPECT_EQ(r.top, (768 - (r.bottom - r.top)) / 2);
  EXPECT_FALSE(DialogRegistry::Contains(&dialog));
  FreeLibrary(program);
}

// The owner-drawn list box and combo box ask for their item height while the system
// creates them, before WM_INITDIALOG attaches the object.
TEST(DialogModal, OwnerDrawnControlsAreMeasuredBeforeInitDialog) {
  Log log;
  // A dialog registered ahead of ours, already attached to a window, with a control of
  // the same id: the lookup before attachment must pass it by.
  HWND decoyWindow = CreateWindowExA(0, "STATIC", "decoy", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     Instance(), nullptr);
  ASSERT_NE(decoyWindow, nullptr);
  Dialog decoy;
  ASSERT_TRUE(decoy.AddControl(MakeControl(IDC_TEST_LIST, &log, "decoy")));
  decoy.window = decoyWindow;
  ASSERT_TRUE(DialogRegistry::Register(&decoy));

  ScriptedDialog dialog(&log);
  ASSERT_TRUE(dialog.AddControl(MakeControl(IDC_TEST_LIST, &log, "list")));
  ASSERT_TRUE(dialog.AddControl(MakeControl(IDC_TEST_COMBO, &log, "combo")));
  LRESULT listHeight = 0;
  LRESULT comboHeight = 0;
  dialog.script = [&](ScriptedDialog& d) {
    listHeight = SendDlgItemMessageA(d.window, IDC_TEST_LIST, LB_GETITEMHEIGHT, 0, 0);
    comboHeight = SendDlgItemMessageA(d.window, IDC_TEST_COMBO, CB_GETITEMHEIGHT, 0, 0);
    d.Post(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0));
  };
  EXPECT_EQ(dialog.RunModal(IDD_TEST_OWNERDRAW, nullptr, Instance()), IDCANCEL);

  ASSERT_FALSE(log.events.empty());
  EXPECT_EQ(log.events.front(), "measure list 310 unattached");
  std::vector<std::string> beforeInit;
  for (const std::string& event : log.events) {
    if (event == "init") break;
    beforeInit.push_back(event);
  }
  EXPECT_NE(std::find(beforeInit.begin(), beforeInit.end(), "measure combo 311 unattached"),
            beforeInit.end());
  for (const std::string& event : log.events) EXPECT_EQ(event.find("decoy"), std::string::npos);
  EXPECT_EQ(listHeight, 27);  // the control's answer reached the system
  EXPECT_EQ(comboHeight, 27);

  DialogRegistry::Unregister(&decoy);
  decoy.window = nullptr;
  DestroyWindow(decoyWindow);
}

TEST(DialogCentre, MovesToTheMiddleOfTheDesktopTruncatingTowardZero) {
  ExpectRect(WindowRect(GetDesktopWindow()), 0, 0, 1024, 768);
  struct Case {
    int width, height;
    LONG x, y;
  } cases[] = {
      {300, 200, 362, 284},
      {301, 201, 361, 283},   // 723 / 2 and 567 / 2
      {1101, 801, -38, -16},  // larger than the desktop: -77 / 2 and -33 / 2
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.width) + " x " + std::to_string(k.height));
    HWND popup = CreateWindowExA(0, "STATIC", "centre", WS_POPUP, 10, 20, k.width, k.height,
                                 nullptr, nullptr, Instance(), nullptr);
    ASSERT_NE(popup, nullptr);
    Dialog dialog;
    dialog.window = popup;
    dialog.CenterOnDesktop();
    ExpectRect(WindowRect(popup), k.x, k.y, k.x + k.width, k.y + k.height);
    dialog.window = nullptr;
    DestroyWindow(popup);
  }
}

// Every WM_ENABLE the owner and its windows receive, in order.
std::vector<std::pair<HWND, bool>> enableLog;

LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ENABLE) enableLog.emplace_back(window, wparam != 0);
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND MakeLoggingWindow(HWND owner, DWORD style) {
  return CreateWindowExA(0, "rz-dialog-test-logging", "", WS_POPUP | style, 0, 0, 50, 50, owner,
                         nullptr, Instance(), nullptr);
}

TEST(DialogModal, OwnersEnabledWindowsAreDisabledForTheRunAndEnabledInReverse) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = LoggingProc;
  windowClass.hInstance = Instance();
  windowClass.lpszClassName = "rz-dialog-test-logging";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND owner = MakeLoggingWindow(nullptr, 0);
  HWND first = MakeLoggingWindow(owner, 0);
  HWND second = MakeLoggingWindow(owner, 0);
  HWND third = MakeLoggingWindow(owner, 0);
  HWND disabled = MakeLoggingWindow(owner, WS_DISABLED);
  HWND unowned = MakeLoggingWindow(nullptr, 0);
  for (HWND w : {owner, first, second, third, disabled, unowned}) ASSERT_NE(w, nullptr);
  enableLog.clear();

  std::vector<bool> enabledDuringRun;
  HWND dialogOwner = nullptr;
  Log log;
  ScriptedDialog dialog(&log);
  dialog.script = [&](ScriptedDialog& d) {
    for (HWND w : {owner, first, second, third, disabled, unowned}) {
      enabledDuringRun.push_back(IsWindowEnabled(w) != FALSE);
    }
    dialogOwner = GetWindow(d.window, GW_OWNER);
    d.Post(WM_COMMAND, MAKEWPARAM(IDOK, 0));
  };
  EXPECT_EQ(dialog.RunModal(IDD_TEST_PLAIN, owner, Instance()), IDOK);

  EXPECT_EQ(dialogOwner, owner);
  EXPECT_EQ(enabledDuringRun, (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_TRUE(IsWindowEnabled(first));
  EXPECT_TRUE(IsWindowEnabled(second));
  EXPECT_TRUE(IsWindowEnabled(third));
  EXPECT_FALSE(IsWindowEnabled(disabled));
  EXPECT_TRUE(IsWindowEnabled(unowned));

  // The owned windows (the owner is the system's business): three disabled, then the
  // same three enabled, last disabled first.
  std::vector<std::pair<HWND, bool>> owned;
  for (const auto& entry : enableLog) {
    if (entry.first != owner) owned.push_back(entry);
  }
  ASSERT_EQ(owned.size(), 6u);
  std::vector<HWND> disabledOrder;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(owned[i].second);
    EXPECT_TRUE(owned[5 - i].second);
    EXPECT_EQ(owned[5 - i].first, owned[i].first);
    disabledOrder.push_back(owned[i].first);
  }
  std::sort(disabledOrder.begin(), disabledOrder.end());
  std::vector<HWND> expected = {first, second, third};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(disabledOrder, expected);

  for (HWND w : {unowned, disabled, third, second, first, owner}) DestroyWindow(w);
}

// Deleting a dialog made with malloc + placement new runs the derived and the base
// destructor, which unregisters it and releases its controls.
TEST(DialogLifetime, DeleteRunsTheDestructorsAndUnregisters) {
  struct Counted : Dialog {
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }
    int* destroyed_;
  };
  int destroyed = 0;
  Counted* dialog = new (malloc(sizeof(Counted))) Counted(&destroyed);
  Log log;
  ASSERT_TRUE(dialog->AddControl(MakeControl(IDC_TEST_BUTTON, &log)));
  ASSERT_TRUE(DialogRegistry::Register(dialog));
  uint32_t registered = DialogRegistry::Count();
  Dialog* base = dialog;
  delete base;
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(DialogRegistry::Count(), registered - 1);
}

}  // namespace
