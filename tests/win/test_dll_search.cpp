// The start-up restriction of the DLL search: a DLL planted beside the executable loads
// by its base name before the restriction, and no longer after it.

#include <gtest/gtest.h>

#include "app/dll_search.h"
#include "testkit.h"

namespace {

TEST(DllSearch, APlantedDllIsNotLoadedAfterTheRestriction) {
  ASSERT_TRUE(testkit::FileExists(testkit::StageDir() + "planted.dll"));
  HMODULE before = LoadLibraryA("planted.dll");
  ASSERT_NE(before, nullptr) << "without the restriction the planted DLL loads";
  EXPECT_NE(GetProcAddress(before, "PlantedMarker"), nullptr);
  ASSERT_TRUE(FreeLibrary(before));
  ASSERT_EQ(GetModuleHandleA("planted.dll"), nullptr);

  RestrictDllSearch();
  EXPECT_EQ(LoadLibraryA("planted.dll"), nullptr);
  // System DLLs still load.
  HMODULE system = LoadLibraryA("version.dll");
  EXPECT_NE(system, nullptr);
  if (system) FreeLibrary(system);
}

}  // namespace
