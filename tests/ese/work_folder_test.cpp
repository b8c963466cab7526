// The decoder's work folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ese/page_decoder.h"
#include "platform/temp_folders.h"
#include "tools/support/fresh_tmpdir.h"

namespace fs = std::filesystem;

namespace {

// With no folder given, each GetWorkFolder call recreates "tempjj32125/" under the private temp
// folder if it is missing, while workFolder itself stays empty. The decoder's destruction removes
// that folder.
TEST(WorkFolder, DefaultFolderIsMadeOnEveryCallAndRemovedWithTheDecoder) {
    FreshTmpdir tmp;
    const std::string expected = GetPrivateTempFolder() + "tempjj32125/";
    {
        CEsePageDecoder decoder;
        EXPECT_EQ(decoder.GetWorkFolder(), expected);
        EXPECT_TRUE(fs::is_directory(expected));
        fs::remove(expected);
        EXPECT_EQ(decoder.GetWorkFolder(), expected);  // made again
        EXPECT_TRUE(fs::is_directory(expected));
        EXPECT_TRUE(decoder.workFolder.empty());
    }
    EXPECT_FALSE(fs::exists(expected));
    {
        CEsePageDecoder idle;  // never asked: its destruction still makes and removes it
    }
    EXPECT_FALSE(fs::exists(expected));
}

// A given folder is created along with its missing parents. Destruction removes it, with its file
// and subfolder, but leaves the parents "a/b" in place.
TEST(WorkFolder, AGivenFolderIsMadeLevelByLevelAndRemovedWithItsFiles) {
    FreshTmpdir tmp;
    const std::string folder = GetPrivateTempFolder() + "a/b/CommonFunctions/";
    {
        CEsePageDecoder decoder;
        decoder.workFolder = folder;
        EXPECT_EQ(decoder.GetWorkFolder(), folder);
        std::ofstream(folder + "body.txt") << "text";
        fs::create_directories(folder + "sub");
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::is_directory(GetPrivateTempFolder() + "a/b"));
}

}  // namespace
