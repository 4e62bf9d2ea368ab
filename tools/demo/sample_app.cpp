#include "tools/demo/sample_app.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "testkit.h"
#include "tools/demo/wide_calls.h"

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
    // Card templates of each language, in folders and files of its own script: Russian,
    // Japanese and Greek, and stickers named with emoji beyond the Basic Multilingual
    // Plane (a surrogate pair each in UTF-16).
    "templates\\Открытки\\С днём рождения.tpl",
    "templates\\Открытки\\С Новым годом.tpl",
    "templates\\はがき\\年賀状.tpl",
    "templates\\はがき\\暑中見舞い.tpl",
    "templates\\Κάρτες\\Χρόνια πολλά.tpl",
    "templates\\Κάρτες\\Καλά Χριστούγεννα.tpl",
    "stickers\\\U0001F382 gâteau.png",
    "stickers\\\U0001F389 fête.png",
    "lang\\de.lng",
    "lang\\es.lng",
    "lang\\fr.lng",
    "lang\\it.lng",
    "lang\\nl.lng",
    "lang\\pt.lng",
    "lang\\русский.lng",
    "lang\\日本語.lng",
    "lang\\ελληνικά.lng",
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

// The print service's bundled packages, nested as a package manager nests them: the
// deepest file's path is over 320 characters, beyond the 260 of the ANSI calls.
constexpr char kDeepTree[] = "resources";
const char* const kDeepFiles[] = {
    "resources\\print-service\\package.json",
    "resources\\print-service\\node_modules\\@example-works\\card-layout-engine\\package.json",
    "resources\\print-service\\node_modules\\@example-works\\card-layout-engine\\node_modules\\"
    "@example-works\\typography-shaping-tables\\package.json",
    "resources\\print-service\\node_modules\\@example-works\\card-layout-engine\\node_modules\\"
    "@example-works\\typography-shaping-tables\\node_modules\\@example-works\\"
    "latin-and-cyrillic-glyph-metrics\\package.json",
    "resources\\print-service\\node_modules\\@example-works\\card-layout-engine\\node_modules\\"
    "@example-works\\typography-shaping-tables\\node_modules\\@example-works\\"
    "latin-and-cyrillic-glyph-metrics\\node_modules\\@example-works\\"
    "cyrillic-extended-supplement\\package.json",
    "resources\\print-service\\node_modules\\@example-works\\card-layout-engine\\node_modules\\"
    "@example-works\\typography-shaping-tables\\node_modules\\@example-works\\"
    "latin-and-cyrillic-glyph-metrics\\node_modules\\@example-works\\"
    "cyrillic-extended-supplement\\compiled\\index.bin",
    "resources\\print-service\\node_modules\\@example-works\\card-layout-engine\\node_modules\\"
    "@example-works\\typography-shaping-tables\\node_modules\\@example-works\\"
    "latin-and-cyrillic-glyph-metrics\\node_modules\\@example-works\\"
    "cyrillic-extended-supplement\\compiled\\Метрики глифов — кириллица и латиница.dat",
};

// The clip-art library: enough small files that the removal dialog is seen at work for
// a moment before it finishes.
const char* const kClipArtFolders[] = {
    "animals", "buildings", "business", "cartoons", "celebrations", "computers", "flags",
    "flowers", "food",      "frames",   "holidays", "maps",         "music",     "nature",
    "people",  "science",   "signs",    "sports",   "transport",    "weather",
};
constexpr int kClipArtPerFolder = 400;

// The Start-menu folder and its subfolder are named in Russian, and so are two of the
// shortcuts: one holds the French and Russian name whole, one is "Uninstall".
constexpr char kMenuFolder[] = "Редактор открыток";
constexpr char kToolsFolder[] = "Редактор открыток\\Инструменты";
const char* const kShortcuts[][2] = {
    {kMenuFolder, "Éditeur de cartes — Редактор открыток.lnk"},
    {kMenuFolder, "Read Me.lnk"},
    {kMenuFolder, "Help.lnk"},
    {kMenuFolder, "Удалить.lnk"},
    {kToolsFolder, "Clip Art Browser.lnk"},
    {kToolsFolder, "Settings.lnk"},
};

constexpr char kArpKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SampleApp";
constexpr char kVendorKey[] = "Software\\Example Works";
constexpr char kProductKey[] = "Software\\Example Works\\Sample App";
// The user's own card templates and recent cards, under keys named in Russian and Japanese.
constexpr char kUserTemplatesKey[] = "Software\\Example Works\\Sample App\\Мои шаблоны";
constexpr char kRecentCardsKey[] = "Software\\Example Works\\Sample App\\最近のカード";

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
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); });
  return ordered;
}

bool SetDword(HKEY root, const std::string& subkey, const char* name, DWORD value) {
  HKEY key;
  if (RegOpenKeyExW(root, demo::Wide(subkey).c_str(), 0, KEY_SET_VALUE | testkit::ViewFor(root),
                    &key) != ERROR_SUCCESS)
    return false;
  bool ok = RegSetValueExW(key, demo::Wide(name).c_str(), 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

}  // namespace

SampleApp DescribeSampleApp(bool perUser) {
  SampleApp app;
  app.perUser = perUser;
  app.name = "Éditeur de cartes — Редактор открыток";
  // A per-user installer puts the program where the user alone writes, as installers
  // do without elevation.
  app.appDir = (perUser ? demo::LocalAppDataFolder() + "\\Programs" : demo::ProgramFilesFolder()) +
               "\\Sample App";
  app.arpRoot = perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  app.uninstaller = app.appDir + "\\reruzove.exe";
  app.infoFile = app.appDir + "\\uninstall.dat";
  app.arpKey = kArpKey;
  for (const char* file : kProgramFiles) app.files.push_back(app.appDir + "\\" + file);
  app.deepTree = app.appDir + "\\" + kDeepTree;
  for (const char* file : kDeepFiles) {
    app.files.push_back(app.appDir + "\\" + file);
    if (demo::Utf16Length(app.files.back()) > demo::Utf16Length(app.deepestFile))
      app.deepestFile = app.files.back();
  }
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
  app.startMenuFolders = {kToolsFolder, kMenuFolder};

  const std::string product = kProductKey;
  const std::string document = "Software\\Classes\\SampleApp.Document";
  // The machine's keys, or the user's own for a per-user install, whose plug-in keys
  // then sit below the user's product key and go before it.
  const HKEY machine = app.arpRoot;
  const std::vector<RegistryKey> plugins = {
      {machine, product + "\\Plugins\\Import"},
      {machine, product + "\\Plugins\\Export"},
      {machine, product + "\\Plugins"},
  };
  app.keys = {
      {HKEY_CURRENT_USER, kUserTemplatesKey},
      {HKEY_CURRENT_USER, kRecentCardsKey},
      {HKEY_CURRENT_USER, product + "\\Recent Files"},
      {HKEY_CURRENT_USER, product + "\\Window"},
  };
  if (perUser) app.keys.insert(app.keys.end(), plugins.begin(), plugins.end());
  app.keys.push_back({HKEY_CURRENT_USER, product});
  app.keys.push_back({HKEY_CURRENT_USER, kVendorKey});
  if (!perUser) {
    app.keys.insert(app.keys.end(), plugins.begin(), plugins.end());
    app.keys.push_back({machine, product});
    app.keys.push_back({machine, kVendorKey});
  }
  for (const char* key : {"\\shell\\open\\command", "\\shell\\open", "\\shell", ""})
    app.keys.push_back({machine, document + key});
  app.keys.push_back({machine, "Software\\Classes\\.sampledoc"});
  app.keys.push_back({machine, kArpKey});
  return app;
}

bool LayOutSampleApp(const SampleApp& app, const std::string& uninstallerSource,
                     std::string* error) {
  // Everything through the wide calls in the \\?\ form, as an installer must to create
  // these names on a machine whose ANSI code page does not hold them, and paths longer
  // than 260 characters at all.
  for (const std::string& dir : app.directories) {
    if (!demo::MakeDirectories(dir)) {
      *error = "cannot create " + dir;
      return false;
    }
  }
  for (const std::string& file : app.files) {
    if (file == app.uninstaller || file == app.infoFile) continue;
    std::string name = file.substr(file.find_last_of('\\') + 1);
    if (!demo::WriteFileBytes(file, "Sample App: " + name + "\r\n")) {
      *error = "cannot write " + file;
      return false;
    }
  }
  if (!CopyFileW(demo::LongForm(uninstallerSource).c_str(), demo::LongForm(app.uninstaller).c_str(),
                 FALSE)) {
    *error = "cannot copy " + uninstallerSource + " to " + app.uninstaller;
    return false;
  }

  // The shortcuts are plain files here: the uninstaller only deletes them, and real
  // shortcuts would have Wine write menu entries on the host.
  for (const StartMenuIcon& icon : app.icons) {
    std::string path = StartMenuPath(icon);
    if (!demo::MakeDirectories(StartMenuPath(icon.folder)) ||
        !demo::WriteFileBytes(path, "[shortcut of " + app.name + "]\r\n")) {
      *error = "cannot create the shortcut " + path;
      return false;
    }
  }

  for (const RegistryKey& key : app.keys) {
    if (!demo::CreateKey(key.root, key.subkey)) {
      *error = "cannot create the key " + KeyName(key);
      return false;
    }
  }
  const std::string product = kProductKey;
  const HKEY machine = app.arpRoot, cu = HKEY_CURRENT_USER;
  std::string uninstallString = "\"" + app.uninstaller + "\" " + app.infoFile;
  bool values =
      demo::SetStringValue(machine, product, "InstallDir", app.appDir) &&
      demo::SetStringValue(machine, product, "Version", "2.4.1") &&
      demo::SetStringValue(machine, product + "\\Plugins\\Import", "csv", "csv.plg") &&
      demo::SetStringValue(machine, product + "\\Plugins\\Export", "pdf", "pdf.plg") &&
      demo::SetStringValue(cu, product + "\\Window", "Placement", "100,80,900,700") &&
      demo::SetStringValue(cu, product + "\\Recent Files", "File1", "C:\\letter.sdoc") &&
      demo::SetStringValue(cu, kUserTemplatesKey, "Открытка бабушке", "C:\\cards\\бабушке.tpl") &&
      demo::SetStringValue(cu, kRecentCardsKey, "1", "C:\\cards\\年賀状 2025.sdoc") &&
      demo::SetStringValue(machine, "Software\\Classes\\.sampledoc", "", "SampleApp.Document") &&
      demo::SetStringValue(machine, "Software\\Classes\\SampleApp.Document\\shell\\open\\command",
                           "", "\"" + app.appDir + "\\SampleApp.exe\" \"%1\"") &&
      demo::SetStringValue(machine, app.arpKey, "DisplayName", app.name) &&
      demo::SetStringValue(machine, app.arpKey, "DisplayVersion", "2.4.1") &&
      demo::SetStringValue(machine, app.arpKey, "Publisher", "Example Works") &&
      demo::SetStringValue(machine, app.arpKey, "InstallLocation", app.appDir) &&
      demo::SetStringValue(machine, app.arpKey, "UninstallString", uninstallString) &&
      // The command deployment tools run, with the switches they pass by habit, and what
      // Add/Remove Programs shows.
      demo::SetStringValue(machine, app.arpKey, "QuietUninstallString",
                           "\"" + app.uninstaller +
                               "\" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /LOG " +
                               app.infoFile) &&
      demo::SetStringValue(machine, app.arpKey, "DisplayIcon", app.appDir + "\\SampleApp.exe,0") &&
      SetDword(machine, app.arpKey, "NoModify", 1) &&
      SetDword(machine, app.arpKey, "NoRepair", 1) &&
      SetDword(machine, app.arpKey, "EstimatedSize", 8200);
  if (!values) {
    *error = "cannot write the registry values";
    return false;
  }
  return true;
}

std::string SampleManifest(const SampleApp& app, const std::string& installUser) {
  // UTF-8, as every manifest is: uninstall-info writes each entry beyond ASCII, and each
  // path too long for an ANSI record, as a record of the UTF-8 twin type.
  std::string text = "# " + app.name + ", as its installer would record it\n";
  text += "name " + app.name + "\n";
  if (app.perUser) text += "scope per-user " + installUser + "\n";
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

std::string StartMenuPath(const std::string& folder) {
  return Join(demo::ProgramsFolder(), folder);
}

std::string StartMenuPath(const StartMenuIcon& icon) {
  return Join(StartMenuPath(icon.folder), icon.file);
}

size_t ItemLists::Count() const {
  return files.size() + directories.size() + icons.size() + startMenuFolders.size() + keys.size();
}

ItemLists ListedItems(const SampleApp& app) {
  ItemLists items;
  items.files = app.files;
  items.directories = app.directories;
  for (const StartMenuIcon& icon : app.icons) items.icons.push_back(StartMenuPath(icon));
  for (const std::string& folder : app.startMenuFolders)
    items.startMenuFolders.push_back(StartMenuPath(folder));
  for (const RegistryKey& key : app.keys) items.keys.push_back(KeyName(key));
  return items;
}

ItemLists FindRemains(const SampleApp& app) {
  ItemLists left;
  for (const std::string& file : app.files)
    if (demo::FileThere(file)) left.files.push_back(file);
  for (const std::string& dir : app.directories)
    if (demo::DirectoryThere(dir)) left.directories.push_back(dir);
  for (const StartMenuIcon& icon : app.icons) {
    std::string path = StartMenuPath(icon);
    if (demo::FileThere(path)) left.icons.push_back(path);
  }
  for (const std::string& folder : app.startMenuFolders) {
    std::string path = StartMenuPath(folder);
    if (demo::DirectoryThere(path)) left.startMenuFolders.push_back(path);
  }
  for (const RegistryKey& key : app.keys)
    if (demo::KeyThere(key.root, key.subkey)) left.keys.push_back(KeyName(key));
  return left;
}

namespace {

template <typename Keep>
ItemLists Filter(const ItemLists& items, Keep keep) {
  ItemLists kept;
  auto pick = [&](const std::vector<std::string>& from, std::vector<std::string>* to) {
    for (const std::string& item : from)
      if (keep(item)) to->push_back(item);
  };
  pick(items.files, &kept.files);
  pick(items.directories, &kept.directories);
  pick(items.icons, &kept.icons);
  pick(items.startMenuFolders, &kept.startMenuFolders);
  pick(items.keys, &kept.keys);
  return kept;
}

}  // namespace

ItemLists BeyondAnsi(const ItemLists& items) {
  return Filter(items, [](const std::string& item) { return !demo::FitsAnsiCodePage(item); });
}

ItemLists InDeepTree(const SampleApp& app, const ItemLists& items) {
  const std::string inside = app.deepTree + "\\";
  return Filter(items, [&](const std::string& item) {
    return item == app.deepTree || item.compare(0, inside.size(), inside) == 0;
  });
}
