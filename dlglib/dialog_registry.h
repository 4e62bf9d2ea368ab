#pragma once
// DialogRegistry: the process's live dialogs, through which SharedDialogProc finds the
// object behind a dialog window. RunModal registers a dialog before its window exists,
// Attach registers it again (harmlessly) at WM_INITDIALOG, and OnDestroy and the
// destructor unregister it. Used only on the thread that runs the dialogs: no locks.

#include <windows.h>

#include <cstdint>

class Dialog;

class DialogRegistry {
 public:
  DialogRegistry() = delete;

  // Appends the dialog unless it is registered already; false when memory is short.
  static bool Register(Dialog* dialog);
  // Removes the dialog, keeping the others in order; an absent one changes nothing.
  static void Unregister(const Dialog* dialog);
  // The first registered dialog whose window is this one, or null.
  static Dialog* FindByWindow(HWND window);

  static bool Contains(const Dialog* dialog);
  // The registered dialogs in registration order (index below Count()), for the lookup
  // of a control before its dialog is attached.
  static uint32_t Count();
  static Dialog* At(uint32_t index);
};
