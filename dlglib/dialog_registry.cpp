#include "dlglib/dialog_registry.h"

#include "dlglib/dialog.h"
#include "dlglib/pointer_registry.h"

namespace {

// Zero until the first registration: constant-initialised, so it is ready before any
// constructor of the program runs.
PointerRegistry dialogs;

}  // namespace

bool DialogRegistry::Register(Dialog* dialog) { return dialogs.Register(dialog); }

void DialogRegistry::Unregister(const Dialog* dialog) { dialogs.Unregister(dialog); }

Dialog* DialogRegistry::FindByWindow(HWND window) {
  for (uint32_t i = 0; i < dialogs.count; ++i) {
    Dialog* dialog = At(i);
    if (dialog->window == window) return dialog;
  }
  return nullptr;
}

bool DialogRegistry::Contains(const Dialog* dialog) { return dialogs.Contains(dialog); }

uint32_t DialogRegistry::Count() { return dialogs.count; }

Dialog* DialogRegistry::At(uint32_t index) { return static_cast<Dialog*>(dialogs.items[index]); }
