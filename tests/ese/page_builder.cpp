/*
 * Builds database pages in memory and writes them into a file that a page decoder reads, for unit
 * tests. Little-endian helpers fill fields. PageBuilder puts node data right after a 40- or
 * 80-byte header and writes one 4-byte tag per node backward from the page end, keeping the tag
 * count at byte 34 in step. PageFile keeps copies of built pages by number, and Open writes them
 * so logical page N lands at byte (N + 1) × page size, then points its decoder at that file. Pages
 * must be Put before Open.
 */
#include "tests/ese/page_builder.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "platform/temp_folders.h"

// Writes over existing bytes with operator[], so the vector must already hold at + 2 bytes;
// nothing grows it.
void PutU16(Bytes& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(Bytes& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void AppendU16(Bytes& bytes, uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void AppendU32(Bytes& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Most significant byte first, unlike the other helpers: 0x01020304 gives 01 02 03 04.
Bytes BigEndian32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// Pages up to 8192 bytes get a 40-byte header and larger ones an 80-byte header. The page starts
// all zero, so the tag count and next page read as 0 until set.
PageBuilder::PageBuilder(uint32_t size, uint32_t flags, uint32_t objid)
    : pageSize(size), headerSize(size <= 8192 ? 40 : 80), page(size, 0) {
    PutU32(page, 24, objid);
    PutU32(page, 36, flags);
}

void PageBuilder::AddNode(const Bytes& data, uint8_t nodeFlags) {
    const uint32_t offset = nextFree_;
    for (size_t i = 0; i < data.size(); ++i) page[headerSize + offset + i] = data[i];
    uint16_t w1 = static_cast<uint16_t>(offset);
    if (pageSize <= 8192) {
        // Small pages keep node flags in the top three bits of the offset word, leaving 13 bits
        // for the offset: flags 5 at offset 0x10 give 0xA010.
        w1 |= static_cast<uint16_t>(nodeFlags << 13);
    } else if (data.size() >= 2) {
        // Large pages carry the flags in the high bits of the node's first 16-bit word instead, so
        // a node shorter than 2 bytes gets no flags. Only the page copy changes, not the caller's
        // data.
        page[headerSize + offset + 1] |= static_cast<uint8_t>(nodeFlags << 5);
    }
    SetRawTag(tags_, static_cast<uint16_t>(data.size()), w1);
    nextFree_ += static_cast<uint32_t>(data.size());
}

void PageBuilder::SetRawTag(size_t index, uint16_t w0, uint16_t w1) {
    // Slots count back from the page end: on a 4096-byte page, slot 0 is at 4092 and slot 1 at
    // 4088.
    const size_t at = pageSize - 4 * (index + 1);
    PutU16(page, at, w0);
    PutU16(page, at + 2, w1);
    // The count only grows, so rewriting a lower slot keeps it, and AddNode always appends after
    // the highest slot written.
    if (index + 1 > tags_) tags_ = static_cast<uint16_t>(index + 1);
    // Each call rewrites byte 34, so a SetTagCount value must be set after the last SetRawTag to
    // survive.
    SetTagCount(tags_);
}

Bytes BranchNode(const Bytes& key, uint32_t child) {
    Bytes node;
    AppendU16(node, static_cast<uint16_t>(key.size()));
    node.insert(node.end(), key.begin(), key.end());
    AppendU32(node, child);
    return node;
}

Bytes LeafNode(const Bytes& key, const Bytes& record) {
    Bytes node;
    AppendU16(node, static_cast<uint16_t>(key.size()));
    node.insert(node.end(), key.begin(), key.end());
    node.insert(node.end(), record.begin(), record.end());
    return node;
}

namespace {
// Each PageFile takes two numbers, one for the file and one for the work folder, so names never
// repeat within one process; the process id separates processes.
std::atomic<int> fileSerial{0};
}

PageFile::PageFile(uint32_t pageSize, int32_t revision) : pageSize_(pageSize) {
    path = GetPrivateTempFolder() + "pagefile-" + std::to_string(::getpid()) + "-" +
           std::to_string(fileSerial++) + ".edb";
    decoder.pageSize = pageSize;
    decoder.formatRevision = revision;
    decoder.workFolder = GetPrivateTempFolder() + "pagefile-work-" + std::to_string(::getpid()) +
                         "-" + std::to_string(fileSerial++) + "/";
}

PageFile::~PageFile() {
    file_.Close();
    std::remove(path.c_str());
}

void PageFile::Put(uint32_t pageNumber, const PageBuilder& page) {
    // Copies the bytes as they are now; later changes to the builder are not seen. A repeated page
    // number is written again in Open, and the later copy wins.
    pages_.emplace_back(pageNumber, page.page);
}

CEsePageDecoder& PageFile::Open() {
    uint32_t last = 0;
    for (const auto& [number, bytes] : pages_) last = std::max(last, number);
    // One leading page plus pages 0 through last: pages 0 and 5 at 4096 bytes give 7 × 4096 =
    // 28672 bytes, with unput pages left zero.
    Bytes image(static_cast<size_t>(last + 2) * pageSize_, 0);
    for (const auto& [number, bytes] : pages_)
        std::copy(bytes.begin(), bytes.end(), image.begin() + (number + 1) * pageSize_);
    {
        // The inner scope closes the stream, flushing the image before file_ opens the same path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }
    file_.Open(path, false);
    decoder.databaseFile = &file_;
    decoder.fileSize = static_cast<int64_t>(image.size());
    // A reference to the member decoder, usable only while this PageFile lives.
    return decoder;
}
