#pragma once

// Unpacking: an archive's files written, several at once, each under a temporary name until it
// is whole and checked.

#include "Progress.h"
#include "ReadArchive.h"

#include <string>

namespace ziplib {

struct UnpackOptions {
    bool junkPaths = false;
    bool keepExisting = false;
};

// Unpacks every file of `archive` below `targetFolder` (Windows form); a ZIP_... result.
int Unpack(const ReadArchive& archive, const std::string& targetFolder, const UnpackOptions& options,
           Counters& counters, ProgressCallback callback);

} // namespace ziplib
