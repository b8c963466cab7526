// The esewalk tool: its outputs and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "platform/temp_folders.h"
#include "tests/ese/test_database.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
};

ToolRun Esewalk(const std::string& arguments) {
    const std::string command =
        std::string(VANTOR_BINARY_DIR) + "/tools/esewalk/esewalk " + arguments + " 2>/dev/null";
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

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

TEST(Esewalk, CountsOneLinePerCatalogTable) {
    VANTOR_TEST_DATA_OR_SKIP(basic, "ese/dissect-basic.edb");
    VANTOR_TEST_DATA_OR_SKIP(ntds, "ese/museum-ntds-temp.edb");
    const ToolRun run = Esewalk("--counts " + Quoted(basic));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "MSysObjects\t87\nMSysObjectsShadow\t87\nMSysObjids\t7\nMSysLocales\t7\n"
              "basic\t2\n");
    const ToolRun none = Esewalk("--counts " + Quoted(ntds));
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
}

TEST(Esewalk, SummaryAndRows) {
    VANTOR_TEST_DATA_OR_SKIP(qmgr, "ese/goese-qmgr.db");
    VANTOR_TEST_DATA_OR_SKIP(text, "ese/dissect-text.edb");
    const ToolRun summary = Esewalk(Quoted(qmgr));
    EXPECT_EQ(summary.status, 0);
    EXPECT_NE(summary.out.find("page size: 16384"), std::string::npos);
    EXPECT_NE(summary.out.find("revision: 0x12c"), std::string::npos);
    EXPECT_NE(summary.out.find("  Jobs\t1\n"), std::string::npos);
    EXPECT_NE(summary.out.find("time:"), std::string::npos);

    const ToolRun rows = Esewalk("--rows text " + Quoted(text));
    EXPECT_EQ(rows.status, 0);
    EXPECT_NE(rows.out.find("  ASCII: Simple ASCII text\n"), std::string::npos);
    EXPECT_NE(rows.out.find("  Id: 01 00 00 00\n"), std::string::npos);
}

TEST(Esewalk, ExitCodes) {
    VANTOR_TEST_DATA_OR_SKIP(basicFile, "ese/dissect-basic.edb");
    VANTOR_TEST_DATA_OR_SKIP(readme, "ese/README.md");
    const std::string basic = Quoted(basicFile);
    const std::pair<std::string, int> cases[] = {
        {"", 2},
        {"--counts", 2},
        {"--bogus " + basic, 2},
        {"--rows basic", 2},
        {"/nonexistent/file.edb", 2},
        {Quoted(readme), 2},
        {"--rows NoSuchTable " + basic, 2},
        {basic, 0},
    };
    for (const auto& [arguments, status] : cases)
        EXPECT_EQ(Esewalk(arguments).status, status) << arguments;

    // A damaged file: it still runs and prints what it could read.
    std::ifstream in(basicFile, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t i = 2 * 4096; i < image.size(); i += 97)
        image[i] = static_cast<char>(image[i] ^ 0x5A);
    const std::string path = GetPrivateTempFolder() + "esewalk-damaged.edb";
    std::ofstream(path, std::ios::binary) << image;
    EXPECT_EQ(Esewalk("--counts " + Quoted(path)).status, 0);
    std::remove(path.c_str());
}

}  // namespace
