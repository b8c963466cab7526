// Running the independent reader (esedbinfo, esedbexport) and other tools from a test.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <string>

namespace esewriter {

// A path quoted for the shell (the test's own temporary paths hold no quote).
inline std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

inline bool HaveTool(const char* name) {
    const std::string cmd = std::string("command -v ") + name + " > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The standard output of a command.
inline std::string RunCapture(const std::string& cmd) {
    std::string out;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// The exit status of a command whose output is discarded; -1 when it did not exit normally.
inline int RunQuiet(const std::string& cmd) {
    const int status = std::system((cmd + " > /dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace esewriter
