#pragma once
// Loading the uninstall information file for a removal run.

#include <cstdint>

// NotFound: the file is not there, nor perhaps its folder (removed by hand, or the application
// already uninstalled); OpenFailed: it may exist but cannot be opened.
enum class LoadResult { Loaded, NotFound, OpenFailed, NoMemory, ReadFailed };

// Reads the whole file, its path in UTF-8, into a block that lives until the process
// ends (the records' strings point into it).
LoadResult LoadInfoFile(const char* path, uint8_t** block, uint32_t* size);
// The message that tells a loading failure, for the front end to show or log; null for
// Loaded.
const char* LoadFailureText(LoadResult result);
