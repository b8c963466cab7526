// Per-user folders for temporary and work files.
#pragma once

#include <string>

// The private per-user temporary folder: $TMPDIR (else /tmp) + "vantorview-<uid>/", created with
// mode 0700. It is refused (empty result) when it is a symbolic link, not a directory, or not
// owned by the user. The result ends with '/'.
std::string GetPrivateTempFolder();

// The per-user application data folder for the program's own temporary files:
// $XDG_DATA_HOME (else ~/.local/share) + "/Vantorview/Temp/", created with every missing level.
// The result ends with '/'; empty when no home folder is known.
std::string GetAppDataTempFolder();
