// Hand-built pages and page files for unit cases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ese/page_decoder.h"
#include "tests/support/bytes.h"

void PutU16(Bytes& bytes, size_t at, uint16_t v);
void PutU32(Bytes& bytes, size_t at, uint32_t v);
void AppendU16(Bytes& bytes, uint16_t v);
void AppendU32(Bytes& bytes, uint32_t v);
Bytes BigEndian32(uint32_t v);

class PageBuilder {
  public:
    PageBuilder(uint32_t pageSize, uint32_t flags, uint32_t objid = 7);

    // Appends a node with its tag; the flags go where the page size puts them.
    void AddNode(const Bytes& data, uint8_t nodeFlags = 0);
    // Writes a raw tag entry (no data) as slot `index` and sets the tag count.
    void SetRawTag(size_t index, uint16_t w0, uint16_t w1);
    void SetTagCount(uint16_t count) { PutU16(page, 34, count); }
    void SetNext(uint32_t next) { PutU32(page, 20, next); }

    uint32_t pageSize;
    uint32_t headerSize;
    Bytes page;

  private:
    uint32_t nextFree_ = 0;  // from the end of the header
    uint16_t tags_ = 0;
};

// Branch node data: [prefix length][key length][key][child], compressed when a prefix is given.
Bytes BranchNode(const Bytes& key, uint32_t child);
// Leaf node data of the uncompressed layout: key length, key, record.
Bytes LeafNode(const Bytes& key, const Bytes& record);

// A file of pages: logical page N at (N + 1) * page size; a decoder reading it.
class PageFile {
  public:
    explicit PageFile(uint32_t pageSize, int32_t revision = 0x14);
    ~PageFile();
    void Put(uint32_t pageNumber, const PageBuilder& page);
    // Writes the file and points the decoder at it.
    CEsePageDecoder& Open();

    CEsePageDecoder decoder;
    std::string path;

  private:
    uint32_t pageSize_;
    std::vector<std::pair<uint32_t, Bytes>> pages_;
    CRawFile file_;
};
