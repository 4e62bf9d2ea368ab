// Benchmarks of the platform-free work the removal does per record and per failed item:
// loading and checking an uninstall information file, the five passes' walks over it,
// and appending failure lines to the log, against the exact growth the log must avoid.
// Each benchmark checks its own result, so a faster wrong answer cannot pass for a win.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text_buffer.h"
#include "removal/dialog/failure_log.h"
#include "removal/format/uninstall_info.h"
#include "tests/common/record_bytes.h"

namespace {

using testbytes::Bytes;
using testbytes::Record;
using testbytes::Z;

constexpr int8_t kPassOrder[] = {REC_FILE, REC_DIRECTORY, REC_STARTMENU_ICON, REC_STARTMENU_FOLDER,
                                 REC_REGISTRY_KEY};

std::string Number(int n, int width) {
  std::string s = std::to_string(n);
  return std::string(s.size() < static_cast<size_t>(width) ? width - s.size() : 0, '0') + s;
}

std::string FilePath(int i) {
  return "C:\\Program Files\\Rz Bench Application\\d" + Number(i / 20, 4) + "\\file" +
         Number(i, 6) + ".dat";
}

void Append(Bytes* all, const Bytes& record) {
  all->insert(all->end(), record.begin(), record.end());
}

// A file of `records` records shaped like a real installation: a name record first, then
// per 1,000 items 870 files, 43 directories, 17 Start-menu entries and 70 registry keys
// (the proportions of 10,000 files, 500 directories, 200 entries and 1,000 keys).
Bytes MakeInfo(int records) {
  Bytes all;
  Append(&all, Record(REC_APP_NAME, Z("Rz Bench Application")));
  for (int i = 1; i < records; ++i) {
    int slot = i % 1000;
    if (slot < 870) {
      Append(&all, Record(REC_FILE, Z(FilePath(i))));
    } else if (slot < 913) {
      Append(&all,
             Record(REC_DIRECTORY, Z("C:\\Program Files\\Rz Bench Application\\d" + Number(i, 4))));
    } else if (slot < 925) {
      Append(&all, Record(REC_STARTMENU_ICON,
                          Z("Rz Bench Application") + Z("Item " + Number(i, 6) + ".lnk")));
    } else if (slot < 930) {
      Append(&all, Record(REC_STARTMENU_FOLDER, Z("Rz Bench Application\\Group " + Number(i, 6))));
    } else {
      Append(&all,
             testbytes::Key(0x80000001u, "Software\\Rz Bench\\Application\\Key" + Number(i, 6)));
    }
  }
  return all;
}

void BM_LoadAndCheck(benchmark::State& state) {
  int records = static_cast<int>(state.range(0));
  Bytes bytes = MakeInfo(records);
  uint32_t size = static_cast<uint32_t>(bytes.size());
  for (auto _ : state) {
    UninstallInfo info = ReadUninstallInfo(bytes.data(), size);
    benchmark::DoNotOptimize(info);
    if (info.validEnd != size || info.damage != Damage::None || !info.appName) {
      state.SkipWithError("the file did not check as whole");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_FivePassWalks(benchmark::State& state) {
  int records = static_cast<int>(state.range(0));
  Bytes bytes = MakeInfo(records);
  UninstallInfo info = ReadUninstallInfo(bytes.data(), static_cast<uint32_t>(bytes.size()));
  for (auto _ : state) {
    int acted = 0;
    for (int8_t type : kPassOrder) {
      uint32_t cursor = 0;
      UninstallRecord record;
      while (NextRecord(info, &cursor, &record)) {
        if (record.type == type) {
          benchmark::DoNotOptimize(record.text);
          ++acted;
        }
      }
    }
    if (acted != records - 1) {
      state.SkipWithError("the walks did not reach every record");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * records);
}

// The paths of the failure lines, made before the clock runs.
std::vector<std::string> FailedPaths(int lines) {
  std::vector<std::string> paths;
  paths.reserve(lines);
  for (int i = 0; i < lines; ++i) paths.push_back(FilePath(i));
  return paths;
}

void LogThroughAppendLog(const std::vector<std::string>& paths, TextBuffer* log) {
  for (const std::string& path : paths)
    AppendLog(log, "Error deleting file: ", path.c_str(), "\r\n", nullptr);
}

// The same lines appended piece by piece through the buffer's exact growth.
void LogThroughExactGrowth(const std::vector<std::string>& paths, TextBuffer* log) {
  for (const std::string& path : paths) {
    log->AppendString("Error deleting file: ");
    log->AppendString(path.c_str());
    log->AppendString("\r\n");
  }
}

template <void (*Fill)(const std::vector<std::string>&, TextBuffer*)>
void BM_FailureLog(benchmark::State& state) {
  int lines = static_cast<int>(state.range(0));
  std::vector<std::string> paths = FailedPaths(lines);
  std::string expected;
  for (const std::string& path : paths) expected += "Error deleting file: " + path + "\r\n";
  for (auto _ : state) {
    TextBuffer log;
    Fill(paths, &log);
    bool same =
        log.length == expected.size() && memcmp(log.Text(), expected.data(), log.length) == 0;
    if (!same) {
      state.SkipWithError("the log does not hold the lines in order");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * lines);
}

BENCHMARK(BM_LoadAndCheck)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FivePassWalks)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FailureLog<LogThroughAppendLog>)->Name("BM_LogAppendLog")->Arg(10000)->Arg(100000);
BENCHMARK(BM_FailureLog<LogThroughExactGrowth>)->Name("BM_LogExactGrowth")->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
