// The one test of a folder private to this user, for the per-user temporary folder, the paths
// reached below it and the application's work folders.
#pragma once

#include <string>

// Opens `path` as a folder private to this user; -1 when it is not one. Private: a directory, its
// last component not a symbolic link (also when the path ends with '/', which is ignored), owned
// by this user, with mode exactly 0700: the owner may read, write and enter, nobody else may do
// anything, no set-id or sticky bit. Nothing is changed on a refused folder. The descriptor
// (O_RDONLY | O_DIRECTORY | O_CLOEXEC) is the caller's to close; the test holds for the very
// folder it names, so paths taken relative to it cannot be redirected by a folder swapped in.
int OpenPrivateFolder(const std::string& path);

// Whether `path` is a folder private to this user (as OpenPrivateFolder has it).
bool IsPrivateFolder(const std::string& path);
