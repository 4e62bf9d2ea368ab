// The information file goes after every pass, with the listed directories that hold it, in
// whichever form of its path the list names it: so a run cut short leaves the list to
// finish the job with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "removal/passes/pass_runner.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

using namespace testkit;
using namespace testbytes;

namespace {

// The order of what the run reports, the end of each pass as "|".
class Order final : public RemovalObserver {
 public:
  void OnPassStarted(int) override {}
  void OnItem(const ItemReport& report) override { seen.push_back(report.text); }
  void OnPassFinished(int) override { seen.push_back("|"); }
  std::vector<std::string> seen;
};

TEST(LastFiles, TheInformationFileGoesLastInEveryFormOfItsPath) {
  struct Case {
    const char* title;
    std::string (*listed)(const std::string& path);
  };
  const Case cases[] = {
      {"as given", [](const std::string& p) { return p; }},
      {"in other case",
       [](const std::string& p) {
         std::string s = p;
         for (char& c : s)
           if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
         return s;
       }},
      {"with forward slashes",
       [](const std::string& p) {
         std::string s = p;
         for (char& c : s)
           if (c == '\\') c = '/';
         return s;
       }},
      {"in the literal form", [](const std::string& p) { return "\\\\?\\" + p; }},
  };
  for (const Case& c : cases) {
    std::string dir = FreshDirectory("last\\App");
    std::string info = dir + "\\uninst.dat";
    std::string other = dir + "\\app.exe";
    ASSERT_TRUE(WriteText(info, "list"));
    ASSERT_TRUE(WriteText(other, "program"));
    std::string listedInfo = c.listed(info), listedDir = c.listed(dir);
    Bytes bytes = Cat({Record(REC_FILE, Z(listedInfo)), Record(REC_FILE, Z(other)),
                       Record(REC_DIRECTORY, Z(listedDir))});
    UninstallInfo parsed = ReadUninstallInfo(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Order order;
    RunTotals totals;
    ASSERT_TRUE(RemoveInPasses(parsed, info.c_str(), &order, &totals)) << c.title;
    // The other file in the files pass; the information file and then its directory after
    // the fifth pass.
    std::vector<std::string> expected = {other, "|", "|", "|", "|", "|", listedInfo, listedDir};
    EXPECT_EQ(order.seen, expected) << c.title;
    EXPECT_FALSE(DirectoryExists(dir)) << c.title;
  }
}

}  // namespace
