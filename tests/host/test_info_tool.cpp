/*
 * Runs the uninstall-info tool in-process through RunUninstallInfoTool, captures its standard
 * output and error in temporary files, and compares the exact text and exit codes. Each test
 * writes manifests into its own folder, builds them into uninstall files, then runs dump and check
 * on the result. Together the tests fix record sizes and offsets, the warnings and problems check
 * reports in file order, and what --sort changes. They also fix how damage stops dump, and which
 * usage and I/O errors end with kExitFailed and an empty standard output.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/uninstall-info/tool.h"

namespace {

// What one run of the tool leaves behind: its return value and everything it wrote to each stream.
struct Result {
  int code;
  std::string out;
  std::string err;
};

// Reads the stream from its start to its end in 4096-byte chunks. The rewind is needed because the
// tool leaves the position after its last write, where fread would find nothing.
std::string ReadAll(FILE* f) {
  std::string s;
  rewind(f);
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) s.append(chunk, got);
  return s;
}

// Runs the tool as a command line would. args is taken by value so the program name can be put in
// front as argv[0], and the c_str pointers in argv stay valid because args outlives the call.
Result Tool(std::vector<std::string> args) {
  args.insert(args.begin(), "uninstall-info");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  // tmpfile streams vanish on fclose, so no two runs share output.
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  Result r;
  r.code = RunUninstallInfoTool(static_cast<int>(argv.size()), argv.data(), out, err);
  r.out = ReadAll(out);
  r.err = ReadAll(err);
  fclose(out);
  fclose(err);
  return r;
}

// Each test works in a folder of its own below the test temporary directory.
class InfoTool : public testing::Test {
 protected:
  // The folder is named after the running test, so tests that use the same file names, such as
  // app.manifest or m, never see each other's files.
  void SetUp() override {
    dir_ = testing::TempDir() + "info_tool_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0700);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Writes content byte for byte in binary mode. If fopen fails, a non-fatal expectation records
  // it and the path is still returned, so the test goes on and the tool reports the file it cannot
  // open.
  std::string Write(const std::string& name, const std::string& content) const {
    std::string path = Path(name);
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f) {
      fwrite(content.data(), 1, content.size(), f);
      fclose(f);
    }
    return path;
  }

  // True when stat finds anything at the name, file or folder alike.
  bool Exists(const std::string& name) const {
    struct stat st;
    return stat(Path(name).c_str(), &st) == 0;
  }

  std::string dir_;
};

// Eight lines but seven records: the line starting with # adds none, as the build's count of 7
// shows. The icon line is one path, which dump shows split into folder "My App" and file
// "App.lnk".
const char kManifest[] =
    "# My App, as its installer leaves it\n"
    "name My App\n"
    "file C:\\App\\app.exe\n"
    "dir C:\\App\n"
    "icon My App\\App.lnk\n"
    "folder My App\n"
    "key HKLM Software\\Maker\\App\n"
    "key HKLM Software\\Maker\n";

TEST_F(InfoTool, ManifestBuildsAFileThatDumpsAndChecksAsWritten) {
  std::string manifest = Write("app.manifest", kManifest), info = Path("app.uninst");
  Result r = Tool({"build", manifest, "-o", info});
  EXPECT_EQ(r.code, kExitDone);
  // 149 bytes is the sum of the dump's lengths below: 15+23+15+23+15+31+27. Each length is an
  // 8-byte header plus the text and its NUL, and a key adds a 4-byte root, so the first key is
  // 8+4+18+1 = 31.
  EXPECT_EQ(r.out, "wrote " + info + ": 7 records, 149 bytes\n");
  EXPECT_EQ(r.err, "");

  r = Tool({"dump", info});
  EXPECT_EQ(r.code, kExitDone);
  // Each offset is the previous offset plus its length: 0+15 = 15, 15+23 = 38, and so on up to
  // 122+27 = 149.
  EXPECT_EQ(r.out,
            "  offset  type       length  fields\n"
            "       0  name           15  \"My App\"\n"
            "      15  file           23  \"C:\\App\\app.exe\"\n"
            "      38  dir            15  \"C:\\App\"\n"
            "      53  icon           23  \"My App\" \"App.lnk\"\n"
            "      76  folder         15  \"My App\"\n"
            "      91  key            31  HKLM \"Software\\Maker\\App\"\n"
            "     122  key            27  HKLM \"Software\\Maker\"\n"
            "7 records, 149 bytes, no damage\n");
  EXPECT_EQ(r.err, "");

  // Its HKLM keys are in the 32-bit view: right for a 32-bit installer, so warnings only.
  r = Tool({"check", info});
  // Warnings alone leave the exit code at kExitDone. Each line starts with the byte offset of its
  // record, as dump prints it.
  EXPECT_EQ(r.code, kExitDone);
  EXPECT_EQ(r.out, info +
                       ": 7 records in 149 bytes, name \"My App\"\n"
                       "its five passes act on 1 file, 1 directory, 1 Start-menu icon, "
                       "1 Start-menu folder, 2 registry keys\n"
                       "byte 91: warning: key HKLM \"Software\\Maker\\App\": on 64-bit Windows the "
                       "32-bit uninstaller removes it from the 32-bit view, "
                       "HKLM\\Software\\WOW6432Node; if the installer wrote it from a 64-bit "
                       "process, list it as key64\n"
                       "byte 122: warning: key HKLM \"Software\\Maker\": on 64-bit Windows the "
                       "32-bit uninstaller removes it from the 32-bit view, "
                       "HKLM\\Software\\WOW6432Node; if the installer wrote it from a 64-bit "
                       "process, list it as key64\n" +
                       info +
                       ": no problems, 2 warnings; the file uninstalls cleanly unless a "
                       "warning applies\n");
  EXPECT_EQ(r.err, "");
}

// A 64-bit installer's file: its keys in the 64-bit view, its system file through
// Sysnative. Dump names the 64-bit keys; check finds nothing to warn about.
TEST_F(InfoTool, KeysOfThe64BitViewBuildDumpAndCheck) {
  // Nothing here is warned about: the file goes through Sysnative, the HKLM keys are key64, and
  // the one plain key is under HKCU. The file record is 8+30+1 = 39 bytes, and 39+31+27+27 = 124.
  std::string manifest = Write("app64.manifest",
                               "file C:\\Windows\\Sysnative\\maker.dll\n"
                               "key64 HKLM Software\\Maker\\App\n"
                               "key HKCU Software\\Maker\n"
                               "key64 HKLM Software\\Maker\n");
  std::string info = Path("app64.uninst");
  Result r = Tool({"build", manifest, "-o", info});
  EXPECT_EQ(r.code, kExitDone);
  EXPECT_EQ(r.out, "wrote " + info + ": 4 records, 124 bytes\n");

  r = Tool({"dump", info});
  EXPECT_EQ(r.code, kExitDone);
  EXPECT_EQ(r.out,
            "  offset  type       length  fields\n"
            "       0  file           39  \"C:\\Windows\\Sysnative\\maker.dll\"\n"
            "      39  key64          31  HKLM \"Software\\Maker\\App\"\n"
            "      70  key            27  HKCU \"Software\\Maker\"\n"
            "      97  key64          27  HKLM \"Software\\Maker\"\n"
            "4 records, 124 bytes, no damage\n");

  r = Tool({"check", info});
  EXPECT_EQ(r.code, kExitDone);
  // Without a name record, check says so where the name would stand, and counts of zero take
  // plural nouns.
  EXPECT_EQ(r.out, info +
                       ": 4 records in 124 bytes, no name (the dialog shows its generic texts)\n"
                       "its five passes act on 1 file, 0 directories, 0 Start-menu icons, "
                       "0 Start-menu folders, 3 registry keys\n" +
                       info + ": no problems; the file uninstalls cleanly\n");
}

// Problems and warnings come in the order of the file, and only problems set the exit code.
TEST_F(InfoTool, CheckListsProblemsAndWarningsInFileOrder) {
  // Offsets: the file is 8+29+1 = 38 bytes, so key64 Software\Maker starts at 38 and its subkey,
  // 27 bytes later, at 65. The plain key of 31 bytes starts at 96 and ends the file at 127.
  std::string manifest = Write("mixed.manifest",
                               "file C:\\WINDOWS\\system32\\maker.dll\n"
                               "key64 HKLM Software\\Maker\n"
                               "key64 HKLM Software\\Maker\\App\n"
                               "key HKLM Software\\Maker\\App\n");
  std::string info = Path("mixed.uninst");
  ASSERT_EQ(Tool({"build", manifest, "-o", info}).code, kExitDone);
  Result r = Tool({"check", info});
  // The single problem, a key64 listed before its own subkey, is enough for kExitProblems. The
  // system32 file and the plain HKLM key only add warnings.
  EXPECT_EQ(r.code, kExitProblems);
  EXPECT_EQ(r.out,
            info +
                ": 4 records in 127 bytes, no name (the dialog shows its generic texts)\n"
                "its five passes act on 1 file, 0 directories, 0 Start-menu icons, "
                "0 Start-menu folders, 3 registry keys\n"
                "byte 0: warning: file \"C:\\WINDOWS\\system32\\maker.dll\": on 64-bit Windows the "
                "32-bit uninstaller reaches C:\\WINDOWS\\SysWOW64 there; if a 64-bit installer put "
                "it in System32, list it as \"C:\\WINDOWS\\Sysnative\\maker.dll\"\n"
                "byte 38: key64 HKLM \"Software\\Maker\": listed before its subkey HKLM "
                "\"Software\\Maker\\App\" (byte 65); the system does not delete a key that has "
                "subkeys, so it is left\n"
                "byte 96: warning: key HKLM \"Software\\Maker\\App\": on 64-bit Windows the 32-bit "
                "uninstaller removes it from the 32-bit view, HKLM\\Software\\WOW6432Node; if the "
                "installer wrote it from a 64-bit process, list it as key64\n" +
                info + ": 1 problem, 2 warnings\n");
}

TEST_F(InfoTool, SortOrdersTheRecordsSoThatEverythingCanBeRemoved) {
  // Written in an order the uninstaller cannot fully carry out: an outer key and an outer
  // directory before their inner ones, and the name last but one.
  std::string manifest = Write("app.manifest",
                               "key HKCU Software\\Maker\n"
                               "dir C:\\App\n"
                               "key HKCU Software\\Maker\\App\n"
                               "dir C:\\App\\data\n"
                               "name App\n"
                               "file C:\\App\\data\\x\n");
  std::string asGiven = Path("given.uninst"), sorted = Path("sorted.uninst");
  ASSERT_EQ(Tool({"build", manifest, "-o", asGiven}).code, kExitDone);
  // This build gives --sort and -o before the manifest, the one above gives the manifest first;
  // both are accepted.
  ASSERT_EQ(Tool({"build", "--sort", "-o", sorted, manifest}).code, kExitDone);

  // Three problems: the outer key, the outer directory and the name that is not first. The file
  // inside C:\App\data, listed after that directory, is not reported, and sorting puts files ahead
  // of directories anyway.
  Result r = Tool({"check", asGiven});
  EXPECT_EQ(r.code, kExitProblems);
  EXPECT_EQ(
      r.out,
      asGiven +
          ": 6 records in 127 bytes, no name (the dialog shows its generic texts)\n"
          "its five passes act on 1 file, 2 directories, 0 Start-menu icons, "
          "0 Start-menu folders, 2 registry keys\n"
          "byte 0: key HKCU \"Software\\Maker\": listed before its subkey HKCU "
          "\"Software\\Maker\\App\" (byte 42); the system does not delete a key that has "
          "subkeys, so it is left\n"
          "byte 27: dir \"C:\\App\": listed before \"C:\\App\\data\" (byte 73), which is inside "
          "it; it is not empty at its turn and is left\n"
          "byte 93: name record that is not the first record is passed over\n" +
          asGiven + ": 3 problems\n");

  // Sorted order: the name, the file, directories inner before outer, then keys inner before
  // outer. Check on it returns kExitDone.
  r = Tool({"dump", sorted});
  EXPECT_EQ(r.out,
            "  offset  type       length  fields\n"
            "       0  name           12  \"App\"\n"
            "      12  file           22  \"C:\\App\\data\\x\"\n"
            "      34  dir            20  \"C:\\App\\data\"\n"
            "      54  dir            15  \"C:\\App\"\n"
            "      69  key            31  HKCU \"Software\\Maker\\App\"\n"
            "     100  key            27  HKCU \"Software\\Maker\"\n"
            "6 records, 127 bytes, no damage\n");
  EXPECT_EQ(Tool({"check", sorted}).code, kExitDone);
}

TEST_F(InfoTool, DumpStopsAtTheFirstDamagedRecord) {
  // 33 bytes holding three records. Dump lists the first two as passed over, one for its unknown
  // type and the name for not being first. It then stops at byte 20, where 33 - 20 = 13 bytes are
  // left for a record whose stated length is 32.
  std::string info = Write("bad.uninst", std::string("\x0C\0\0\0\x0A\0\0\0zz"
                                                     "\x06\0\0\0\x0A\0\0\0no"
                                                     "\x03\0\0\0\x20\0\0\0C:\\a\0",
                                                     33));
  Result r = Tool({"dump", info});
  // Damage makes dump end with kExitProblems even though it still prints its listing on standard
  // output.
  EXPECT_EQ(r.code, kExitProblems);
  EXPECT_EQ(r.out,
            "  offset  type       length  fields\n"
            "       0  type 12        10  (passed over)\n"
            "      10  name           10  (passed over: not the first record)\n"
            "damaged record at byte 20: the record's length reaches past the end of the file "
            "(type 3, length 32, 13 bytes left); the uninstaller acts on no record from here on\n");
}

TEST_F(InfoTool, ExitCodesAndErrorLines) {
  std::string good = Write("good.manifest", "file C:\\a\n");
  // The second manifest line misspells an entry type and the third has a key with a root but no
  // subkey, so a build reports both lines and writes no file.
  std::string bad = Write("bad.manifest", "file C:\\a\nfiel C:\\b\nkey HKLM\n");
  std::string clean = Path("clean.uninst");
  ASSERT_EQ(Tool({"build", good, "-o", clean}).code, kExitDone);
  // A ten-byte file that dump and check below both take as damaged.
  std::string problem = Write("problem.uninst", std::string("\x03\0\0\0\x0B\0\0\0a\0", 10));
  // Warnings only: an HKLM Software key of the 32-bit view, a file in System32.
  std::string warned = Path("warned.uninst");
  ASSERT_EQ(Tool({"build",
                  Write("warned.manifest",
                        "key HKLM Software\\A\nfile C:\\Windows\\"
                        "System32\\a.dll\n"),
                  "-o", warned})
                .code,
            kExitDone);
  // A 64-bit key whose record ends inside its root.
  std::string cutKey64 = Write("cut64.uninst", std::string("\x07\0\0\0\x0A\0\0\0\x02\0", 10));
  // Never created, so opening it fails with the system's "No such file or directory".
  std::string missing = Path("missing");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{}, kExitFailed, "uninstall-info: no verb given; try 'uninstall-info --help'\n"},
      {{"make"}, kExitFailed, "uninstall-info: unknown verb 'make'; try 'uninstall-info --help'\n"},
      {{"build", good},
       kExitFailed,
       "uninstall-info: build needs -o FILE; try 'uninstall-info build --help'\n"},
      {{"build", good, "-o"},
       kExitFailed,
       "uninstall-info: -o needs a file name; try 'uninstall-info build --help'\n"},
      {{"build", "-o", clean},
       kExitFailed,
       "uninstall-info: build needs a manifest; try 'uninstall-info build --help'\n"},
      {{"dump", clean, "--sort"},
       kExitFailed,
       "uninstall-info: unknown option '--sort' for dump; try 'uninstall-info dump --help'\n"},
      {{"check", clean, good},
       kExitFailed,
       "uninstall-info: check takes one file, not also '" + good +
           "'; try 'uninstall-info check --help'\n"},
      {{"check", "--programs"},
       kExitFailed,
       "uninstall-info: --programs needs a folder; try 'uninstall-info check --help'\n"},
      {{"build", missing, "-o", clean},
       kExitFailed,
       "uninstall-info: " + missing + ": cannot open: No such file or directory\n"},
      {{"build", bad, "-o", Path("never.uninst")},
       kExitProblems,
       bad + ":2: unknown entry \"fiel\" (name, scope, file, dir, icon, folder, key or key64)\n" +
           bad + ":3: \"key\" needs a subkey path after the root\n"},
      {{"build", good, "-o", Path("no-such-folder/x.uninst")},
       kExitFailed,
       "uninstall-info: " + Path("no-such-folder/x.uninst") +
           ": cannot write: No such file or directory\n"},
      {{"dump", clean}, kExitDone, ""},
      {{"dump", problem}, kExitProblems, ""},
      {{"dump", missing},
       kExitFailed,
       "uninstall-info: " + missing + ": cannot open: No such file or directory\n"},
      {{"check", clean}, kExitDone, ""},
      {{"check", problem}, kExitProblems, ""},
      {{"check", warned}, kExitDone, ""},
      {{"dump", warned}, kExitDone, ""},
      {{"dump", cutKey64}, kExitProblems, ""},
      {{"check", cutKey64}, kExitProblems, ""},
      {{"check", dir_}, kExitFailed, "uninstall-info: " + dir_ + ": cannot read: Is a directory\n"},
  };
  // shown rebuilds the command line, so a failing expectation names its case.
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    Result r = Tool(c.args);
    EXPECT_EQ(r.code, c.code) << shown;
    EXPECT_EQ(r.err, c.err) << shown;
    // A run that ends in kExitFailed must not have written anything to standard output; for other
    // codes the output is not compared here.
    if (c.code == kExitFailed) EXPECT_EQ(r.out, "") << shown;
  }
  // The build with manifest errors returned kExitProblems and must not have left an output file
  // behind.
  EXPECT_FALSE(Exists("never.uninst"));
}

TEST_F(InfoTool, ManifestErrorsBeyondTwentyAreCounted) {
  std::string text;
  // Twenty-five dir lines with no path, each one an error.
  for (int i = 0; i < 25; ++i) text += "dir\n";
  std::string manifest = Write("m", text);
  Result r = Tool({"build", manifest, "-o", Path("x")});
  EXPECT_EQ(r.code, kExitProblems);
  std::string expected;
  for (int i = 1; i <= 20; ++i) {
    expected += manifest + ":" + std::to_string(i) + ": \"dir\" needs a full path\n";
  }
  // Only the first twenty errors are printed, numbered by manifest line from 1; the other 25 - 20
  // = 5 are summed in one last line.
  EXPECT_EQ(r.err, expected + manifest + ": 5 more errors\n");
}

TEST_F(InfoTool, HelpForTheToolAndEachVerb) {
  struct Case {
    std::vector<std::string> args;
    const char* opening;
  } cases[] = {
      {{"--help"}, "uninstall-info: writes, lists and checks"},
      {{"-h"}, "uninstall-info: writes, lists and checks"},
      {{"help"}, "uninstall-info: writes, lists and checks"},
      {{"build", "--help"}, "usage: uninstall-info build MANIFEST -o FILE [--sort]\n"},
      {{"build", "--bogus", "-h"}, "usage: uninstall-info build MANIFEST -o FILE [--sort]\n"},
      {{"dump", "-h"}, "usage: uninstall-info dump FILE\n"},
      {{"check", "x", "--help"}, "usage: uninstall-info check FILE [--programs DIR]\n"},
  };
  // Each way of asking for help exits with kExitDone and writes nothing to standard error. -h or
  // --help after a verb gives that verb's usage, even after an unknown option or a file argument.
  for (const Case& c : cases) {
    Result r = Tool(c.args);
    EXPECT_EQ(r.code, kExitDone) << c.args[0];
    // rfind from position 0 can only match at the start, so this checks that the output begins
    // with the expected opening.
    EXPECT_EQ(r.out.rfind(c.opening, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(InfoTool, CheckMeasuresStartMenuPathsBelowTheGivenProgramsFolder) {
  // One folder record whose name is 200 characters long.
  std::string manifest = Write("m", "folder " + std::string(200, 'f') + "\n");
  std::string info = Path("f.uninst");
  ASSERT_EQ(Tool({"build", manifest, "-o", info}).code, kExitDone);
  // Checked without --programs, the long folder is a problem; measured below the short
  // C:\Start\Programs it is not, so the verdict depends on the folder given.
  EXPECT_EQ(Tool({"check", info}).code, kExitProblems);
  EXPECT_EQ(Tool({"check", info, "--programs", "C:\\Start\\Programs"}).code, kExitDone);
}

}  // namespace
