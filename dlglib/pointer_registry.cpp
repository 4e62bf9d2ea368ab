/*
 * Keeps an ordered set of pointers: Register first checks Contains with a linear scan, then
 * appends, growing the array by kGrowth entries with realloc when it is full; Unregister shifts
 * the later entries down and frees the array once the count reaches zero.
 */
#include "dlglib/pointer_registry.h"

#include <cstdlib>
#include <cstring>

bool PointerRegistry::Contains(const void* item) const {
  for (uint32_t i = 0; i < count; ++i) {
    if (items[i] == item) return true;
  }
  return false;
}

bool PointerRegistry::Register(void* item) {
  if (Contains(item)) return true;
  if (count >= capacity) {
    uint32_t grown = capacity + kGrowth;
    // realloc(nullptr, n) is malloc(n): the first registration allocates five entries.
    void** larger = static_cast<void**>(realloc(items, grown * sizeof(void*)));
    if (!larger) return false;
    items = larger;
    capacity = grown;
  }
  items[count++] = item;
  return true;
}

void PointerRegistry::Unregister(const void* item) {
  for (uint32_t i = 0; i < count; ++i) {
    if (items[i] != item) continue;
    // Example: with count 4 and a match at i 1, entries 2 and 3 move down by one, so two pointers
    // are copied.
    memmove(items + i, items + i + 1, (count - i - 1) * sizeof(void*));
    if (--count == 0) {
      free(items);
      items = nullptr;
      capacity = 0;
    }
    return;
  }
}
