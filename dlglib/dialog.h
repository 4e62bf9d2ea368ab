#pragma once
// The dialog library: a Dialog object stands behind each dialog window, and the window's
// messages reach its virtual operations through SharedDialogProc, the one procedure
// handed to the system for every dialog. DialogControl objects that a dialog owns receive
// the owner-draw and command messages of their controls. RunModal runs a dialog from a
// template in a module's resources; CenterOnDesktop centres it. FindControl
// (control_list.h) picks the control a message is for. The removal dialog derives from
// Dialog. Everything runs on the thread that runs the dialog.

#include <windows.h>

#include <cstdint>
#include <cstdlib>

#include "dlglib/control_list.h"

// A control of a dialog that the dialog routes the control's owner-draw and command
// messages to. A dialog owns its controls and releases their memory with free() without
// calling any of their operations, so a control is made with malloc + placement new,
// must need no destruction, and is handed over with Dialog::AddControl.
class DialogControl {
 public:
  // Base: draws nothing; 0.
  virtual INT_PTR DrawItem(int id, DRAWITEMSTRUCT* drawItem);
  // Base: leaves the system's item size; 0.
  virtual INT_PTR MeasureItem(int id, MEASUREITEMSTRUCT* measureItem);
  // Base: ignores the notification; 0.
  virtual INT_PTR Command(int notificationCode);

  HWND window = nullptr;  // the control's window, filled in by Attach
  int id = 0;             // the control identifier in the dialog template

 protected:
  // Never called: controls are released, not destroyed.
  ~DialogControl() = default;
};

using DialogControls = ControlList<DialogControl>;

// The base of every dialog. Its owner constructs it, calls RunModal and destroys it
// after RunModal returns. One made with malloc + placement new is destroyed either by
// calling its destructor and then free(), or by `delete`, which does both.
class Dialog {
 public:
  Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Base: unregisters the dialog, releases its controls' memory and then their array.
  virtual ~Dialog();
  // Base: CenterOnDesktop().
  virtual void OnInitDialog();
  // Base: 1, so the system gives the focus to `focus` (the WM_INITDIALOG wparam).
  virtual INT_PTR InitDialogResult(WPARAM focus);
  // Base: unregisters the dialog and sets window to null.
  virtual void OnDestroy();
  // Base: the item's control (by drawItem->hwndItem) draws it and the result is 1; 0 when
  // the dialog has no such control.
  virtual INT_PTR OnDrawItem(WPARAM id, DRAWITEMSTRUCT* drawItem);
  // Base: control `id` measures the item and the result is 1; 0 when there is none.
  virtual INT_PTR OnMeasureItem(WPARAM id, MEASUREITEMSTRUCT* measureItem);
  // Base: 0.
  virtual INT_PTR OnDeleteItem(WPARAM wparam, LPARAM lparam);
  // Base: 0.
  virtual INT_PTR OnCompareItem(WPARAM wparam, LPARAM lparam);
  // Base: a command from one of the dialog's controls goes to its Command and the result
  // is 1; IDOK or IDCANCEL with notification code 0 ends a modal dialog with that value
  // and the result is 1; anything else is 0.
  virtual INT_PTR OnCommand(WPARAM wparam, LPARAM lparam);
  // Base: 0. The header (the lparam) comes first.
  virtual INT_PTR OnNotify(NMHDR* header, WPARAM wparam);
  // Base: hands each message to the operation above that handles it; 0 for the rest,
  // which the system's default dialog handling then treats.
  virtual INT_PTR DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  // Runs the dialog modally from template `templateId` of `instance`. The owner's
  // enabled owned windows are disabled for the run and enabled again afterwards; the
  // system's modal loop disables the owner itself. Returns the value EndDialog was given,
  // or -1 when the dialog could not be created.
  INT_PTR RunModal(WORD templateId, HWND owner, HINSTANCE instance);
  // Moves the window to the middle of the desktop, keeping its size.
  void CenterOnDesktop();
  // Hands the control to the dialog, which routes its messages and releases it. False
  // when memory is short: the caller still owns the control.
  bool AddControl(DialogControl* control);

  // A dialog's memory comes from malloc, so deleting one frees it.
  static void operator delete(void* memory) { free(memory); }

  HWND window;              // null until Attach, null again after WM_DESTROY
  DialogControls controls;  // owned, in the order they were added
  int32_t isModal;          // 1 from the moment RunModal starts
};

// The dialog procedure of every Dialog. WM_INITDIALOG carries the object in its lparam
// and attaches it; every other message goes to the dialog registered for the window. A
// WM_MEASUREITEM that arrives before WM_INITDIALOG goes to the control of that id among
// the registered dialogs not yet attached. Anything unclaimed returns 0.
INT_PTR CALLBACK SharedDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Registers the dialog, gives it its window and gives each of its controls the window
// of its id.
void Attach(Dialog* dialog, HWND window);
