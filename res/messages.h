#pragma once
// The texts of every message box the program shows, in one place. Two blanks follow a
// full stop where the program has always written them so.

namespace msg {

inline constexpr const char kCaption[] = "Uninstall";

inline constexpr const char kNotice[] =
    "This program is part of an application uninstaller. If you want to remove an "
    "application, please use the Add/Remove Programs tool in the system Control Panel.";

inline constexpr const char kConfirm[] =
    "This will delete all of the files, components, and settings of this application "
    "from your computer.  Do you really want to remove this application?";

inline constexpr const char kPrepareFailed[] =
    "An error occurred preparing the uninstall program to run. Check that your hard "
    "disk isn't full.";

inline constexpr const char kOpenFailed[] =
    "Unable to open uninstall information file.  This application cannot be "
    "automatically uninstalled.  If you want to remove this application, you must "
    "delete its files manually.";

inline constexpr const char kNoMemory[] =
    "Unable to allocate memory.  Please close all other applications and run Uninstall "
    "again.";

inline constexpr const char kReadFailed[] =
    "Unable to read configuration information file.  This application cannot be "
    "automatically uninstalled.  If you want to remove this application, you must "
    "delete its files manually.";

inline constexpr const char kWorkerFailed[] =
    "An error occurred starting the uninstallation procedure.  Your system may be low "
    "on memory.  Try running Uninstall again after closing all other running "
    "applications.";

inline constexpr const char kAlreadyRunning[] =
    "The removal of this application is already under way.";

// Filled in with the byte offset of the first damaged record; shown in the failure box
// and written to the log alike.
inline constexpr const char kDamaged[] =
    "Uninstall information is damaged at byte %u; the items listed after it were not "
    "removed.";

// Filled in with the switch (its length, then its characters).
inline constexpr const char kUnknownSwitch[] =
    "The switch %.*s is not known to this uninstaller.  Nothing was removed.";

// Filled in with the log's path as given.
inline constexpr const char kLogRefused[] =
    "Uninstall will not write its log to %s: the path leads through a link, or the file "
    "there has another name too.  Nothing was removed.";

// Filled in with the log's path as given: an existing file there that belongs to another
// account.
inline constexpr const char kLogOtherOwner[] =
    "Uninstall will not write its log to %s: the file there belongs to another account.  "
    "Nothing was removed.";

// After an item's path or key, in the failure box and the log: an item the run refused
// because it lies outside the installing user's own places while that user can change the
// list.
inline constexpr const char kNotUsersOwn[] =
    " is outside the user's own folders and the list can be changed by that user";

}  // namespace msg
