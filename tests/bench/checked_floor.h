#pragma once
// The checked floor: each item of a bench_layout.h installation removed through a handle
// checked to reach what was listed, with the requests the program makes for that and no
// others (no report, no log, no shell notices), in the program's pass order.

#include <windows.h>

#include <string>

#include "bench_layout.h"

// programs: the Programs folder the Start-menu entries lie below (ANSI, full). view:
// KEY_WOW64_32KEY or KEY_WOW64_64KEY, the view of the machine's keys. Items that cannot
// be opened, checked or disposed of stay where they are, for the harness to find.
void RemoveChecked(const bench::Layout& layout, const std::string& programs, REGSAM view);
