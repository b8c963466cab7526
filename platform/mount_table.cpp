/*
 * Finds the device numbers of kernel pseudo file systems in the text of a mountinfo table. Each
 * line is split into space-separated fields, and the type is taken from the field after the "-"
 * separator. When that type is in the fixed list, the "major:minor" third field is turned into a
 * dev_t. PseudoFileSystemDevices only reads the process's own table into a string and hands it
 * over.
 */
#include "platform/mount_table.h"

#include <sys/sysmacros.h>

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::array<std::string_view, 21> kPseudoTypes{
    "autofs", "binfmt_misc", "bpf",        "cgroup",     "cgroup2",   "configfs", "debugfs",
    "devpts", "devtmpfs",    "efivarfs",   "fusectl",    "hugetlbfs", "mqueue",   "nsfs",
    "proc",   "pstore",      "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",    "tracefs",
};

// Runs of spaces yield no empty fields; a line without spaces is one field, and an empty line
// yields none.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

bool ParseNumber(std::string_view text, unsigned* value) {
    // Only a whole-text match counts, so empty text, a sign, trailing characters or a value beyond
    // unsigned all fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool IsPseudoFileSystemType(std::string_view type) {
    for (std::string_view pseudo : kPseudoTypes)
        if (type == pseudo) return true;
    return false;
}

std::set<dev_t> PseudoDevicesInMountInfo(std::string_view mountInfo) {
    std::set<dev_t> devices;
    size_t at = 0;
    while (at < mountInfo.size()) {
        const size_t end = std::min(mountInfo.find('\n', at), mountInfo.size());
        const std::vector<std::string_view> fields = Fields(mountInfo.substr(at, end - at));
        at = end + 1;
        // The type follows the "-" that ends the optional fields, which start at the seventh.
        size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") ++separator;
        // Lines shorter than seven fields, or with nothing after the "-", are skipped.
        if (separator + 1 >= fields.size()) continue;
        const std::string_view device = fields[2];
        const size_t colon = device.find(':');
        unsigned major = 0;
        unsigned minor = 0;
        if (colon == std::string_view::npos || !ParseNumber(device.substr(0, colon), &major) ||
            !ParseNumber(device.substr(colon + 1), &minor))
            continue;
        if (IsPseudoFileSystemType(fields[separator + 1])) devices.insert(makedev(major, minor));
    }
    return devices;
}

std::set<dev_t> PseudoFileSystemDevices() {
    std::ifstream in("/proc/self/mountinfo");
    if (!in) return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return PseudoDevicesInMountInfo(text);
}
