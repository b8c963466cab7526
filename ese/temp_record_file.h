// Empty temporary record files kept by every reader while it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ese/page_decoder.h"

class CTempRecordFile {
  public:
    CTempRecordFile(uint16_t recordSize, const std::string& name);
    CTempRecordFile(const CTempRecordFile&) = delete;
    CTempRecordFile& operator=(const CTempRecordFile&) = delete;
    virtual ~CTempRecordFile();

  private:
    std::string path_;
    uint16_t recordSize_;
    int fd_ = -1;
};

class CEdbPageScanner {
  public:
    CEdbPageScanner();
    CEdbPageScanner(const CEdbPageScanner&) = delete;
    CEdbPageScanner& operator=(const CEdbPageScanner&) = delete;
    virtual ~CEdbPageScanner();

  private:
    CEsePageDecoder decoder_;
    std::vector<std::unique_ptr<CTempRecordFile>> files_;
};
