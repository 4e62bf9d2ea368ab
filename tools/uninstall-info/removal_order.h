#pragma once
// The order in which the uninstaller can remove what a file lists: a directory, a
// Start-menu folder or a registry key goes only once nothing is left inside it, and each
// category is removed in file order. Path comparison as Windows does it (ASCII letters
// without regard to case, "/" as "\" in file-system paths), for the writer's sort and the
// tool's check.

#include <string>
#include <vector>

#include "tools/uninstall-info/uninstall_info_writer.h"

// A path reduced for comparison: ASCII letters in lower case, trailing separators removed,
// and, when fileSystem, "/" read as "\".
std::string ComparablePath(const std::string& path, bool fileSystem);
// True when inner lies below outer; both as ComparablePath returned them.
bool IsInside(const std::string& inner, const std::string& outer);
// The number of non-empty parts between separators.
size_t PathDepth(const std::string& path, bool fileSystem);

// Moves the scope entries, in their order, right after a name entry that comes first, or
// to the front when none does: there no damaged record can hide the scope from the
// launcher, and the name keeps the first place, the only one where it counts. The other
// entries keep their order.
void PlaceScopeAfterName(std::vector<UninstallEntry>* entries);

// Orders entries so that the uninstaller removes everything it can: the name first, then
// the scope (PlaceScopeAfterName), then the categories in the order the uninstaller's
// passes take them (files, directories, Start-menu icons, Start-menu folders, registry
// keys of both views together), other types last. Directories, Start-menu folders and
// registry keys go deepest first; entries of equal depth, and all files and icons, keep
// their order.
void SortForRemoval(std::vector<UninstallEntry>* entries);
