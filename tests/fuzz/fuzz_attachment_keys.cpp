// Fuzz target for an item's attachment key list and the file names of its attachments: the keys
// are read within the list and bounded in number, and every name written is one component that
// stays in its folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "store/attachment_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A separate copy makes reads past the list visible to the sanitizer.
    const std::vector<uint8_t> list(data, data + size);
    const std::vector<int64_t> keys = ReadAttachmentKeys(list.data(), list.size());
    const size_t expected = std::min(size / kAttachmentKeyEntrySize, kMaxAttachmentKeys);
    if (keys.size() != expected) __builtin_trap();

    // The same bytes as a stored name (UTF-16LE).
    std::u16string stored;
    for (size_t i = 0; i + 1 < size; i += 2)
        stored.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const std::u16string name = AttachmentFileName(stored, u"attachment");
    if (stored.empty() != name.empty()) __builtin_trap();
    for (int n : {1, 2, 1000}) {
        const std::u16string numbered = NumberedFileName(name, n);
        if (name.empty()) continue;
        if (numbered == u"." || numbered == u"..") __builtin_trap();
        if (numbered.find_first_of(u"/\\:") != std::u16string::npos) __builtin_trap();
        for (char16_t c : numbered)
            if (c < 0x20 || c == 0x7F) __builtin_trap();
        if (Utf16ToUtf8(numbered).size() > 255) __builtin_trap();
    }
    return 0;
}
