#pragma once
// Every text the program shows a user, in one table: its stable id, the room a translation
// of it has, and its English text. The uninstall information file carries translations by
// these ids; the program keeps its English texts where they are, and this table repeats
// those that are not in messages.h. Plain constants, for the program and the tool alike.
//
// RZ_TEXTS(X) calls X(name, id, room, english) once for each text:
//   name     the id's constant in namespace txt (txt::kConfirm, ...)
//   id       its number in text records; never reused for another text
//   room     the most UTF-16 units a translation may take, as written with its
//            placeholders; 0 for twice the English text's length (message boxes and
//            failure lines, which the system wraps and whose box grows)
//   english  the English text in printf form: its n-th conversion (%s, %.*s or %u) is
//            argument n, written %n in a translation
// A text with a name shown in the dialog has room for 160 units, so that the 260-unit
// buffer it is composed in keeps 99 units for the name; the dialog's labels fit their
// 169-unit-wide controls at 40, the button at 12.

#include <cstdint>

#include "res/messages.h"

#define RZ_TEXTS(X)                                                                             \
  X(kCaption, 1, 40, msg::kCaption)                                                             \
  X(kNotice, 2, 0, msg::kNotice)                                                                \
  X(kConfirm, 3, 0, msg::kConfirm)                                                              \
  X(kPrepareFailed, 4, 0, msg::kPrepareFailed)                                                  \
  X(kOpenFailed, 5, 0, msg::kOpenFailed)                                                        \
  X(kNoMemory, 6, 0, msg::kNoMemory)                                                            \
  X(kReadFailed, 7, 0, msg::kReadFailed)                                                        \
  X(kWorkerFailed, 8, 0, msg::kWorkerFailed)                                                    \
  X(kAlreadyRunning, 9, 0, msg::kAlreadyRunning)                                                \
  X(kDamaged, 10, 0, msg::kDamaged)                                                             \
  X(kUnknownSwitch, 11, 0, msg::kUnknownSwitch)                                                 \
  X(kLogRefused, 12, 0, msg::kLogRefused)                                                       \
  X(kLogOtherOwner, 13, 0, msg::kLogOtherOwner)                                                 \
  X(kDialogCaption, 20, 60, "Remove Application")                                               \
  X(kLabelFiles, 21, 40, "Application files")                                                   \
  X(kLabelDirectories, 22, 40, "Application directories")                                       \
  X(kLabelIcons, 23, 40, "Start menu icons")                                                    \
  X(kLabelFolders, 24, 40, "Start menu folders")                                                \
  X(kLabelRegistry, 25, 40, "Registry entries")                                                 \
  X(kOk, 26, 12, "OK")                                                                          \
  X(kHeadlineNamed, 30, 160,                                                                    \
    "Uninstall is now removing the following components of %s from "                            \
    "your computer:")                                                                           \
  X(kHeadlineGeneric, 31, 160,                                                                  \
    "Uninstall is now removing the following application "                                      \
    "components from your computer:")                                                           \
  X(kGenericName, 32, 40, "The application")                                                    \
  X(kDone, 33, 160, "%s has been successfully removed from your computer.")                     \
  X(kDoneSomeLeft, 34, 160,                                                                     \
    "%s was removed from your computer, but some items could not be "                           \
    "removed.")                                                                                 \
  X(kDoneAtRestart, 35, 160, "%s was removed. Restart your computer to complete the removal.")  \
  X(kSummaryHeading, 36, 0, "Some items could not be removed. You can remove them manually:")   \
  X(kRestartHeading, 37, 0,                                                                     \
    "Some files are in use. They will be deleted when you restart "                             \
    "your computer:")                                                                           \
  X(kRestartClosing, 38, 0, "Restart your computer to complete the removal.")                   \
  X(kMoreLines, 39, 0, "... and %u more.")                                                      \
  X(kLostLines, 40, 0, "%u more lines could not be kept: the computer is out of memory.")       \
  X(kFailedFile, 50, 0, "Error deleting file: %s")                                              \
  X(kFailedDirectory, 51, 0, "Error removing directory: %s")                                    \
  X(kFailedKey, 52, 0, "Error deleting registry key: %s")                                       \
  X(kThroughLink, 53, 0, "%s is reached through a link, so uninstall did not delete it.")       \
  X(kNotInStartMenu, 54, 0,                                                                     \
    "%s is not in this user's Start menu, so uninstall did not delete "                         \
    "it.")                                                                                      \
  X(kNotUsersOwn, 55, 0,                                                                        \
    "%s is outside the user's own folders and the list can be changed by "                      \
    "that user, so uninstall did not delete it.")                                               \
  X(kFileAtRestart, 56, 0, "File %s is in use; it will be deleted when the computer restarts.") \
  X(kDirectoryAtRestart, 57, 0, "Directory %s will be deleted when the computer restarts.")     \
  X(kDirectoryNotEmpty, 58, 0, "Directory %s is not empty, so uninstall did not delete it.")    \
  X(kFileReadOnlyLinked, 59, 0,                                                                 \
    "File %s is read-only and has other names, so uninstall did "                               \
    "not delete it.")

namespace txt {

#define RZ_TEXT_ID(name, id, room, english) name = id,
enum TextId : uint16_t { RZ_TEXTS(RZ_TEXT_ID) };
#undef RZ_TEXT_ID

#define RZ_TEXT_ONE(name, id, room, english) +1
inline constexpr int kTextCount = 0 RZ_TEXTS(RZ_TEXT_ONE);
#undef RZ_TEXT_ONE

}  // namespace txt
