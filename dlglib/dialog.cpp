#include "dlglib/dialog.h"

#include "dlglib/dialog_registry.h"

static_assert(sizeof(LPARAM) >= sizeof(Dialog*),
              "RunModal hands the dialog object to WM_INITDIALOG in its lparam");

INT_PTR DialogControl::DrawItem(int /*id*/, DRAWITEMSTRUCT* /*drawItem*/) { return 0; }

INT_PTR DialogControl::MeasureItem(int /*id*/, MEASUREITEMSTRUCT* /*measureItem*/) { return 0; }

INT_PTR DialogControl::Command(int /*notificationCode*/) { return 0; }

Dialog::Dialog() : window(nullptr), isModal(0) { controls.Start(); }

Dialog::~Dialog() {
  DialogRegistry::Unregister(this);
  controls.ReleaseAll();
}

void Dialog::OnInitDialog() { CenterOnDesktop(); }

INT_PTR Dialog::InitDialogResult(WPARAM /*focus*/) { return 1; }

void Dialog::OnDestroy() {
  DialogRegistry::Unregister(this);
  window = nullptr;
}

INT_PTR Dialog::OnDrawItem(WPARAM id, DRAWITEMSTRUCT* drawItem) {
  int controlId = static_cast<int>(id);
  DialogControl* control =
      FindControl(controls, controlId, drawItem ? drawItem->hwndItem : nullptr);
  if (!control) return 0;
  control->DrawItem(controlId, drawItem);
  return 1;
}

INT_PTR Dialog::OnMeasureItem(WPARAM id, MEASUREITEMSTRUCT* measureItem) {
  int controlId = static_cast<int>(id);
  DialogControl* control = FindControl(controls, controlId, GetDlgItem(window, controlId));
  if (!control) return 0;
  control->MeasureItem(controlId, measureItem);
  return 1;
}

INT_PTR Dialog::OnDeleteItem(WPARAM /*wparam*/, LPARAM /*lparam*/) { return 0; }

INT_PTR Dialog::OnCompareItem(WPARAM /*wparam*/, LPARAM /*lparam*/) { return 0; }

INT_PTR Dialog::OnCommand(WPARAM wparam, LPARAM /*lparam*/) {
  int id = LOWORD(wparam);
  DialogControl* control = FindControl(controls, id, GetDlgItem(window, id));
  if (control) {
    control->Command(HIWORD(wparam));
    return 1;
  }
  // The whole wparam, so that only a plain IDOK or IDCANCEL (notification code 0) ends
  // the dialog, not another notification from a control that has one of these ids.
  if (wparam == static_cast<WPARAM>(IDOK) || wparam == static_cast<WPARAM>(IDCANCEL)) {
    if (isModal) EndDialog(window, static_cast<INT_PTR>(wparam));
    return 1;
  }
  return 0;
}

INT_PTR Dialog::OnNotify(NMHDR* /*header*/, WPARAM /*wparam*/) { return 0; }

// The window is this->window: Attach has set it before WM_INITDIALOG arrives here.
INT_PTR Dialog::DialogProc(HWND /*window*/, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY: OnDestroy(); return 1;
    case WM_DRAWITEM: return OnDrawItem(wparam, reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
    case WM_MEASUREITEM: return OnMeasureItem(wparam, reinterpret_cast<MEASUREITEMSTRUCT*>(lparam));
    case WM_DELETEITEM: return OnDeleteItem(wparam, lparam);
    case WM_COMPAREITEM: return OnCompareItem(wparam, lparam);
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lparam), wparam);
    case WM_INITDIALOG: OnInitDialog(); return InitDialogResult(wparam);
    case WM_COMMAND: return OnCommand(wparam, lparam);
    default: return 0;
  }
}

bool Dialog::AddControl(DialogControl* control) { return controls.Add(control); }

void Dialog::CenterOnDesktop() {
  RECT own = {};
  RECT desktop = {};
  GetWindowRect(window, &own);
  GetWindowRect(GetDesktopWindow(), &desktop);
  LONG width = own.right - own.left;
  LONG height = own.bottom - own.top;
  // Integer division truncates toward zero, also for a window larger than the desktop.
  LONG x = desktop.left + (desktop.right - desktop.left - width) / 2;
  LONG y = desktop.top + (desktop.bottom - desktop.top - height) / 2;
  MoveWindow(window, x, y, width, height, TRUE);
}

namespace {

// The owner's owned windows that a modal run disabled, in the order they were disabled.
struct DisabledWindows {
  HWND* windows = nullptr;
  uint32_t count = 0;
};

bool IsEnabledOwnedWindow(HWND candidate, HWND owner) {
  return GetWindow(candidate, GW_OWNER) == owner && IsWindowEnabled(candidate);
}

// Counts the enabled top-level windows that `owner` owns, then disables them. Windows
// that appear between the two walks are left alone, so the record never overflows; when
// it cannot be allocated nothing is disabled.
DisabledWindows DisableOwnedWindows(HWND owner) {
  DisabledWindows record;
  uint32_t found = 0;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (IsEnabledOwnedWindow(w, owner)) ++found;
  }
  if (found == 0) return record;
  record.windows = static_cast<HWND*>(malloc(found * sizeof(HWND)));
  if (!record.windows) return record;
  for (HWND w = GetTopWindow(nullptr); w && record.count < found; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsEnabledOwnedWindow(w, owner)) continue;
    record.windows[record.count++] = w;
    EnableWindow(w, FALSE);
  }
  return record;
}

// Enables the windows again, the last disabled first, and releases the record.
void RestoreWindows(DisabledWindows* record) {
  for (uint32_t i = record->count; i > 0; --i) EnableWindow(record->windows[i - 1], TRUE);
  free(record->windows);
  *record = DisabledWindows();
}

// An owner-drawn control asks for its item size while the system creates it, before
// WM_INITDIALOG has attached any object to the dialog window. RunModal has registered
// the object already, so the control is looked for among the dialogs not yet attached.
INT_PTR MeasureBeforeAttach(HWND window, WPARAM id, LPARAM measureItem) {
  int controlId = static_cast<int>(id);
  HWND controlWindow = GetDlgItem(window, controlId);
  for (uint32_t i = 0; i < DialogRegistry::Count(); ++i) {
    Dialog* dialog = DialogRegistry::At(i);
    if (dialog->window) continue;
    DialogControl* control = FindControl(dialog->controls, controlId, controlWindow);
    if (control) {
      control->MeasureItem(controlId, reinterpret_cast<MEASUREITEMSTRUCT*>(measureItem));
      return 1;
    }
  }
  return 0;
}

}  // namespace

INT_PTR Dialog::RunModal(WORD templateId, HWND owner, HINSTANCE instance) {
  isModal = 1;
  DisabledWindows disabled;
  if (owner) disabled = DisableOwnedWindows(owner);
  INT_PTR result = -1;
  // Registered before the window exists, for the WM_MEASUREITEM of its controls.
  if (DialogRegistry::Register(this)) {
    result = DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId), owner, SharedDialogProc,
                             reinterpret_cast<LPARAM>(this));
  }
  if (owner) RestoreWindows(&disabled);
  return result;
}

void Attach(Dialog* dialog, HWND window) {
  DialogRegistry::Register(dialog);
  dialog->window = window;
  for (int32_t i = 0; i < dialog->controls.count; ++i) {
    DialogControl* control = dialog->controls.items[i];
    control->window = GetDlgItem(window, control->id);
  }
}

// A WM_INITDIALOG without an object (not one RunModal started) is treated like any
// other message.
INT_PTR CALLBACK SharedDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG && lparam) {
    Dialog* dialog = reinterpret_cast<Dialog*>(lparam);
    Attach(dialog, window);
    return dialog->DialogProc(window, message, wparam, lparam);
  }
  Dialog* dialog = DialogRegistry::FindByWindow(window);
  if (dialog) return dialog->DialogProc(window, message, wparam, lparam);
  if (message == WM_MEASUREITEM) return MeasureBeforeAttach(window, wparam, lparam);
  return 0;
}
