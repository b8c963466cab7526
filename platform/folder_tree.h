// Creating and removing folder trees.
#pragma once

#include <string>

// Creates each level of a folder path from its start, one directory creation per '/'-separated
// step and a last one for the whole path; failures are ignored. Returns false, with nothing
// created, when the path holds no '/'.
bool CreateFolderLevels(const std::string& path);

// Deletes every file and subfolder of a folder, then the folder itself; returns whether the
// folder's removal succeeded. False for an empty path. A symbolic link inside the folder is
// removed as a link: nothing outside the folder is ever followed or deleted. A file that cannot
// be removed stays, and its folder then stays too.
bool DeleteFolderTree(const std::string& path);
