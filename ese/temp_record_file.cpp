#include "ese/temp_record_file.h"

#include <unistd.h>

#include "ese/page_decoder.h"
#include "platform/disk_folders.h"
#include "platform/temp_folders.h"

CTempRecordFile::CTempRecordFile(uint16_t /*recordSize*/, const std::string& name) : name_(name) {
    // Records are never written, so neither their size nor a write buffer is kept.
    const std::string folder = GetPrivateTempFolder();
    if (folder.empty()) return;  // no safe folder: the object stays without a file
    path_ = folder + name_ + ".htw";
    fd_ = CreateFreshFile(path_);
}

CTempRecordFile::~CTempRecordFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) RemoveFile(path_);
}

const std::vector<std::pair<const char*, uint16_t>>& ReaderRecordFileSpecs() {
    static const std::vector<std::pair<const char*, uint16_t>> files = {
        {"MSG_PG_NO", 4},     {"MSG_MSG_ID", 8},     {"1_23_PG_NO", 4},    {"1_23_MSG_ID", 8},
        {"1_A_PG_NO", 4},     {"1_A_MSG_ID", 8},     {"1_24_PG_NO", 4},    {"1_24_MSG_ID", 8},
        {"1_25_PG_NO", 4},    {"1_25_MSG_ID", 8},    {"1_26_PG_NO", 4},    {"1_26_MSG_ID", 8},
        {"1_23_LV_PG_NO", 4}, {"1_23_LV_MSG_ID", 4}, {"1_A_LV_PG_NO", 4},  {"1_A_LV_MSG_ID", 4},
        {"1_24_LV_PG_NO", 4}, {"1_24_LV_MSG_ID", 4}, {"1_25_LV_PG_NO", 4}, {"1_25_LV_MSG_ID", 4},
        {"1_26_LV_PG_NO", 4}, {"1_26_LV_MSG_ID", 4}, {"MSG_LV_PG_NO", 4},  {"MSG_LV_MSG_ID", 4},
    };
    return files;
}

const std::vector<std::pair<const char*, uint16_t>>& ScannerRecordFileSpecs() {
    static const std::vector<std::pair<const char*, uint16_t>> files = {
        {"OFF_PAGE", 8},
        {"FDP", 4},
        {"OFF_PAGE_LONG", 8},
        {"FDP_LONG", 4},
    };
    return files;
}

CEdbPageScanner::CEdbPageScanner() {
    for (const auto& [name, recordSize] : ScannerRecordFileSpecs()) {
        files_.push_back(std::make_unique<CTempRecordFile>(recordSize, name));
    }
}

CEdbPageScanner::~CEdbPageScanner() {
    for (auto& file : files_) file.reset();  // in the order they were made
    // The scanner's page decoder has no work folder of its own, so it uses the default one, which
    // is made and then removed with whatever it holds.
    const std::string folder = GetPrivateTempFolder();
    if (folder.empty()) return;
    const std::string workFolder = folder + kDefaultWorkFolderName;
    CreateFolderLevels(workFolder);
    DeleteFolderTree(workFolder);
}
