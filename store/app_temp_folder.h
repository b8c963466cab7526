// The program's own folder for temporary files (attachment lists and the like).
#pragma once

#include <string>

// The per-user application data folder's "Temp/" folder, created with every missing level; the
// path ends with '/' (empty when no home folder is known).
std::string GetAppTempFolder();
