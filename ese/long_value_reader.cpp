// Long values: the chunks of one long value collected from the leaf pages of a long-value tree.
//
// A long-value node's key is the long-value id (4 bytes, or 8 bytes with the top bit set for
// 64-bit ids) followed, for a chunk, by the chunk's byte offset (4 bytes); all big-endian. The
// node whose key is the id alone is the long value's root: it holds the value's size, not its
// bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "ese/column_compression.h"
#include "ese/key_values.h"
#include "ese/page_decoder.h"
#include "platform/disk_folders.h"

namespace {

// The uncompressed size of a full chunk for a page size.
uint32_t ChunkSizeForPage(int64_t pageSize) {
    switch (pageSize) {
        case 16384:
            return 4050;
        case 32768:
            return 8150;
        default:
            return pageSize > 82 ? static_cast<uint32_t>(pageSize - 82) : 0;
    }
}

// The most a long value may give: the size its root declares, and never more than the largest
// long value there is (a damaged chain would otherwise run on) nor than the caller asked for.
int64_t LongValueBound(const LongValueChain& chain) {
    const int64_t most = std::min(chain.most, kLongValueMost);
    return chain.totalSize >= 0 ? std::min(chain.totalSize, most) : most;
}

// Appends a chunk's bytes, up to the bound.
void WriteChunk(const uint8_t* data, size_t length, std::FILE* out, LongValueChain& chain) {
    const int64_t room = LongValueBound(chain) - chain.written;
    if (room <= 0) return;
    const size_t count = static_cast<size_t>(std::min<int64_t>(room, static_cast<int64_t>(length)));
    chain.written += static_cast<int64_t>(std::fwrite(data, 1, count, out));
}

}  // namespace

void CEsePageDecoder::ReadLongValueNodes(const uint8_t* page, const PageTagLists& tags,
                                         std::vector<LongValueNode>& nodes, uint32_t& prefixOffset,
                                         uint16_t& prefixLength) {
    nodes.clear();
    prefixOffset = 0;
    prefixLength = 0;
    if (tags.Count() == 0) return;
    const uint32_t header = static_cast<uint32_t>(HeaderSize());
    const uint32_t size = static_cast<uint32_t>(pageSize);
    prefixOffset = header + tags.offsets[0];
    prefixLength = tags.sizes[0];
    for (size_t i = 1; i < tags.Count(); ++i) {
        if (tags.flags[i] & kNodeFlagDeleted) continue;
        const uint32_t nodeStart = header + tags.offsets[i];
        const uint32_t nodeSize = tags.sizes[i];
        const bool compressed = (tags.flags[i] & ~kNodeFlagVersion) != 0;
        // The prefix length (compressed keys only) and the key length come before the key.
        const uint32_t keyStart = compressed ? 4 : 2;
        if (nodeStart > size || nodeSize > size - nodeStart || keyStart > nodeSize) {
            PassOverDamaged(DamageKind::kRecord);
            continue;
        }
        const uint16_t nodePrefixLength =
            compressed ? (ReadU16(page + nodeStart) & kNodeKeyLengthMask) : 0;
        const uint32_t keyLength = ReadU16(page + nodeStart + keyStart - 2) & kNodeKeyLengthMask;
        // The key and at least one data byte.
        if (keyLength >= nodeSize - keyStart) {
            PassOverDamaged(DamageKind::kRecord);
            continue;
        }
        LongValueNode node;
        node.prefixLength = nodePrefixLength;
        node.suffixOffset = nodeStart + keyStart;
        node.suffixLength = static_cast<uint16_t>(keyLength);
        node.dataOffset = nodeStart + keyStart + keyLength;
        node.dataLength = nodeSize - keyStart - keyLength;
        nodes.push_back(node);
    }
}

bool CEsePageDecoder::ReadLongValuePage(int64_t page, std::FILE* out, int64_t searchKey,
                                        LongValueChain& chain, uint32_t& nextPage) {
    if (!lvPage_) lvPage_ = std::make_unique<uint8_t[]>(kLargestPageSize);
    uint8_t* buffer = lvPage_.get();
    if (!ReadPage(page, buffer)) return false;
    const uint32_t objid = ReadU32(buffer + kObjidOffset);
    if (chain.treeObjid < 0) chain.treeObjid = objid;
    if (objid != chain.treeObjid) return false;  // a page of another tree ends the chain
    lvTags_.Clear();
    ParsePageTags(buffer, lvTags_);
    uint32_t prefixOffset = 0;
    uint16_t prefixLength = 0;
    ReadLongValueNodes(buffer, lvTags_, lvNodes_, prefixOffset, prefixLength);

    const uint32_t wanted = GetHighPart(searchKey);
    const uint32_t chunkSize = ChunkSizeForPage(pageSize);
    bool matched = false;
    for (const LongValueNode& node : lvNodes_) {
        uint8_t key[16];
        const uint32_t keyLength =
            AssembleNodeKey(buffer + prefixOffset, prefixLength, node.prefixLength,
                            buffer + node.suffixOffset, node.suffixLength, key, sizeof key);

        bool belongs;
        bool isRoot;
        uint32_t chunkOffset = 0;
        if (key[0] & 0x80) {
            // 64-bit long-value id.
            const uint64_t lid = ReadBigEndian(key, 8) & kLongValueId64Mask;
            belongs = lid == wanted;
            isRoot = keyLength <= 8;
            chunkOffset = static_cast<uint32_t>(ReadBigEndian(key + 8, 4));
        } else {
            belongs = static_cast<uint32_t>(ReadBigEndian(key, 4)) == wanted;
            if (keyLength == 4) {
                isRoot = true;
            } else if (keyLength == 8) {
                isRoot = false;
            } else {
                isRoot = node.dataLength == 8;
            }
            chunkOffset = static_cast<uint32_t>(ReadBigEndian(key + 4, 4));
        }
        if (!belongs) continue;
        matched = true;
        const uint8_t* data = buffer + node.dataOffset;
        if (isRoot) {
            if (node.dataLength >= 8) chain.totalSize = ReadU32(data + 4);
            continue;
        }
        if (HasNewerLayout(formatRevision)) {
            uint32_t expected = chunkSize;
            if (chain.totalSize >= 0 && chunkOffset < chain.totalSize)
                expected = std::min<uint32_t>(expected,
                                              static_cast<uint32_t>(chain.totalSize - chunkOffset));
            scratch_.clear();
            bool damaged = false;
            const bool compressed = DecompressLongValueChunk(data, node.dataLength, expected,
                                                             formatRevision, scratch_, &damaged);
            if (damaged) PassOverDamaged(DamageKind::kValue);
            if (compressed) {
                if (!scratch_.empty()) WriteChunk(scratch_.data(), scratch_.size(), out, chain);
                continue;
            }
        }
        WriteChunk(data, node.dataLength, out, chain);
    }
    chain.pages.insert(static_cast<uint32_t>(page));
    nextPage = ReadU32(buffer + kNextPageOffset);
    if (!matched) {
        // A search for a value's root stops on the page left of the separator that goes on past
        // the id: that page ends with the root, or, when the tree holds no root there, has no
        // node of the value at all and the value starts on the next page.
        return chain.pages.size() == 1 && nextPage != 0 && chain.pages.count(nextPage) == 0;
    }
    if (chain.written >= LongValueBound(chain)) return false;
    return chain.pages.count(nextPage) == 0;
}

bool CEsePageDecoder::ReadLongValueToFile(int64_t firstPage, const std::string& path,
                                          int64_t searchKey) {
    const int fd = CreateFreshFile(path);
    std::FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "w+b");
    if (out == nullptr) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    ReadLongValueToStream(firstPage, out, searchKey, kLongValueMost);
    const long length = std::ftell(out);
    std::fclose(out);
    if (length <= 0) RemoveFile(path);
    return true;
}

void CEsePageDecoder::ReadLongValueToStream(int64_t firstPage, std::FILE* out, int64_t searchKey,
                                            int64_t most, int64_t* declaredSize) {
    if (out == nullptr) return;
    LongValueChain chain;
    chain.most = std::max<int64_t>(most, 0);
    uint32_t next = 0;
    int64_t page = firstPage;
    while (ReadLongValuePage(page, out, searchKey, chain, next)) page = next;
    if (declaredSize != nullptr) *declaredSize = chain.totalSize;
}
