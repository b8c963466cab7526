/*
 * Reads a database header for a diagnostic tool, printing a one-line refusal on standard error
 * when it fails, and names a work folder for this process under the private temporary folder.
 */
#include "tools/support/tool_setup.h"

#include <unistd.h>

#include <cstdio>

#include "platform/temp_folders.h"

bool ReadToolDatabaseHeader(const std::string& tool, const std::string& path,
                            const std::string& refusal, EseDatabaseInfo* info) {
    // A header that reads but reports a page size of 0 is refused the same way as a file that
    // cannot be read.
    if (GetDatabaseFileInfo(path, *info) && info->pageSize != 0) return true;
    std::fprintf(stderr, "%s: %s: %s\n", tool.c_str(), path.c_str(), refusal.c_str());
    return false;
}

std::string ToolWorkFolder(const std::string& tool) {
    const std::string temp = GetPrivateTempFolder();
    // The process id keeps two runs of one tool apart: tool "dump" with process id 4321 gives the
    // temporary folder followed directly by "dump-4321/".
    return temp.empty() ? std::string() : temp + tool + "-" + std::to_string(::getpid()) + "/";
}
