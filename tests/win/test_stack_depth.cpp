// The removal's deepest chains of calls fit the stack reserve the program states, with a
// margin: a run over the items that reach the deepest path buffers (a file in use checked
// and scheduled at restart, a directory holding it, a kept directory, a registry key) on a
// thread of that reserve, and the stack it committed measured from the thread's own block.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "removal/format/uninstall_info.h"
#include "removal/passes/pass_runner.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

class Quiet final : public RemovalObserver {
 public:
  void OnPassStarted(int) override {}
  void OnItem(const ItemReport& report) override { ++items[static_cast<int>(report.outcome)]; }
  void OnPassFinished(int) override {}
  int items[kOutcomeCount] = {};
};

struct Job {
  const UninstallInfo* info;
  Quiet quiet;
  bool ran = false;
  size_t committed = 0;  // the stack the run used, from the stack's top down
  size_t room = 0;       // the stack the measure could see
};

constexpr unsigned char kPaint = 0xA5;

// Wine commits a thread's whole stack when it makes the thread, so the pages committed say
// nothing: the free stack below this frame is painted before the run, and the lowest byte
// the run overwrote tells how deep it went.
DWORD WINAPI RunOnThread(LPVOID parameter) {
  Job* job = static_cast<Job*>(parameter);
  volatile char here = 0;
  // The query of an address tells of its region from that address's page up; the walk
  // from the bottom of the stack's block finds where the region holding this frame begins.
  MEMORY_BASIC_INFORMATION region = {};
  if (!VirtualQuery(const_cast<char*>(&here), &region, sizeof region)) return 1;
  char* top = static_cast<char*>(region.BaseAddress) + region.RegionSize;
  char* low = static_cast<char*>(region.AllocationBase);
  for (MEMORY_BASIC_INFORMATION r = {}; VirtualQuery(low, &r, sizeof r);) {
    char* end = static_cast<char*>(r.BaseAddress) + r.RegionSize;
    if (end >= top) break;
    low = end;
  }
  // Room for this frame and memset's, counted as addresses, not as an index into here.
  char* below = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(&here) - 4096);
  memset(low, kPaint, static_cast<size_t>(below - low));
  RunTotals totals;
  job->ran = RemoveInPasses(*job->info, "C:\\none\\uninst.dat", &job->quiet, &totals);
  char* at = low;
  while (at < below && static_cast<unsigned char>(*at) == kPaint) ++at;
  job->committed = static_cast<size_t>(top - at);
  job->room = static_cast<size_t>(top - low);
  return 0;
}

TEST(StackDepth, TheDeepestRemovalUsesAQuarterOfTheStatedReserveAtMost) {
  std::string dir = FreshDirectory("stack\\App");
  std::string held = dir + "\\held.dll";
  ASSERT_TRUE(WriteText(held, "in use"));
  ASSERT_TRUE(MakeDirectories(dir + "\\Kept\\Data"));
  ASSERT_TRUE(CreateKey(HKEY_CURRENT_USER, "Software\\RzStackDepth"));
  // Open without delete sharing: the run can neither delete it nor open it to move it, so it
  // takes the path that checks every folder before a delete by name at restart.
  HANDLE in =
      CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  Bytes info = Cat({Record(REC_FILE, Z(held)), Record(REC_DIRECTORY, Z(dir + "\\Kept")),
                    Record(REC_DIRECTORY, Z(dir)), Key(0x80000001u, "Software\\RzStackDepth")});
  UninstallInfo parsed = ReadUninstallInfo(info.data(), static_cast<uint32_t>(info.size()));
  Job job;
  job.info = &parsed;
  HANDLE thread = CreateThread(nullptr, RZ_STACK_RESERVE, RunOnThread, &job,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(in);
  ASSERT_TRUE(job.ran);
  // The file in use and the directories that hold it stayed; the key went.
  EXPECT_EQ(job.quiet.items[static_cast<int>(ItemOutcome::Removed)], 1);
  EXPECT_TRUE(FileExists(held));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\RzStackDepth"));
  EXPECT_GT(job.committed, 64u * 1024) << "the measure saw the run's buffers";
  EXPECT_LT(job.committed, job.room) << "the run went below what was painted";
  EXPECT_LE(job.committed, static_cast<size_t>(RZ_STACK_RESERVE) / 4)
      << "the stack the removal used, against the reserve of " << RZ_STACK_RESERVE;
}

}  // namespace
