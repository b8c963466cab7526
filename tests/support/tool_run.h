// Runs one of the project's command-line tools in a shell and collects what it prints.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct ToolRun {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string out;
};

// The tool `name` of tools/<name>/ in the build, with `arguments` as shell text; stderr is
// collected after stdout when `withErrors`, else dropped.
inline ToolRun RunTool(const std::string& name, const std::string& arguments,
                       bool withErrors = false) {
    const std::string command = std::string(VANTOR_BINARY_DIR) + "/tools/" + name + "/" + name +
                                " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A shell word for a path.
inline std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}
