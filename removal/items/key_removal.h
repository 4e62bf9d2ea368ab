#pragma once
// The removal of one listed registry key through handles checked to reach what was
// listed: a listed link goes as the link, never what it leads to, and a key reached
// through a link in the keys above it is left and reported.

#include <windows.h>

#include <cstdint>

#include "removal/items/installing_user.h"
#include "removal/items/item_actions.h"

// Opens the listed key's parent (through the system's own links only) and compares the
// path it reached with the path the record names, in the view the key is opened in; then
// opens the key from that parent without following a link, checks its path too, and
// deletes it through that handle. view is 0 for the view this program sees by default, or
// KEY_WOW64_64KEY. A key with subkeys fails as the system refuses it; a missing key, or
// one whose parent is missing, is already gone. user, when not null and another account
// than the runner, is whose HKCU the record names (its hive, never the runner's) and whose
// merged classes an HKCR record names: its own store of classes where the key is there,
// else the machine's.
ActionResult RemoveKeyItem(uint32_t root, const wchar_t* subkey, REGSAM view,
                           const InstallingUser* user = nullptr);
