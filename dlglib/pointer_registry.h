#pragma once
// PointerRegistry: an ordered set of pointers in an array that grows five entries at a
// time and is released when its last entry leaves. DialogRegistry keeps the process's
// live dialogs in one; it holds plain pointers and needs no Windows, so it is tested on
// the host.

#include <cstdint>

struct PointerRegistry {
  static constexpr uint32_t kGrowth = 5;

  void** items = nullptr;  // null while empty
  uint32_t capacity = 0;   // entries allocated
  uint32_t count = 0;      // entries in use, the oldest first

  // Appends the pointer unless it is present already. False only when the array could
  // not grow; the registry is then unchanged.
  bool Register(void* item);
  // Removes the first entry equal to the pointer, keeping the others in order; the array
  // is released when it empties. An absent pointer changes nothing.
  void Unregister(const void* item);
  bool Contains(const void* item) const;
};
