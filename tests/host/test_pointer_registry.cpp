// The registry of live dialogs, as plain pointers: growth by five, release when empty,
// order kept on removal, duplicates and absent pointers ignored.

#include <gtest/gtest.h>

#include <vector>

#include "dlglib/pointer_registry.h"

namespace {

// Reaches the registry's items, count and capacity directly. The destructor unregisters the first
// entry until none remain, so each test ends with the storage released.
struct Registry : PointerRegistry {
  ~Registry() {
    while (count) Unregister(items[0]);
  }
  std::vector<void*> Entries() const { return std::vector<void*>(items, items + count); }
};

// Capacity rises in steps of five: (i / 5 + 1) * 5 gives 5 for one to five entries, 10 for six to
// ten and 15 for the eleventh. Removing the last entry frees the array and sets capacity to 0, so
// the next registration starts at five again.
TEST(PointerRegistry, GrowsByFiveAndStartsAgainAtFiveOnceEmptied) {
  int slots[11];
  Registry r;
  EXPECT_EQ(r.items, nullptr);
  for (int i = 0; i < 11; ++i) {
    ASSERT_TRUE(r.Register(&slots[i]));
    EXPECT_EQ(r.count, static_cast<uint32_t>(i + 1));
    EXPECT_EQ(r.capacity, static_cast<uint32_t>((i / 5 + 1) * 5)) << "after " << i + 1;
  }
  for (int i = 0; i < 11; ++i) EXPECT_EQ(r.items[i], &slots[i]);

  for (int i = 10; i >= 0; --i) r.Unregister(&slots[i]);
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(r.capacity, 0u);
  EXPECT_EQ(r.items, nullptr);

  ASSERT_TRUE(r.Register(&slots[3]));
  EXPECT_EQ(r.capacity, 5u);
  EXPECT_EQ(r.Entries(), std::vector<void*>{&slots[3]});
}

// Removal closes the gap without reordering the rest, and capacity stays at five while any entry
// remains.
TEST(PointerRegistry, RemovalKeepsTheOthersInOrder) {
  int a, b, c, d;
  Registry r;
  for (int* p : {&a, &b, &c, &d}) r.Register(p);
  r.Unregister(&b);  // middle
  EXPECT_EQ(r.Entries(), (std::vector<void*>{&a, &c, &d}));
  r.Unregister(&d);  // last
  EXPECT_EQ(r.Entries(), (std::vector<void*>{&a, &c}));
  r.Unregister(&a);  // first
  EXPECT_EQ(r.Entries(), std::vector<void*>{&c});
  EXPECT_EQ(r.capacity, 5u);
}

// A repeated Register still reports true but adds nothing, and removing an absent pointer leaves
// even the array pointer unchanged.
TEST(PointerRegistry, SecondRegistrationAndAbsentRemovalChangeNothing) {
  int a, b, absent;
  Registry r;
  r.Register(&a);
  r.Register(&b);
  EXPECT_TRUE(r.Register(&a));
  EXPECT_EQ(r.Entries(), (std::vector<void*>{&a, &b}));
  void** array = r.items;
  r.Unregister(&absent);
  EXPECT_EQ(r.items, array);
  EXPECT_EQ(r.Entries(), (std::vector<void*>{&a, &b}));
  EXPECT_TRUE(r.Contains(&b));
  EXPECT_FALSE(r.Contains(&absent));
  // Registered once, so one removal takes it out for good.
  r.Unregister(&a);
  EXPECT_FALSE(r.Contains(&a));
  EXPECT_EQ(r.Entries(), std::vector<void*>{&b});
}

}  // namespace
