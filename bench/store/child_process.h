// Runs a program as a child process and reports its wall time, exit status and peak resident
// memory (getrusage of the child, in KiB).
#pragma once

#include <string>
#include <vector>

namespace storebench {

struct ChildResult {
    int exitCode = -1;  // -1: did not exit normally
    double seconds = 0;
    long peakKiB = 0;
    std::string output;  // its standard output, when captured
};

// `quiet`: the child's standard output and error go to /dev/null (else output is captured).
ChildResult RunChild(const std::vector<std::string>& argv, bool quiet);

// The value of "name=" in a line of `output` ("" when missing).
std::string OutputValue(const std::string& output, const std::string& name);

}  // namespace storebench
