#include "ese/btree_walk.h"

#include "ese/key_values.h"

CBTreeWalk::CBTreeWalk(CEsePageDecoder& decoder)
    : decoder_(decoder), page_(decoder.TakePageBuffer()) {}

CBTreeWalk::~CBTreeWalk() {
    decoder_.ReturnPageBuffer(std::move(page_));
}

namespace {

// A long-value tree holds a value's root node (key: the id alone) just before its first chunk
// (key: the id and offset 0), and both map to the same 64-bit key, the id in the high half. The
// engine separates the two with a key that goes on past the id (the id and a zero byte): such a
// separator sorts above the root, so it is placed one above the id's key, and a search for the
// root, which is the only search made in these trees, keeps to the child that holds it.
int64_t AboveTheRootWhenLonger(int64_t separator, uint32_t keyLength, uint32_t idLength) {
    if (keyLength > idLength && (static_cast<uint64_t>(separator) & 0xFFFF'FFFFULL) == 0)
        return separator + 1;
    return separator;
}

}  // namespace

int64_t CBTreeWalk::SeparatorOf(PageKind kind, size_t entry, CTableDef* table) const {
    const uint8_t* page = page_.get();
    const uint8_t* suffix = page + branch_.suffixOffsets[entry];
    const uint32_t suffixLength = branch_.suffixLengths[entry];
    const uint32_t prefixLength = branch_.prefixLengths[entry];
    const uint8_t* prefix = page + branch_.prefixOffset;
    if (kind == kPageLongValueRoot)
        return AboveTheRootWhenLonger(KeySuffixToInt64(suffix, suffixLength), suffixLength, 4);

    if (table == nullptr) {
        // A long-value tree with 64-bit ids (top bit of the key set): its keys are mapped onto
        // the 64-bit key space of 32-bit ids, the id's low half high and the chunk offset low.
        uint8_t key[12] = {};
        const uint32_t keyLength = AssembleNodeKey(prefix, branch_.prefixLength, prefixLength,
                                                   suffix, suffixLength, key, sizeof key);
        if (keyLength > 0 && (key[0] & 0x80) != 0) {
            const uint64_t lid = ReadBigEndian(key, 8) & kLongValueId64Mask;
            const uint64_t offset = ReadBigEndian(key + 8, 4);
            return AboveTheRootWhenLonger(
                static_cast<int64_t>(((lid & 0xFFFF'FFFFULL) << 32) | offset), keyLength, 8);
        }
    }
    if (kind == kPageRoot) return SeparatorKeyToInt64(suffix, suffixLength);
    const int64_t separator =
        AssembleSeparatorKey64(prefix, branch_.prefixLength, suffix, suffixLength, prefixLength);
    // Below a long-value tree's root page, a key of a 32-bit id.
    if (table == nullptr) return AboveTheRootWhenLonger(separator, prefixLength + suffixLength, 4);
    return separator;
}

bool CBTreeWalk::BelongsToTree(const uint8_t* page, CTableDef* table, bool root) {
    const uint32_t objid = ReadU32(page + kObjidOffset);
    if (root) {
        treeObjid_ = objid;
        return table == nullptr || table->objid == 0 || table->objid == objid;
    }
    return objid == treeObjid_;
}

void CBTreeWalk::EnterPage(int64_t page, CTableDef* table, int64_t searchKey,
                           const std::string& outputPath, void* extra, bool root) {
    if (cancelCheck != nullptr && cancelCheck(cancelContext)) return;
    uint8_t* buffer = page_.get();
    if (!decoder_.ReadPage(page, buffer) || !BelongsToTree(buffer, table, root)) {
        decoder_.PassOverDamaged(DamageKind::kPage);
        return;
    }
    const PageKind kind = GetPageKind(ReadU32(buffer + kPageFlagsOffset));
    // The long-value reader reads its pages' tags itself.
    if (kind != kPageLongValueLeaf) {
        tags_.Clear();
        decoder_.ParsePageTags(buffer, tags_);
    }

    switch (kind) {
        case kPageLongValueLeaf:
            if (longValueStream != nullptr) {
                decoder_.ReadLongValueToStream(page, longValueStream, searchKey, longValueMost,
                                               longValueDeclared);
            } else {
                decoder_.ReadLongValueToFile(page, outputPath, searchKey);
            }
            return;
        case kPageDataLeaf:
            if (searchKey == 0) {
                decoder_.ScanLeafPage(buffer, tags_, table, 0, extra, folderFilter);
            } else if (table != nullptr) {
                decoder_.ScanLeafPage(buffer, tags_, table, searchKey, extra, 0);
            }
            return;
        case kPageRoot:
        case kPageOther:
        case kPageLongValueRoot:
            break;
    }

    decoder_.ReadBranchEntries(buffer, tags_, branch_);
    if (branch_.Count() == 0) return;
    if (depth_ >= kMaxTreeDepth) {
        decoder_.PassOverDamaged(DamageKind::kPage);  // its children are not entered
        return;
    }
    if (frames_.size() <= depth_) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.children.assign(branch_.children.begin(), branch_.children.end());
    frame.separators.clear();
    if (searchKey != 0)
        for (size_t i = 0; i < branch_.Count(); ++i)
            frame.separators.push_back(SeparatorOf(kind, i, table));
    frame.next = 0;
    frame.position = 100;
    frame.root = kind == kPageRoot;
}

void CBTreeWalk::Walk(int64_t page, VisitedPages& visited, CTableDef* table, int64_t searchKey,
                      const std::string& outputPath, void* extra) {
    const size_t base = depth_;
    const CTableDef* previousTrust = table ? decoder_.TrustLayout(table) : nullptr;
    EnterPage(page, table, searchKey, outputPath, extra, depth_ == base);
    while (depth_ > base) {
        Frame& frame = frames_[depth_ - 1];
        const size_t count = frame.children.size();
        if (frame.next >= count) {
            --depth_;
            continue;
        }
        const size_t i = frame.next++;
        if (frame.root && progressBar != nullptr)
            progressBar->SetPosition(frame.position / static_cast<int>(count));
        frame.position += 100;
        if (searchKey != 0) {
            // The child holds the keys below its separator.
            if (searchKey >= frame.separators[i] && i + 1 < count) continue;
            frame.next = count;  // stop after this child
        }
        const uint32_t child = frame.children[i];
        if (!visited.insert(child).second) {
            decoder_.PassOverDamaged(DamageKind::kPage);  // a child of two branches, or a loop
            continue;
        }
        EnterPage(child, table, searchKey, outputPath, extra, false);
    }
    if (table != nullptr) decoder_.TrustLayout(previousTrust);
}
