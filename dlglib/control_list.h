#pragma once
// ControlList: the controls a dialog owns, in the order they were added, and
// FindControl, the rule that picks the control a message is meant for. Written over any
// control type with `window` and `id` fields so that both run on the host with plain
// handles; Dialog keeps a ControlList<DialogControl>.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

template <typename Control>
struct ControlList {
  static constexpr int32_t kGrowth = 10;

  int32_t count = 0;
  int32_t capacity = 0;
  Control** items = nullptr;  // the controls are in malloc'd memory and owned by the list

  // Allocates the first kGrowth entries. When memory is short the list stays empty and
  // the first Add tries again.
  void Start() {
    items = static_cast<Control**>(malloc(kGrowth * sizeof(Control*)));
    capacity = items ? kGrowth : 0;
    count = 0;
  }

  // Appends the control, growing the array by kGrowth entries when it is full; the list
  // then owns it. False when the array could not grow: the caller still owns the control.
  bool Add(Control* control) {
    if (count >= capacity) {
      int32_t grown = capacity + kGrowth;
      Control** larger =
          static_cast<Control**>(realloc(items, static_cast<size_t>(grown) * sizeof(Control*)));
      if (!larger) return false;
      items = larger;
      capacity = grown;
    }
    items[count++] = control;
    return true;
  }

  // Releases every control's memory, calling none of its operations, and then the array.
  void ReleaseAll() {
    for (int32_t i = 0; i < count; ++i) free(items[i]);
    free(items);
    items = nullptr;
    count = 0;
    capacity = 0;
  }
};

// The first control, in the order added, that a message about control `id` (whose window
// is `controlWindow`, or null when unknown) is meant for. Windows are compared only when
// both the given one and the control's are known; otherwise the identifiers are, which
// is how a control is found before its dialog is attached. Null when none matches.
template <typename Control>
Control* FindControl(const ControlList<Control>& controls, int id,
                     decltype(Control::window) controlWindow) {
  for (int32_t i = 0; i < controls.count; ++i) {
    Control* control = controls.items[i];
    bool matches =
        (controlWindow && control->window) ? control->window == controlWindow : control->id == id;
    if (matches) return control;
  }
  return nullptr;
}
