// The item actions called in this process, where the system can be made to act as an
// older one: the read-only file's fallback for systems that refuse the newer disposition
// request (before Windows 10 1809, FAT, shares) clears the attribute only for a file with
// one name, since the attribute is the file's and every other name would lose it too.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "removal/core/run_outcome.h"
#include "removal/items/item_actions.h"
#include "removal/log/run_log.h"
#include "testkit.h"

namespace {

using namespace testkit;

using SetInformationFn = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
SetInformationFn systemSetInformation;
int newerRequestsRefused = 0;

// SetFileInformationByHandle as an older system has it: the newer disposition request
// (class 21, FileDispositionInfoEx) is an unknown class there.
BOOL WINAPI OlderSetInformation(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info,
                                DWORD size) {
  if (kind == static_cast<FILE_INFO_BY_HANDLE_CLASS>(21)) {
    ++newerRequestsRefused;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return systemSetInformation(handle, kind, info, size);
}

// Points this program's import of SetFileInformationByHandle, through which the item
// actions linked into it call the system, at OlderSetInformation: the product itself has
// no switch for it.
bool ActAsAnOlderSystem() {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleW(nullptr));
  auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(
      base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       dll->Name; ++dll) {
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
    for (; name->u1.AddressOfData; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(byName->Name), "SetFileInformationByHandle") != 0)
        continue;
      DWORD protection;
      if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE,
                          &protection))
        return false;
      systemSetInformation = reinterpret_cast<SetInformationFn>(slot->u1.Function);
      slot->u1.Function = reinterpret_cast<ULONG_PTR>(&OlderSetInformation);
      return VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection,
                            &protection) != FALSE;
    }
  }
  return false;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

bool ReadOnly(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

TEST(ItemActions, TheReadOnlyFallbackLeavesAFileWithOtherNames) {
  ASSERT_TRUE(ActAsAnOlderSystem());
  std::string dir = FreshDirectory("item-actions");
  std::string listed = dir + "\\listed.txt", other = dir + "\\other.txt",
              single = dir + "\\single.txt";
  ASSERT_TRUE(WriteText(listed, "content"));
  ASSERT_TRUE(CreateHardLinkA(other.c_str(), listed.c_str(), nullptr));
  ASSERT_TRUE(WriteText(single, "alone"));
  for (const std::string& path : {listed, single})
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(ReadOnly(other)) << "the names share the attribute";

  RestartSchedule schedule;
  ActionResult result = RemoveFileItem(Wide(listed).c_str(), &schedule);
  EXPECT_EQ(result.outcome, ItemOutcome::ReadOnlyLinked);
  EXPECT_GT(newerRequestsRefused, 0) << "the newer request went to the system";
  EXPECT_TRUE(FileExists(listed));
  EXPECT_TRUE(ReadOnly(other));
  EXPECT_EQ(ReadText(other), "content");
  EXPECT_EQ(schedule.count, 0u);

  // Reported as a failure: in the log, and in the exit code.
  std::string logPath = dir + "\\run.log";
  {
    RunLog log;
    ASSERT_EQ(log.Open(logPath.c_str()), RunLog::Opened);
    log.Item({REC_FILE, listed.c_str(), nullptr, 0, result.outcome, result.error});
  }
  EXPECT_EQ(ReadText(logPath), "Left, read-only with other names: file " + listed + "\r\n");
  RunTotals totals;
  ++totals.count[static_cast<int>(result.outcome)];
  EXPECT_EQ(ExitCodeFor(CompletionOf(totals, false)), kExitSomeLeft);

  // A read-only file with one name still goes through the fallback.
  EXPECT_EQ(RemoveFileItem(Wide(single).c_str(), &schedule).outcome, ItemOutcome::Removed);
  EXPECT_FALSE(FileExists(single));
}

}  // namespace
