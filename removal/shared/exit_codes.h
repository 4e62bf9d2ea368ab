#pragma once
// The program's exit codes, the same in every mode, for Add/Remove Programs and the
// deployment tools that wait for it and read them.

constexpr int kExitRemoved = 0;              // everything listed is gone
constexpr int kExitSomeLeft = 1;             // removed, but some items could not be
constexpr int kExitBadSwitch = 87;           // an unknown switch: nothing was done
constexpr int kExitElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED: a per-machine list
                                             // and a run that may show no prompt: nothing was done
constexpr int kExitCancelled = 1602;         // the user answered No
constexpr int kExitFatal = 1603;         // the file could not be loaded, or the copy not prepared
constexpr int kExitNotInstalled = 1605;  // a run without boxes: the information file does not exist
constexpr int kExitBusy = 1618;          // a removal of this application is already under way
constexpr int kExitLogRefused = 1622;    // the log's path is a link, another file's name or another
                                         // account's file: nothing was done
constexpr int kExitRestart = 3010;       // removed; a restart deletes the files in use
