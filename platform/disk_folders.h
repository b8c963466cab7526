// Folders on disk: creating and removing folder trees, and creating files in them.
//
// Below the per-user private temporary folder (temp_folders.h) every path is reached from an open
// directory of that folder, one component at a time with O_NOFOLLOW: no component below it is
// ever followed as a symbolic link, so a link planted there cannot redirect a creation or a
// deletion. Elsewhere (a folder the user chose) the folder that holds the last component is
// opened as named, and only the last component is refused as a link.
#pragma once

#include <sys/types.h>

#include <string>

// Creates each level of a folder path from its start; failures are ignored. Returns false, with
// nothing created, when the path holds no '/'.
bool CreateFolderLevels(const std::string& path);

// Deletes every file and subfolder of a folder, then the folder itself; returns whether the
// folder's removal succeeded. False for an empty path and for a folder that is itself a symbolic
// link. A symbolic link inside the folder is removed as a link: nothing outside the folder is
// ever followed or deleted. Any depth is removed without recursion. A file that cannot be removed
// stays, and its folder then stays too.
bool DeleteFolderTree(const std::string& path);

// Creates a new, empty file (mode 0600) and returns its descriptor, open for reading and writing,
// or -1. The folders on the way are created. An existing entry of that name that is not a folder
// is unlinked first (a link is removed as a link, the file it names is not touched); the file is
// then made with O_CREAT | O_EXCL | O_NOFOLLOW.
int CreateFreshFile(const std::string& path);

// Creates a new file (open for writing; mode 0600, owner only, unless the caller gives another,
// which the umask then narrows) only when nothing stands under its name; -1 otherwise, with errno
// EEXIST when something does. Made with O_CREAT | O_EXCL | O_NOFOLLOW: no existing file is
// truncated and no symbolic link is followed, a dangling one included.
int CreateNewFile(const std::string& path, mode_t mode = 0600);

// Opens an existing folder (the folder itself never followed as a link, reached as above) for
// the *At calls below; -1 when it cannot be opened.
int OpenFolder(const std::string& path);

// CreateNewFile for `name` (one path component: no '/', not "." or "..") inside the folder open
// as `folderFd`.
int CreateNewFileAt(int folderFd, const std::string& name);

// Unlinks a file (a link as a link); false when nothing was removed.
bool RemoveFile(const std::string& path);
