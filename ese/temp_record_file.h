// Empty temporary record files kept by every reader while it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One record file: "<name>.htw" in the private temporary folder, created new and empty (an
// existing entry of that name is unlinked first, never opened) when the object is made and
// deleted by name when it is destroyed.
// Nothing is ever written to it or read from it. A file that cannot be created leaves the object
// without an open file; its deletion is still attempted at destruction and a failure is ignored.
class CTempRecordFile {
  public:
    CTempRecordFile(uint16_t recordSize, const std::string& name);
    CTempRecordFile(const CTempRecordFile&) = delete;
    CTempRecordFile& operator=(const CTempRecordFile&) = delete;
    ~CTempRecordFile();

    const std::string& Name() const { return name_; }
    bool IsOpen() const { return fd_ >= 0; }

  private:
    std::string name_;
    std::string path_;  // empty when no private temporary folder could be had
    int fd_ = -1;
};

// The record files of a reader, by name and record size in bytes, in the order it makes them.
const std::vector<std::pair<const char*, uint16_t>>& ReaderRecordFileSpecs();

// The record files of the page scanner, in the order it makes them.
const std::vector<std::pair<const char*, uint16_t>>& ScannerRecordFileSpecs();

// The page scanner embedded in a reader: it owns four record files. Its destruction deletes them
// and then creates and removes the default work folder "tempjj32125/" of the private temporary
// folder, with everything inside it.
class CEdbPageScanner {
  public:
    CEdbPageScanner();
    CEdbPageScanner(const CEdbPageScanner&) = delete;
    CEdbPageScanner& operator=(const CEdbPageScanner&) = delete;
    ~CEdbPageScanner();

  private:
    std::vector<std::unique_ptr<CTempRecordFile>> files_;
};
