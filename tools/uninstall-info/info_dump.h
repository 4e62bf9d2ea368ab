#pragma once
// The tool's dump: every record of an uninstall information file, one a line, as the
// uninstaller's reader sees it, ending at the first damaged record.

#include <cstdint>
#include <string>

// The listing; *damaged tells whether it ended at a damaged record.
std::string DumpUninstallInfo(const uint8_t* bytes, uint32_t size, bool* damaged);

// What the bytes of a damaged record at offset (below size) still tell, for dump and
// check: "(type 3, length 4, 12 bytes left)", without the length when its header is cut.
std::string DamageDetail(const uint8_t* bytes, uint32_t size, uint32_t offset);
