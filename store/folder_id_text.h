// The two text forms of a folder or mailbox id that name per-folder and per-mailbox tables.
#pragma once

#include <string>

// The id text ("01 00 00 00 00 00 00 23") as the name of a per-folder table ("1-23"): the first
// two digits less one leading zero, "-", then the rest from its first digit other than "0".
// Fewer than three digits give the empty text.
std::u16string FormatFolderId(const std::u16string& idText);

// The id text without its leading zeros, its first run of zeros replaced by "-" ("1-23"); names a
// mailbox's folder table after "FOLDERS-".
std::u16string FormatFolderIdShort(const std::u16string& idText);
