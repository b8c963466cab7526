/*
 * Builds a fixed, mailbox-like database design of four tables filled with pseudo-random rows and
 * writes it to disk at a requested minimum size. One generator, seeded once per design, is passed
 * to the table builders in a fixed order: Messages, Recipients, Attachments, then Events. Because
 * of that order, the seed and the message count together decide every byte. WriteLargeDatabase
 * first builds a small probe in memory to learn the bytes per message. It then scales the message
 * count with a margin and writes the full design through a temporary file that is renamed into
 * place.
 */
#include "bench/ese_walk/large_database.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/writer/byte_order.h"
#include "tools/writer/ese_database_writer.h"

namespace {

using esewriter::Bytes;
using esewriter::ColumnDesign;
using esewriter::ColumnType;
using esewriter::EseColumnDesign;
using esewriter::EseRow;
using esewriter::EseTableDesign;

// A small deterministic generator, so that every run writes the same file.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint32_t Next() {
        // A 64-bit linear congruential step that wraps modulo 2^64 through unsigned overflow. The
        // shift keeps the high 31 bits, so Next() is always below 2^31.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state_ >> 33);
    }
    // Reduces by modulo, so n must be nonzero and small values lean slightly toward the low end.
    uint32_t Below(uint32_t n) { return Next() % n; }

  private:
    uint64_t state_;
};

const char* const kWords[] = {
    "meeting", "report", "budget",   "project", "review", "schedule", "client", "invoice",
    "update",  "draft",  "contract", "team",    "office", "quarter",  "sales",  "travel",
    "agenda",  "notes",  "follow",   "request", "urgent", "please",   "thanks", "regards",
    "the",     "and",    "for",      "with",    "about",  "next",     "week",   "today"};

// Appends space-separated random words until the text is at least `characters` long, then cuts it
// to exactly that length, so the last word may be clipped. For example, with 10, "team" plus "
// budget" gives 11 characters and becomes "team budge". A length of 0 gives an empty string.
std::string Words(Random& random, size_t characters) {
    std::string text;
    while (text.size() < characters) {
        if (!text.empty()) text += ' ';
        text += kWords[random.Below(std::size(kWords))];
    }
    text.resize(characters);
    return text;
}

Bytes Ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Widens each byte into a little-endian UTF-16 unit with a zero high byte. This is correct here
// because every word and suffix fed in is ASCII.
Bytes Utf16(const std::string& text) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// Each byte is the low 8 bits of one Next() value.
Bytes Noise(Random& random, size_t size) {
    Bytes out(size);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random.Next());
    return out;
}

EseTableDesign Messages(uint32_t count, Random& random) {
    EseTableDesign t;
    t.name = "Messages";
    t.columns = {
        ColumnDesign(1, "MessageId", ColumnType::Long),
        ColumnDesign(2, "MessageSize", ColumnType::Long),
        ColumnDesign(3, "Flags", ColumnType::Short),
        ColumnDesign(4, "Importance", ColumnType::UnsignedByte),
        ColumnDesign(5, "Received", ColumnType::DateTime),
        ColumnDesign(6, "Sent", ColumnType::DateTime),
        ColumnDesign(7, "ChangeNumber", ColumnType::Currency),
        ColumnDesign(8, "FolderId", ColumnType::LongLong),
        ColumnDesign(9, "InstanceGuid", ColumnType::Guid),
        ColumnDesign(128, "Subject", ColumnType::Text, 255, 1200),
        ColumnDesign(129, "Sender", ColumnType::Text, 255, 1252),
        ColumnDesign(130, "MessageClass", ColumnType::Text, 255, 1252),
        ColumnDesign(131, "ConversationIndex", ColumnType::Binary, 255),
        ColumnDesign(256, "Body", ColumnType::LongText, 0, 1200, esewriter::kColumnCompressed),
        ColumnDesign(257, "Categories", ColumnType::Text, 255, 1252),
        ColumnDesign(258, "Headers", ColumnType::LongText, 0, 1252),
        ColumnDesign(259, "Attachment", ColumnType::LongBinary)};
    // MessageId runs 1..count in row order, so the keys come out unique and already ascending.
    t.keyColumn = 1;
    t.rows.reserve(count);
    for (uint32_t i = 1; i <= count; ++i) {
        EseRow r;
        r.Set(1, esewriter::Le32(i));
        r.Set(2, esewriter::Le32(1000 + random.Below(200000)));
        // Below(0x7FFF) yields 0..0x7FFE, which fits the signed 16-bit Short column.
        r.Set(3, esewriter::Le16(static_cast<uint16_t>(random.Below(0x7FFF))));
        r.Set(4, {static_cast<uint8_t>(random.Below(3))});
        // A fixed base plus a value below 2^31, so the times fall in one narrow range above the
        // base.
        r.Set(5, esewriter::Le64(0x01D7000000000000ULL + random.Next()));
        r.Set(6, esewriter::Le64(0x01D7000000000000ULL + random.Next()));
        r.Set(7, esewriter::Le64(i * 17ULL));
        r.Set(8, esewriter::Le64(1 + random.Below(40)));
        r.Set(9, Noise(random, 16));
        r.Set(128, Utf16(Words(random, 20 + random.Below(60))));
        r.Set(129, Ascii(Words(random, 12 + random.Below(24))));
        r.Set(130, Ascii("IPM.Note"));
        r.Set(131, Noise(random, 22));
        r.Set(256, Utf16(Words(random, 200 + random.Below(1200))));
        // Only every third message sets the tagged Categories column; the other rows leave it
        // absent.
        if (i % 3 == 0) r.Set(257, Ascii(Words(random, 10 + random.Below(30))));
        r.Set(258, Ascii(Words(random, 200 + random.Below(400))));
        // Every 40th message carries an 8,000 to 47,999 byte attachment, stored as a separated
        // long value.
        if (i % 40 == 0) {
            r.Set(259, Noise(random, 8000 + random.Below(40000)));
            r.cells[259].storage = esewriter::LongValueStorage::Separated;
        }
        t.rows.push_back(std::move(r));
    }
    return t;
}

EseTableDesign Recipients(uint32_t messages, Random& random) {
    EseTableDesign t;
    t.name = "Recipients";
    t.columns = {ColumnDesign(1, "MessageId", ColumnType::Long),
                 ColumnDesign(2, "RowId", ColumnType::Long),
                 ColumnDesign(3, "RecipientType", ColumnType::UnsignedByte),
                 ColumnDesign(128, "Address", ColumnType::Text, 255, 1252),
                 ColumnDesign(129, "DisplayName", ColumnType::Text, 255, 1200),
                 ColumnDesign(256, "Properties", ColumnType::Binary, 255)};
    const uint32_t count = messages * 2;
    t.rows.reserve(count);
    for (uint32_t i = 1; i <= count; ++i) {
        EseRow r;
        // Two recipients per message: rows 1 and 2 map to message 1, and rows 3 and 4 map to
        // message 2.
        r.Set(1, esewriter::Le32(1 + (i - 1) / 2));
        r.Set(2, esewriter::Le32(i));
        r.Set(3, {static_cast<uint8_t>(1 + random.Below(3))});
        const std::string name = Words(random, 6 + random.Below(14));
        r.Set(128, Ascii(name + "@example.org"));
        r.Set(129, Utf16(name));
        if (i % 4 == 0) r.Set(256, Noise(random, 24));
        t.rows.push_back(std::move(r));
    }
    return t;
}

EseTableDesign Attachments(uint32_t messages, Random& random) {
    EseTableDesign t;
    t.name = "Attachments";
    t.columns = {ColumnDesign(1, "AttachmentId", ColumnType::Long),
                 ColumnDesign(2, "MessageId", ColumnType::Long),
                 ColumnDesign(3, "Size", ColumnType::Long),
                 ColumnDesign(128, "FileName", ColumnType::Text, 255, 1200),
                 ColumnDesign(129, "ContentType", ColumnType::Text, 255, 1252),
                 ColumnDesign(256, "Data", ColumnType::LongBinary)};
    t.keyColumn = 1;
    // Roughly one attachment per 20 messages, plus one; 4,000 messages give 201 rows.
    const uint32_t count = messages / 20 + 1;
    for (uint32_t i = 1; i <= count; ++i) {
        EseRow r;
        const uint32_t size = 2000 + random.Below(30000);
        r.Set(1, esewriter::Le32(i));
        // The owning message is picked at random in 1..messages, so a message may get several
        // attachments or none.
        r.Set(2, esewriter::Le32(1 + random.Below(messages)));
        r.Set(3, esewriter::Le32(size));
        r.Set(128, Utf16(Words(random, 8 + random.Below(16)) + ".pdf"));
        r.Set(129, Ascii("application/pdf"));
        r.Set(256, Noise(random, size));
        t.rows.push_back(std::move(r));
    }
    return t;
}

EseTableDesign Events(Random& random) {
    EseTableDesign t;
    t.name = "Events";
    t.columns = {ColumnDesign(1, "EventId", ColumnType::Long),
                 ColumnDesign(2, "Time", ColumnType::DateTime),
                 ColumnDesign(128, "Text", ColumnType::Text, 255, 1252)};
    t.keyColumn = 1;
    // A fixed 1,000 rows whatever the message count, so this table does not scale with the others.
    for (uint32_t i = 1; i <= 1000; ++i) {
        EseRow r;
        r.Set(1, esewriter::Le32(i));
        r.Set(2, esewriter::Le64(0x01D7000000000000ULL + random.Next()));
        r.Set(128, Ascii(Words(random, 20 + random.Below(80))));
        t.rows.push_back(std::move(r));
    }
    return t;
}

}  // namespace

esewriter::EseDatabaseDesign LargeDatabaseDesign(uint32_t messages) {
    // A fresh generator with the same seed on each call. Since Messages draws first, the first
    // 4,000 messages of the full design match the probe's.
    Random random(0x5EED);
    esewriter::EseDatabaseDesign design;
    design.pageSize = 32768;
    design.formatRevision = 0x14;
    design.tables.push_back(Messages(messages, random));
    design.tables.push_back(Recipients(messages, random));
    design.tables.push_back(Attachments(messages, random));
    design.tables.push_back(Events(random));
    return design;
}

bool WriteLargeDatabase(const std::string& path, uint64_t minimumBytes) {
    try {
        constexpr uint32_t kProbe = 4000;
        // Only the size of the probe is used. Its fixed-size Events table is spread over 4,000
        // messages, which pushes the estimate slightly high.
        const uint64_t probeBytes = esewriter::BuildEseDatabase(LargeDatabaseDesign(kProbe)).size();
        const double perMessage = static_cast<double>(probeBytes) / kProbe;
        // Adds 5% and rounds up. For example, minimumBytes of 1e9 at 5,000 bytes per message gives
        // ceil(1.05e9 / 5000) = 210,000 messages.
        const uint32_t messages =
            static_cast<uint32_t>(std::ceil(static_cast<double>(minimumBytes) * 1.05 / perMessage));
        std::fprintf(stderr, "writing %s (%u messages, about %.0f MB) ...\n", path.c_str(),
                     messages, messages * perMessage / 1e6);
        // The final path appears only once the whole file has been written and renamed. A throw
        // while writing skips the rename.
        const std::string temporary = path + ".part";
        esewriter::WriteEseDatabase(LargeDatabaseDesign(messages), temporary);
        // A failed rename reports errno through perror and returns false without touching the
        // ".part" file.
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::perror("rename");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), e.what());
        return false;
    }
}
