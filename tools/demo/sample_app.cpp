#include "tools/demo/sample_app.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "testkit.h"

namespace {

// The program folder's own files, below appDir; the uninstaller and its information
// file come last.
const char* const kProgramFiles[] = {
    "SampleApp.exe",
    "readme.txt",
    "license.txt",
    "changes.txt",
    "bin\\sample-core.dll",
    "bin\\sample-ui.dll",
    "bin\\sample-print.dll",
    "bin\\sample-spell.dll",
    "plugins\\import\\csv.plg",
    "plugins\\import\\rtf.plg",
    "plugins\\import\\xml.plg",
    "plugins\\export\\html.plg",
    "plugins\\export\\pdf.plg",
    "templates\\letters\\formal.tpl",
    "templates\\letters\\personal.tpl",
    "templates\\reports\\monthly.tpl",
    "templates\\reports\\yearly.tpl",
    "templates\\cards\\birthday.tpl",
    "templates\\cards\\thank-you.tpl",
    "lang\\de.lng",
    "lang\\es.lng",
    "lang\\fr.lng",
    "lang\\it.lng",
    "lang\\nl.lng",
    "lang\\pt.lng",
    "dict\\en-gb.dic",
    "dict\\en-us.dic",
    "help\\index.html",
    "help\\start.html",
    "help\\menus.html",
    "help\\style.css",
    "help\\images\\logo.png",
    "help\\images\\toolbar.png",
    "help\\images\\window.png",
};

// The clip-art library: enough small files that the removal dialog is seen at work for
// a moment before it finishes.
const char* const kClipArtFolders[] = {
    "animals", "buildings", "business", "cartoons", "celebrations", "computers", "flags",
    "flowers", "food",      "frames",   "holidays", "maps",         "music",     "nature",
    "people",  "science",   "signs",    "sports",   "transport",    "weather",
};
constexpr int kClipArtPerFolder = 400;

const char* const kShortcuts[][2] = {
    {"Sample App", "Sample App.lnk"},
    {"Sample App", "Read Me.lnk"},
    {"Sample App", "Help.lnk"},
    {"Sample App", "Uninstall Sample App.lnk"},
    {"Sample App\\Tools", "Clip Art Browser.lnk"},
    {"Sample App\\Tools", "Settings.lnk"},
};

constexpr char kArpKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SampleApp";

// Where the program's installer puts the application: a 32-bit installer is given
// "Program Files (x86)" on 64-bit Windows.
std::string ProgramFilesDir() {
  char path[MAX_PATH] = "";
  SHGetFolderPathA(nullptr, testkit::ProgramIsPe32() ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES,
                   nullptr, 0, path);
  return path;
}

size_t Depth(const std::string& path) { return std::count(path.begin(), path.end(), '\\'); }

// Every directory that holds one of the files, up to and including top, inner before
// outer.
std::vector<std::string> DirectoriesOf(const std::vector<std::string>& files,
                                       const std::string& top) {
  std::set<std::string> dirs;
  for (const std::string& file : files) {
    std::string dir = file.substr(0, file.find_last_of('\\'));
    while (dir.size() >= top.size()) {
      dirs.insert(dir);
      dir = dir.substr(0, dir.find_last_of('\\'));
    }
  }
  std::vector<std::string> ordered(dirs.begin(), dirs.end());
  std::stable_sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
    return Depth(a) > Depth(b);
  });
  return ordered;
}

bool SetDword(HKEY root, const std::string& subkey, const char* name, DWORD value) {
  HKEY key;
  if (RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | testkit::ViewFor(root),
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                           sizeof value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

bool SetString(HKEY root, const std::string& subkey, const char* name, const std::string& value) {
  HKEY key;
  if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_SET_VALUE | testkit::ViewFor(root), &key) !=
      ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

}  // namespace

SampleApp DescribeSampleApp() {
  SampleApp app;
  app.name = "Sample App";
  app.appDir = ProgramFilesDir() + "\\Sample App";
  app.uninstaller = app.appDir + "\\reruzove.exe";
  app.infoFile = app.appDir + "\\uninstall.dat";
  app.arpKey = kArpKey;
  for (const char* file : kProgramFiles) app.files.push_back(app.appDir + "\\" + file);
  for (const char* folder : kClipArtFolders) {
    for (int i = 1; i <= kClipArtPerFolder; ++i) {
      char name[32];
      snprintf(name, sizeof name, "\\clip-%03d.wmf", i);
      app.files.push_back(app.appDir + "\\clipart\\" + folder + name);
      ++app.clipArtFiles;
    }
    ++app.clipArtFolders;
  }
  app.files.push_back(app.uninstaller);
  app.files.push_back(app.infoFile);
  app.directories = DirectoriesOf(app.files, app.appDir);

  for (const auto& shortcut : kShortcuts) app.icons.push_back({shortcut[0], shortcut[1]});
  app.startMenuFolders = {"Sample App\\Tools", "Sample App"};

  const char* const vendor = "Software\\Example Works";
  const std::string product = std::string(vendor) + "\\Sample App";
  const std::string document = "Software\\Classes\\SampleApp.Document";
  app.keys = {
      {HKEY_CURRENT_USER, product + "\\Recent Files"},
      {HKEY_CURRENT_USER, product + "\\Window"},
      {HKEY_CURRENT_USER, product},
      {HKEY_CURRENT_USER, vendor},
      {HKEY_LOCAL_MACHINE, product + "\\Plugins\\Import"},
      {HKEY_LOCAL_MACHINE, product + "\\Plugins\\Export"},
      {HKEY_LOCAL_MACHINE, product + "\\Plugins"},
      {HKEY_LOCAL_MACHINE, product},
      {HKEY_LOCAL_MACHINE, vendor},
      {HKEY_LOCAL_MACHINE, document + "\\shell\\open\\command"},
      {HKEY_LOCAL_MACHINE, document + "\\shell\\open"},
      {HKEY_LOCAL_MACHINE, document + "\\shell"},
      {HKEY_LOCAL_MACHINE, document},
      {HKEY_LOCAL_MACHINE, "Software\\Classes\\.sampledoc"},
      {HKEY_LOCAL_MACHINE, kArpKey},
  };
  return app;
}

bool LayOutSampleApp(const SampleApp& app, const std::string& uninstallerSource,
                     std::string* error) {
  using namespace testkit;
  for (const std::string& dir : app.directories) {
    if (!MakeDirectories(dir)) {
      *error = "cannot create " + dir;
      return false;
    }
  }
  for (const std::string& file : app.files) {
    if (file == app.uninstaller || file == app.infoFile) continue;
    std::string name = file.substr(file.find_last_of('\\') + 1);
    if (!WriteText(file, "Sample App: " + name + "\r\n")) {
      *error = "cannot write " + file;
      return false;
    }
  }
  if (!CopyFileA(uninstallerSource.c_str(), app.uninstaller.c_str(), FALSE)) {
    *error = "cannot copy " + uninstallerSource + " to " + app.uninstaller;
    return false;
  }

  // The shortcuts are plain files here: the uninstaller only deletes them, and real
  // shortcuts would have Wine write menu entries on the host.
  std::string programs = ProgramsFolder();
  for (const StartMenuIcon& icon : app.icons) {
    std::string folder = Join(programs, icon.folder);
    std::string path = Join(folder, icon.file);
    if (!MakeDirectories(folder) || !WriteText(path, "[shortcut of Sample App]\r\n")) {
      *error = "cannot create the shortcut " + path;
      return false;
    }
  }

  for (const RegistryKey& key : app.keys) {
    if (!CreateKey(key.root, key.subkey)) {
      *error = "cannot create the key " + KeyName(key);
      return false;
    }
  }
  const std::string product = "Software\\Example Works\\Sample App";
  std::string uninstallString = "\"" + app.uninstaller + "\" " + app.infoFile;
  bool values =
      SetString(HKEY_LOCAL_MACHINE, product, "InstallDir", app.appDir) &&
      SetString(HKEY_LOCAL_MACHINE, product, "Version", "2.4.1") &&
      SetString(HKEY_LOCAL_MACHINE, product + "\\Plugins\\Import", "csv", "csv.plg") &&
      SetString(HKEY_LOCAL_MACHINE, product + "\\Plugins\\Export", "pdf", "pdf.plg") &&
      SetString(HKEY_CURRENT_USER, product + "\\Window", "Placement", "100,80,900,700") &&
      SetString(HKEY_CURRENT_USER, product + "\\Recent Files", "File1", "C:\\letter.sdoc") &&
      SetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.sampledoc", "", "SampleApp.Document") &&
      SetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\SampleApp.Document\\shell\\open\\command",
                "", "\"" + app.appDir + "\\SampleApp.exe\" \"%1\"") &&
      SetString(HKEY_LOCAL_MACHINE, app.arpKey, "DisplayName", app.name) &&
      SetString(HKEY_LOCAL_MACHINE, app.arpKey, "DisplayVersion", "2.4.1") &&
      SetString(HKEY_LOCAL_MACHINE, app.arpKey, "Publisher", "Example Works") &&
      SetString(HKEY_LOCAL_MACHINE, app.arpKey, "InstallLocation", app.appDir) &&
      SetString(HKEY_LOCAL_MACHINE, app.arpKey, "UninstallString", uninstallString) &&
      // The command deployment tools run, with the switches they pass by habit, and what
      // Add/Remove Programs shows.
      SetString(HKEY_LOCAL_MACHINE, app.arpKey, "QuietUninstallString",
                "\"" + app.uninstaller + "\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /LOG " +
                    app.infoFile) &&
      SetString(HKEY_LOCAL_MACHINE, app.arpKey, "DisplayIcon", app.appDir + "\\SampleApp.exe,0") &&
      SetDword(HKEY_LOCAL_MACHINE, app.arpKey, "NoModify", 1) &&
      SetDword(HKEY_LOCAL_MACHINE, app.arpKey, "NoRepair", 1) &&
      SetDword(HKEY_LOCAL_MACHINE, app.arpKey, "EstimatedSize", 8200);
  if (!values) {
    *error = "cannot write the registry values";
    return false;
  }
  return true;
}

std::string SampleManifest(const SampleApp& app) {
  std::string text = "# " + app.name + ", as its installer would record it\n";
  text += "name " + app.name + "\n";
  for (const std::string& file : app.files) text += "file " + file + "\n";
  for (const std::string& dir : app.directories) text += "dir " + dir + "\n";
  for (const StartMenuIcon& icon : app.icons)
    text += "icon " + icon.folder + "\\" + icon.file + "\n";
  for (const std::string& folder : app.startMenuFolders) text += "folder " + folder + "\n";
  for (const RegistryKey& key : app.keys) text += "key " + KeyName(key) + "\n";
  return text;
}

std::string KeyName(const RegistryKey& key) {
  return std::string(key.root == HKEY_LOCAL_MACHINE ? "HKLM " : "HKCU ") + key.subkey;
}

size_t Remains::Count() const {
  return files.size() + directories.size() + icons.size() + startMenuFolders.size() +
         keys.size();
}

Remains FindRemains(const SampleApp& app) {
  using namespace testkit;
  Remains left;
  for (const std::string& file : app.files)
    if (FileExists(file)) left.files.push_back(file);
  for (const std::string& dir : app.directories)
    if (DirectoryExists(dir)) left.directories.push_back(dir);
  std::string programs = ProgramsFolder();
  for (const StartMenuIcon& icon : app.icons) {
    std::string path = Join(Join(programs, icon.folder), icon.file);
    if (FileExists(path)) left.icons.push_back(path);
  }
  for (const std::string& folder : app.startMenuFolders) {
    std::string path = Join(programs, folder);
    if (DirectoryExists(path)) left.startMenuFolders.push_back(path);
  }
  for (const RegistryKey& key : app.keys)
    if (KeyExists(key.root, key.subkey)) left.keys.push_back(KeyName(key));
  return left;
}
