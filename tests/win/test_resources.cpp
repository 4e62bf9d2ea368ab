// The resources built into reruzove.exe, read out of the program loaded as a data file:
// the dialog template byte for byte against its table (its bitmap controls empty, as the
// program draws their pictures), the icon group's images, the manifest, and that every
// resource is English (United States) and none is missing or extra.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testkit.h"

namespace {

constexpr WORD kEnglishUs = 1033;

HMODULE Program() {
  static HMODULE module = LoadLibraryExA(testkit::ProgramPath().c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return module;
}

// The bytes of one resource in English (United States); empty when there is none.
std::vector<uint8_t> ResourceBytes(LPCSTR type, LPCSTR name) {
  HRSRC found = FindResourceExA(Program(), type, name, kEnglishUs);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(Program(), found);
  const uint8_t* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!bytes) return {};
  return std::vector<uint8_t>(bytes, bytes + SizeofResource(Program(), found));
}

std::vector<uint8_t> ResourceBytes(LPCSTR type, int id) {
  return ResourceBytes(type, MAKEINTRESOURCEA(id));
}

// A bounds-checked cursor over little-endian data. A read past the end yields zeros
// and marks the reader failed, so a test reads on and checks failed() once.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& data) : data_(data) {}

  uint8_t Byte() { return static_cast<uint8_t>(Take(1)); }
  uint16_t Word() { return static_cast<uint16_t>(Take(2)); }
  int16_t Short() { return static_cast<int16_t>(Take(2)); }
  uint32_t Dword() { return static_cast<uint32_t>(Take(4)); }
  // A NUL-terminated UTF-16 string of ASCII characters.
  std::string Text() {
    std::string s;
    for (uint16_t c = Word(); c != 0 && !failed_; c = Word())
      s += c < 0x80 ? static_cast<char>(c) : '?';
    return s;
  }
  // A template's "string or ordinal" field: 0xFFFF and a number, or a string.
  void TextOrOrdinal(std::string* text, uint16_t* ordinal) {
    *ordinal = 0;
    text->clear();
    if (Peek() == 0xFFFF) {
      Word();
      *ordinal = Word();
    } else {
      *text = Text();
    }
  }
  void AlignToDword() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }
  bool failed() const { return failed_ || at_ > data_.size(); }
  bool AtEnd() const { return at_ >= data_.size(); }

 private:
  uint16_t Peek() const {
    return at_ + 2 <= data_.size() ? static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8) : 0;
  }
  uint32_t Take(size_t n) {
    if (at_ > data_.size() || data_.size() - at_ < n) {
      failed_ = true;
      at_ = data_.size();
      return 0;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(data_[at_ + i]) << (8 * i);
    at_ += n;
    return v;
  }

  const std::vector<uint8_t>& data_;
  size_t at_ = 0;
  bool failed_ = false;
};

TEST(Resources, EveryResourceIsEnglishUnitedStatesAndNoneIsMissingOrExtra) {
  ASSERT_NE(Program(), nullptr) << testkit::ProgramPath();
  // Each resource as "type/name/language"; every type and name here is a number.
  std::set<std::string> found;
  struct Walk {
    static BOOL CALLBACK Language(HMODULE, LPCSTR type, LPCSTR name, WORD language,
                                  LONG_PTR param) {
      auto* all = reinterpret_cast<std::set<std::string>*>(param);
      auto number = [](LPCSTR s) {
        return IS_INTRESOURCE(s) ? std::to_string(reinterpret_cast<uintptr_t>(s))
                                 : std::string("'") + s + "'";
      };
      all->insert(number(type) + "/" + number(name) + "/" + std::to_string(language));
      return TRUE;
    }
    static BOOL CALLBACK Name(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
      EnumResourceLanguagesA(module, type, name, Language, param);
      return TRUE;
    }
    static BOOL CALLBACK Type(HMODULE module, LPSTR type, LONG_PTR param) {
      EnumResourceNamesA(module, type, Name, param);
      return TRUE;
    }
  };
  EnumResourceTypesA(Program(), Walk::Type, reinterpret_cast<LONG_PTR>(&found));
  const std::set<std::string> expected = {
      "5/101/1033",                           // the dialog
      "14/105/1033", "3/1/1033", "3/2/1033",  // the icon group and its two images
      "24/1/1033",                            // the manifest
  };
  EXPECT_EQ(found, expected);
}

// The header of an extended dialog template, read up to its first control.
struct DialogHeader {
  uint16_t version, signature;
  uint32_t helpId, exStyle, style;
  uint16_t controls;
  int16_t x, y, cx, cy;
  std::string menu, windowClass;
  uint16_t menuOrdinal, classOrdinal;
  std::string caption;
  uint16_t pointSize, weight;
  uint8_t italic, charset;
  std::string typeface;
};

DialogHeader ReadHeader(Reader* r) {
  DialogHeader h;
  h.version = r->Word();
  h.signature = r->Word();
  h.helpId = r->Dword();
  h.exStyle = r->Dword();
  h.style = r->Dword();
  h.controls = r->Word();
  h.x = r->Short();
  h.y = r->Short();
  h.cx = r->Short();
  h.cy = r->Short();
  r->TextOrOrdinal(&h.menu, &h.menuOrdinal);
  r->TextOrOrdinal(&h.windowClass, &h.classOrdinal);
  h.caption = r->Text();
  h.pointSize = r->Word();
  h.weight = r->Word();
  h.italic = r->Byte();
  h.charset = r->Byte();
  h.typeface = r->Text();
  return h;
}

TEST(RemoveDialog, TemplateHeaderHasTheStyleCaptionAndFont) {
  std::vector<uint8_t> bytes = ResourceBytes(RT_DIALOG, 101);
  ASSERT_FALSE(bytes.empty());
  Reader r(bytes);
  DialogHeader h = ReadHeader(&r);
  ASSERT_FALSE(r.failed());
  EXPECT_EQ(h.version, 1) << "an extended template";
  EXPECT_EQ(h.signature, 0xFFFF);
  EXPECT_EQ(h.helpId, 0u);
  EXPECT_EQ(h.exStyle, 0u);
  EXPECT_EQ(h.style, 0x80C000C0u);
  EXPECT_EQ(h.style & WS_SYSMENU, 0u) << "no system menu, so no close box";
  EXPECT_EQ(h.controls, 15);
  EXPECT_EQ(h.x, 0);
  EXPECT_EQ(h.y, 0);
  EXPECT_EQ(h.cx, 313);
  EXPECT_EQ(h.cy, 202);
  EXPECT_TRUE(h.menu.empty() && h.menuOrdinal == 0) << "no menu";
  EXPECT_TRUE(h.windowClass.empty() && h.classOrdinal == 0) << "the system's dialog class";
  EXPECT_EQ(h.caption, "Remove Application");
  EXPECT_EQ(h.pointSize, 8);
  EXPECT_EQ(h.weight, 0);
  EXPECT_EQ(h.italic, 0);
  EXPECT_EQ(h.charset, 1);
  EXPECT_EQ(h.typeface, "MS Shell Dlg");
}

struct Control {
  uint32_t id;
  uint16_t kind;  // the system's class ordinal
  const char* text;
  uint32_t style;
  uint32_t exStyle;
  int16_t x, y, cx, cy;
};

constexpr uint16_t kButton = 0x0080, kStatic = 0x0082;
constexpr uint32_t kNoId = 0xFFFFFFFF;

const Control kControls[] = {
    {1, kButton, "OK", 0x50010001, 0, 256, 181, 50, 14},
    {1000, kStatic, "", 0x50020000, 0, 97, 17, 209, 17},
    {kNoId, kStatic, "", 0x5000000E, 0, 7, 7, 82, 161},  // the picture, drawn by the program
    {kNoId, kStatic, "", 0x50000008, 0x00020200, 7, 175, 299, 1},
    {kNoId, kStatic, "Application files", 0x50020000, 0, 137, 46, 169, 9},
    {kNoId, kStatic, "Application directories", 0x50020000, 0, 137, 60, 169, 9},
    {kNoId, kStatic, "Start menu icons", 0x50020000, 0, 137, 74, 169, 9},
    {kNoId, kStatic, "Start menu folders", 0x50020000, 0, 137, 88, 169, 9},
    {kNoId, kStatic, "Registry entries", 0x50020000, 0, 137, 102, 169, 9},
    {1001, kStatic, "", 0x40020000, 0, 97, 143, 209, 17},
    // The markers, whose arrow and check the program draws.
    {1002, kStatic, "", 0x5000000E, 0, 121, 45, 11, 10},
    {1003, kStatic, "", 0x4000000E, 0, 121, 59, 11, 10},
    {1004, kStatic, "", 0x4000000E, 0, 121, 73, 11, 10},
    {1005, kStatic, "", 0x4000000E, 0, 121, 87, 11, 10},
    {1006, kStatic, "", 0x4000000E, 0, 121, 101, 11, 10},
};

TEST(RemoveDialog, ControlsMatchTheTableInCreationOrder) {
  std::vector<uint8_t> bytes = ResourceBytes(RT_DIALOG, 101);
  ASSERT_FALSE(bytes.empty());
  Reader r(bytes);
  ReadHeader(&r);
  std::string text;
  uint16_t ordinal = 0;
  int index = 0;
  for (const Control& want : kControls) {
    SCOPED_TRACE("control " + std::to_string(++index));
    r.AlignToDword();
    EXPECT_EQ(r.Dword(), 0u) << "help identifier";
    EXPECT_EQ(r.Dword(), want.exStyle) << "extended style";
    EXPECT_EQ(r.Dword(), want.style) << "style";
    EXPECT_EQ(r.Short(), want.x);
    EXPECT_EQ(r.Short(), want.y);
    EXPECT_EQ(r.Short(), want.cx);
    EXPECT_EQ(r.Short(), want.cy);
    EXPECT_EQ(r.Dword(), want.id);
    r.TextOrOrdinal(&text, &ordinal);
    EXPECT_TRUE(text.empty()) << "class " << text;
    EXPECT_EQ(ordinal, want.kind) << "class";
    r.TextOrOrdinal(&text, &ordinal);
    EXPECT_EQ(ordinal, 0);
    EXPECT_EQ(text, want.text);
    EXPECT_EQ(r.Word(), 0) << "creation data";
    ASSERT_FALSE(r.failed());
  }
  r.AlignToDword();
  EXPECT_TRUE(r.AtEnd()) << "nothing after the fifteenth control";
}

TEST(Icon, GroupHoldsA32And16PixelSixteenColourImage) {
  std::vector<uint8_t> group = ResourceBytes(RT_GROUP_ICON, 105);
  ASSERT_FALSE(group.empty());
  Reader r(group);
  EXPECT_EQ(r.Word(), 0);
  EXPECT_EQ(r.Word(), 1) << "an icon";
  ASSERT_EQ(r.Word(), 2) << "images";
  for (int size : {32, 16}) {
    SCOPED_TRACE("image " + std::to_string(size));
    EXPECT_EQ(r.Byte(), size);
    EXPECT_EQ(r.Byte(), size);
    EXPECT_EQ(r.Byte(), 16) << "colours";
    EXPECT_EQ(r.Byte(), 0);
    EXPECT_EQ(r.Word(), 1) << "planes";
    EXPECT_EQ(r.Word(), 4) << "bits per pixel";
    uint32_t length = r.Dword();
    uint16_t id = r.Word();
    ASSERT_FALSE(r.failed());
    std::vector<uint8_t> image = ResourceBytes(RT_ICON, id);
    ASSERT_EQ(image.size(), length);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER info;
    std::memcpy(&info, image.data(), sizeof info);
    EXPECT_EQ(info.biWidth, size);
    EXPECT_EQ(info.biHeight, 2 * size) << "colours and mask";
    EXPECT_EQ(info.biBitCount, 4);
    EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RGB));
    // The colour rows (4 bits a pixel) and the mask rows (1 bit), each padded to 32 bits.
    size_t bits = static_cast<size_t>(size) * ((size * 4 + 31) / 32 * 4 + (size + 31) / 32 * 4);
    EXPECT_EQ(image.size(), sizeof info + 16 * 4 + bits);
    HICON icon =
        static_cast<HICON>(LoadImageA(Program(), MAKEINTRESOURCEA(105), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);
    DestroyIcon(icon);
  }
  EXPECT_TRUE(r.AtEnd());
}

// The value of attribute in the first element named element, or "" when absent.
std::string Attribute(const std::string& xml, const std::string& element,
                      const std::string& attribute) {
  std::smatch m;
  std::regex tag("<" + element + "\\b[^>]*\\b" + attribute + "=\"([^\"]*)\"");
  return std::regex_search(xml, m, tag) ? m[1].str() : "";
}

// Besides: Windows 8 to 11 as supported (GetVersionEx then tells 10.0 on 10 and 11), the
// per-monitor DPI awareness (v2, and v1 for Windows 8.1), long paths, the common controls 6.
TEST(Manifest, AsksForNoElevationDeclaresVistaToTenDpiAwarenessAndCommonControls6) {
  std::vector<uint8_t> bytes = ResourceBytes(MAKEINTRESOURCEA(24), 1);
  ASSERT_FALSE(bytes.empty());
  std::string xml(bytes.begin(), bytes.end());
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u);
  EXPECT_EQ(Attribute(xml, "assembly", "xmlns"), "urn:schemas-microsoft-com:asm.v1");
  EXPECT_EQ(Attribute(xml, "assembly", "manifestVersion"), "1.0");
  EXPECT_EQ(Attribute(xml, "assemblyIdentity", "type"), "win32");
  EXPECT_EQ(Attribute(xml, "assemblyIdentity", "version"), "3.1.0.0");
  EXPECT_TRUE(std::regex_match(Attribute(xml, "assemblyIdentity", "name"),
                               std::regex("([A-Za-z0-9]+\\.)+reruzove")))
      << Attribute(xml, "assemblyIdentity", "name");
  EXPECT_EQ(Attribute(xml, "trustInfo", "xmlns"), "urn:schemas-microsoft-com:asm.v2");
  EXPECT_EQ(Attribute(xml, "requestedExecutionLevel", "level"), "asInvoker");
  EXPECT_EQ(Attribute(xml, "requestedExecutionLevel", "uiAccess"), "false");
  EXPECT_EQ(Attribute(xml, "compatibility", "xmlns"), "urn:schemas-microsoft-com:compatibility.v1");
  std::set<std::string> systems;
  std::regex os("<supportedOS\\s+Id=\"([^\"]*)\"");
  for (std::sregex_iterator it(xml.begin(), xml.end(), os), end; it != end; ++it)
    systems.insert((*it)[1].str());
  const std::set<std::string> expected = {
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
  EXPECT_EQ(systems, expected);
  for (const char* entry :
       {"<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>",
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm"
        "</dpiAware>",
        "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
        "PerMonitorV2</dpiAwareness>",
        "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
        "</longPathAware>",
        "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" "
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
        "processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>"
        "</dependentAssembly></dependency>"})
    EXPECT_NE(xml.find(entry), std::string::npos) << entry;
}

}  // namespace

// The tests set up keys in the registry view of the build the rig staged: the rig must
// name it, and the kit's reading of the file must agree with the system's.
TEST(Rig, NamesTheBuildItStagedAsTheProgram) {
  const char* named = getenv("RZ_PROGRAM_KIND");
  ASSERT_NE(named, nullptr) << "the rig names no build in RZ_PROGRAM_KIND";
  DWORD binaryType = 0;
  ASSERT_TRUE(GetBinaryTypeA(testkit::ProgramPath().c_str(), &binaryType));
  bool pe32 = binaryType == SCS_32BIT_BINARY;
  EXPECT_TRUE(pe32 || binaryType == SCS_64BIT_BINARY) << binaryType;
  EXPECT_STREQ(named, pe32 ? "pe32" : "pe32plus");
  EXPECT_EQ(testkit::ProgramIsPe32(), pe32);
  EXPECT_EQ(testkit::ProgramView(), pe32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
}
