// The measured phases of the store benchmark, each run in a child process of its own so that its
// peak resident memory is its own: the scan with the tree build, and the listing of a folder into
// a grid that only counts rows or into one that keeps them.
#pragma once

#include <string>

namespace storebench {

// Prints "name=value" results on standard output; returns the process exit code.
int RunScanPhase(const std::string& path);
// `keepRows`: the recording grid (rows kept), else a grid that only counts rows. Lists each of
// the ';'-separated tree paths in turn.
int RunListPhase(const std::string& path, const std::string& folderPaths, bool keepRows);

}  // namespace storebench
