#pragma once
// Whether a delete scheduled for the next restart will reach what its path names now:
// the system carries it out by name at boot, so no folder on the path may be one that an
// account other than Administrators, SYSTEM and TrustedInstaller can rename, delete or
// change. Read through handles opened without following links.

#include <windows.h>

// What a folder's access list must keep from other accounts. A folder on the path: any
// change of its own name or of its entries. A drive's root, which cannot be renamed or
// deleted and in which any user may make a folder on Windows: removing or renaming its
// entries, and control of its access list (the root that holds the item itself is a
// folder on the path).
enum class FolderRole : unsigned char { OnPath, DriveRoot };

// The judgement of one folder's descriptor (owner and access list; a self-relative or
// absolute descriptor): true when only Administrators, SYSTEM and TrustedInstaller own
// it or are allowed what the role keeps from others. Allow entries alone count: a deny
// entry only takes away. Inherit-only entries do not apply to the folder itself, and
// CREATOR OWNER and CREATOR GROUP in an entry that applies grant nothing.
bool DescriptorKeepsOthersOut(PSECURITY_DESCRIPTOR descriptor, FolderRole role);

// True when every folder of the plain drive path final ("C:\..."), from the drive's root
// down to its last folder (final itself when judgeLast, for a directory), is reached as
// named and keeps others out. False for anything else, such as a share, whose accounts
// are the server's.
bool PathKeepsOthersOut(const wchar_t* final, bool judgeLast);
