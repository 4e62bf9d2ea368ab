// A dialog's control list and the rule that picks the control a message is for, over a
// stand-in control with plain window handles.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "dlglib/control_list.h"

namespace {

struct FakeControl {
  void* window;
  int id;
};

FakeControl* MakeControl(void* window, int id) {
  return new (malloc(sizeof(FakeControl))) FakeControl{window, id};
}

struct Controls : ControlList<FakeControl> {
  Controls() { Start(); }
  ~Controls() { ReleaseAll(); }
};

// The sanitizer's leak check at exit fails the run if ReleaseAll misses a control.
TEST(DialogControlList, StartsWithTenEntriesGrowsByTenAndKeepsOrder) {
  Controls list;
  ASSERT_NE(list.items, nullptr);
  EXPECT_EQ(list.capacity, 10);
  EXPECT_EQ(list.count, 0);
  FakeControl* added[21];
  for (int i = 0; i < 21; ++i) {
    added[i] = MakeControl(nullptr, i);
    ASSERT_TRUE(list.Add(added[i]));
    EXPECT_EQ(list.capacity, (i / 10 + 1) * 10) << "after " << i + 1;
  }
  EXPECT_EQ(list.count, 21);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(list.items[i], added[i]);
  list.ReleaseAll();
  EXPECT_EQ(list.items, nullptr);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.capacity, 0);
}

TEST(DialogControlList, FindComparesWindowsOnlyWhenBothAreKnown) {
  int w1, w3, w4, other;
  Controls list;
  FakeControl* a = MakeControl(&w1, 5);
  FakeControl* b = MakeControl(nullptr, 7);  // not attached: found by its id alone
  FakeControl* c = MakeControl(&w3, 7);
  FakeControl* d = MakeControl(&w4, 5);
  for (FakeControl* control : {a, b, c, d}) list.Add(control);

  struct Case {
    const char* what;
    int id;
    void* window;
    FakeControl* found;
  } cases[] = {
      {"window decides over an earlier control with the id", 5, &w4, d},
      {"unknown window: the first control with the id", 5, nullptr, a},
      {"control without window: its id, before a later window match", 7, &w3, b},
      {"window match despite a different id", 9, &w3, c},
      {"both windows known and different: the id is not consulted", 5, &other, nullptr},
      {"nothing matches", 9, &other, nullptr},
  };
  for (const Case& k : cases) EXPECT_EQ(FindControl(list, k.id, k.window), k.found) << k.what;

  Controls empty;
  EXPECT_EQ(FindControl(empty, 5, nullptr), nullptr);
}

}  // namespace
