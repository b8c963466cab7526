/*
 * Starts a program with fork and execv and, unless quiet, tees its standard output through a pipe
 * into the caller's output and a string. It then waits with wait4 for its exit status and the
 * child's resource use.
 */
#include "bench/store/child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace storebench {

ChildResult RunChild(const std::vector<std::string>& argv, bool quiet) {
    ChildResult result;
    int fds[2] = {-1, -1};
    if (!quiet && pipe(fds) != 0) return result;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Flushes stdio first so output still buffered is not written twice by the forked copy.
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        } else {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
        }
        // execv does not search PATH, so argv[0] must be a path; the child exits with 127 if it
        // fails.
        execv(args[0], args.data());
        _exit(127);
    }
    if (!quiet) {
        // Closes the write end here so that read returns 0 once the child closes its output.
        close(fds[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
            std::fwrite(buffer, 1, static_cast<size_t>(n), stdout);
            std::fflush(stdout);
        }
        close(fds[0]);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // ru_maxrss is in KiB on Linux.
    result.peakKiB = usage.ru_maxrss;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string OutputValue(const std::string& output, const std::string& name) {
    const std::string key = name + "=";
    // Accepts a match only at the start or after a space or newline, so a search for seconds does
    // not match inside cpu_seconds=.
    size_t at = output.find(key);
    while (at != std::string::npos && at > 0 && output[at - 1] != ' ' && output[at - 1] != '\n')
        at = output.find(key, at + 1);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    const size_t end = output.find_first_of(" \n", from);
    return output.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace storebench
