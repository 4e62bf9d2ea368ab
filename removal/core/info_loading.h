#pragma once
// Loading the uninstall information file for a removal run.

#include <cstdint>

#include "removal/items/list_trust.h"

// NotFound: the file is not there, nor perhaps its folder (removed by hand, or the application
// already uninstalled); OpenFailed: it may exist but cannot be opened.
enum class LoadResult { Loaded, NotFound, OpenFailed, NoMemory, ReadFailed };

// Reads the whole file, its path in UTF-8, into a block that lives until the process
// ends (the records' strings point into it). When trust is not null, whether accounts
// other than the administrators' can change the file, read through the same handle, goes
// there for Loaded.
LoadResult LoadInfoFile(const char* path, uint8_t** block, uint32_t* size,
                        ListTrust* trust = nullptr);
// The message that tells a loading failure, for the front end to show or log; null for
// Loaded.
const char* LoadFailureText(LoadResult result);
