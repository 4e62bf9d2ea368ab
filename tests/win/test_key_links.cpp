// Registry links in place of listed keys and above them, as a user who can write a key
// of the listed path would make them: a listed link goes as the link and what it leads
// to stays; a key reached through a link is left and reported. In each root and view a
// record may name, and below the system's own links (the current control set, HKCC, and
// a user's Software\Classes, which Wine lacks and the test lays out as Windows has it).

#include <gtest/gtest.h>

#include <windows.h>
#include <winternl.h>

#include <string>
#include <vector>

#include "removal/format/uninstall_info.h"
#include "res/resource.h"
#include "testkit.h"
#include "tests/common/record_bytes.h"

extern "C" NTSTATUS NTAPI NtQueryKey(HANDLE key, ULONG informationClass, void* information,
                                     ULONG length, ULONG* returned);
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

using namespace testkit;
using namespace testbytes;

namespace {

constexpr uint32_t kHKCR = 0x80000000u, kHKCU = 0x80000001u, kHKLM = 0x80000002u,
                   kHKCC = 0x80000005u;

// One place a record may name: its root as the record stores it and as a handle, the key
// the test works below, the view the program acts in there, and the record type.
struct Place {
  uint32_t root;
  HKEY key;
  std::string base;
  REGSAM view;
  int type;
};

std::vector<Place> Places(const std::string& name) {
  return {
      {kHKCU, HKEY_CURRENT_USER, "Software\\" + name, 0, REC_REGISTRY_KEY},
      {kHKLM, HKEY_LOCAL_MACHINE, "Software\\" + name, ViewFor(HKEY_LOCAL_MACHINE),
       REC_REGISTRY_KEY},
      {kHKLM, HKEY_LOCAL_MACHINE, "Software\\" + name + "64", KEY_WOW64_64KEY, REC_REGISTRY_KEY_64},
      {kHKLM, HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\" + name, 0,
       REC_REGISTRY_KEY},
      {kHKCC, HKEY_CURRENT_CONFIG, "Software\\" + name, 0, REC_REGISTRY_KEY},
      // Classes in the program's view: Wine gives the 32-bit one its own, where Windows
      // shares these keys between the views.
      {kHKCR, HKEY_CLASSES_ROOT, name, ProgramView(), REC_REGISTRY_KEY},
      {kHKCU, HKEY_CURRENT_USER, "Software\\Classes\\" + name, ProgramView(), REC_REGISTRY_KEY},
  };
}

bool Create(HKEY root, const std::string& subkey, REGSAM view, const char* value = nullptr) {
  HKEY key;
  if (RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                      nullptr))
    return false;
  bool ok = !value || RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                     static_cast<DWORD>(strlen(value) + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// The key's full path as the system names it ("\REGISTRY\..."); empty when it is not there.
std::wstring PathOf(HKEY root, const std::string& subkey, REGSAM view) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE | view, &key)) return L"";
  struct {
    ULONG bytes;
    wchar_t text[2048];
  } name = {};
  ULONG returned = 0;
  NTSTATUS status = NtQueryKey(key, 3, &name, sizeof name, &returned);
  RegCloseKey(key);
  return status < 0 ? L"" : std::wstring(name.text, name.bytes / sizeof(wchar_t));
}

// Makes subkey a link to the full path target, as the registry keeps links: a REG_LINK
// value "SymbolicLinkValue" with the path, without a terminator.
bool MakeLink(HKEY root, const std::string& subkey, REGSAM view, const std::wstring& target) {
  HKEY key;
  DWORD disposition = 0;
  if (target.empty() ||
      RegCreateKeyExA(root, subkey.c_str(), 0, nullptr,
                      REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                      KEY_ALL_ACCESS | KEY_CREATE_LINK | view, nullptr, &key, &disposition))
    return false;
  LONG result = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
                               reinterpret_cast<const BYTE*>(target.data()),
                               static_cast<DWORD>(target.size() * sizeof(wchar_t)));
  RegCloseKey(key);
  return result == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
}

// Whether subkey itself is a link, opened without following it.
bool IsLink(HKEY root, const std::string& subkey, REGSAM view) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | view, &key))
    return false;
  DWORD type = 0;
  LONG result = RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr);
  RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_LINK;
}

std::string ValueOf(HKEY root, const std::string& subkey, REGSAM view) {
  char text[64] = {};
  DWORD size = sizeof text - 1;
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE | view, &key)) return "(no key)";
  LONG result = RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? text : "(no value)";
}

// A user's classes as Windows keeps them: the hive "<user hive>_Classes" beside the user's,
// and HKCU\Software\Classes a link to it. Removed again when the test ends.
class UserClasses {
 public:
  UserClasses() {
    std::wstring user = PathOf(HKEY_CURRENT_USER, "Software", 0);
    user.resize(user.size() - 9);  // "\Software"
    std::string hive(user.begin() + user.rfind(L'\\') + 1, user.end());
    made_ = Create(HKEY_USERS, hive + "_Classes", 0) &&
            MakeLink(HKEY_CURRENT_USER, "Software\\Classes", 0, user + L"_Classes");
  }
  ~UserClasses() {
    HKEY key;
    if (!RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Classes", REG_OPTION_OPEN_LINK, DELETE,
                       &key)) {
      NtDeleteKey(key);
      RegCloseKey(key);
    }
  }
  bool made() const { return made_; }

 private:
  bool made_ = false;
};

// Runs removal mode on the records and returns the warning box's text ("" when none
// came), pressing on to the end; the exit code into *code.
std::string RunRemoval(const std::string& name, const Bytes& records, DWORD* code) {
  std::string info = FreshDirectory(name) + "\\uninst.dat";
  EXPECT_TRUE(WriteBytes(info, Cat({Record(REC_APP_NAME, Z(name)), records})));
  Child program;
  EXPECT_TRUE(program.StartOrphan(ProgramPath() + " /T " + info));
  HWND dialog = WaitForWindow("Remove Application", "#32770", program.pid());
  if (!dialog) return "(no dialog)";
  std::string text;
  EXPECT_TRUE(WaitUntil(
      [&] {
        HWND box = FindTopWindow("Uninstall", "#32770", program.pid());
        if (box) {
          text = MessageBoxText(box);
          PressButton(box, IDOK);
          return true;
        }
        return IsControlEnabled(dialog, IDOK);
      },
      60000));
  EXPECT_TRUE(WaitUntil([&] { return IsControlEnabled(dialog, IDOK); }));
  PressButton(dialog, IDOK);
  *code = program.Wait();
  return text;
}

// A listed key that is a link goes as the link: the key it leads to, and its value, stay.
TEST(KeyLinks, AListedLinkGoesAsTheLinkAndWhatItLeadsToStays) {
  UserClasses classes;
  ASSERT_TRUE(classes.made());
  Bytes records;
  for (const Place& p : Places("RzKeyLinked")) {
    ASSERT_TRUE(Create(p.key, p.base + "\\Target", p.view, "keep")) << p.base;
    ASSERT_TRUE(
        MakeLink(p.key, p.base + "\\Link", p.view, PathOf(p.key, p.base + "\\Target", p.view)))
        << p.base;
    ASSERT_EQ(ValueOf(p.key, p.base + "\\Link", p.view), "keep")
        << "the link leads there: " << p.base;
    records = Cat({records, Key(p.root, p.base + "\\Link", p.type)});
  }
  DWORD code = 0;
  EXPECT_EQ(RunRemoval("keylinked", records, &code), "");
  EXPECT_EQ(code, 0u);
  for (const Place& p : Places("RzKeyLinked")) {
    EXPECT_FALSE(IsLink(p.key, p.base + "\\Link", p.view)) << p.base;
    EXPECT_EQ(ValueOf(p.key, p.base + "\\Target", p.view), "keep") << p.base;
  }
}

// A link above the listed key leads the listed path elsewhere: the key found there stays,
// the link stays, and the box says why. The system's own links listed themselves stay too.
TEST(KeyLinks, AKeyReachedThroughALinkIsLeftAndReported) {
  UserClasses classes;
  ASSERT_TRUE(classes.made());
  Bytes records;
  std::string expected = "Some items could not be removed. You can remove them manually:\r\n\r\n";
  for (const Place& p : Places("RzKeyAbove")) {
    ASSERT_TRUE(Create(p.key, p.base + "\\Elsewhere\\Sub", p.view, "keep")) << p.base;
    ASSERT_TRUE(
        MakeLink(p.key, p.base + "\\Link", p.view, PathOf(p.key, p.base + "\\Elsewhere", p.view)))
        << p.base;
    ASSERT_EQ(ValueOf(p.key, p.base + "\\Link\\Sub", p.view), "keep")
        << "the link leads there: " << p.base;
    records = Cat({records, Key(p.root, p.base + "\\Link\\Sub", p.type)});
    expected +=
        p.base + "\\Link\\Sub is reached through a link, so uninstall did not delete it.\r\n";
  }
  records =
      Cat({records, Key(kHKLM, "SYSTEM\\CurrentControlSet"), Key(kHKCU, "Software\\Classes")});
  expected +=
      "Error deleting registry key: SYSTEM\\CurrentControlSet\r\n"
      "Error deleting registry key: Software\\Classes\r\n";
  DWORD code = 0;
  EXPECT_EQ(RunRemoval("keyabove", records, &code), expected);
  EXPECT_EQ(code, 1u);
  for (const Place& p : Places("RzKeyAbove")) {
    EXPECT_EQ(ValueOf(p.key, p.base + "\\Elsewhere\\Sub", p.view), "keep") << p.base;
    EXPECT_TRUE(IsLink(p.key, p.base + "\\Link", p.view)) << p.base;
  }
  EXPECT_TRUE(IsLink(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet", 0));
  EXPECT_TRUE(IsLink(HKEY_CURRENT_USER, "Software\\Classes", 0));
}

}  // namespace
