// Peak and current resident memory of this process, and the peak of its child processes that
// are still running (the web engine's renderer), from /proc.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

// A "VmHWM" or "VmRSS" line of /proc/<pid>/status, in KiB; 0 when absent.
inline long StatusKib(const std::string& pid, const char* field) {
    std::ifstream in("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
    return 0;
}

// Resets the peak resident memory of this process to its current size.
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The sum of the peaks of the running descendants of this process (the web engine's zygote and
// renderers), in KiB.
inline long ChildrenPeakKib() {
    std::map<int, int> parents;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return 0;
    while (dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        char state = 0;
        int parent = 0;
        if (close != std::string::npos &&
            std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            parents[std::atoi(entry->d_name)] = parent;
    }
    ::closedir(proc);
    long total = 0;
    const int self = ::getpid();
    for (const auto& [pid, parent] : parents) {
        int ancestor = parent;
        for (int depth = 0; depth < 16 && ancestor > 1 && ancestor != self; ++depth) {
            const auto up = parents.find(ancestor);
            ancestor = up == parents.end() ? 0 : up->second;
        }
        if (ancestor == self) total += StatusKib(std::to_string(pid), "VmHWM:");
    }
    return total;
}

// Writes `bytes` bytes of varied content (not compressible to nothing) to a new file.
inline bool WriteLargeFile(const std::string& path, long long bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::string chunk(1 << 20, '\0');
    unsigned state = 12345;
    for (char& c : chunk) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    for (long long done = 0; done < bytes; done += static_cast<long long>(chunk.size()))
        std::fwrite(chunk.data(), 1,
                    static_cast<size_t>(
                        std::min<long long>(static_cast<long long>(chunk.size()), bytes - done)),
                    out);
    return std::fclose(out) == 0;
}
