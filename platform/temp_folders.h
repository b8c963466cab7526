// Per-user folders for temporary and work files.
#pragma once

#include <string>

// The per-user temporary folder: $TMPDIR (else /tmp) + "vantorview-<uid>/". Only named here;
// GetPrivateTempFolder checks and makes it.
std::string PrivateTempFolderBase();

// This process's private temporary folder: a fresh folder of its own (made with mkdtemp, mode
// 0700) inside the per-user folder, which is made with mode 0700 when missing. Empty when the
// per-user folder is refused: a symbolic link, not a directory, not owned by the user, or open to
// anyone else (a mode other than 0700). The same folder is given for the life of the process
// (while TMPDIR stays); it is removed with everything in it when the process exits. The result
// ends with '/'.
std::string GetPrivateTempFolder();

// What a tool says when its reader refused `folder` (made under GetPrivateTempFolder, so "" when
// the private folder was refused): the refused folder by name and why.
std::string RefusedFolderMessage(const std::string& folder);

// The per-user application data folder for the program's own temporary files:
// $XDG_DATA_HOME (else ~/.local/share) + "/Vantorview/Temp/", created with every missing level.
// The result ends with '/'; empty when no home folder is known.
std::string GetAppDataTempFolder();
