// The mounted file systems of the process, as far as the file finder needs them.
#pragma once

#include <sys/types.h>

#include <set>
#include <string_view>

// Whether a file system type ("proc", "sysfs", ...) is a kernel pseudo file system: its tree is
// made up by the kernel, can be endless or costly to read and holds no user files.
bool IsPseudoFileSystemType(std::string_view type);

// The devices of the pseudo file systems listed in a mount table in the form of
// /proc/self/mountinfo ("36 35 98:0 /root /mount options [optional fields] - type source ...").
// Lines that do not have that form are passed over.
std::set<dev_t> PseudoDevicesInMountInfo(std::string_view mountInfo);

// The same for the process's own mount table; empty where it cannot be read.
std::set<dev_t> PseudoFileSystemDevices();
