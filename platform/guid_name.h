// Fresh GUID names for temporary files.
#pragma once

#include <string>

// A new random (version 4) GUID in registry form: 38 characters, braces, hyphens and upper-case
// hexadecimal digits, e.g. "{0F8FAD5B-D9CB-469F-A165-70867728950E}".
std::string MakeGuidName();
