// A builder of Exchange mailbox databases on top of the ESE test writer: mailboxes, folder
// hierarchies and items turned into the tables and columns the store reads.
//
// Older layout (revision 16 and below; Exchange 2000/2003 with 4 KiB pages, 2007 with 8 KiB):
// "Mailbox", one "Folders" table, one contents table per folder named by the folder id's short
// form ("1-23" for 01 00 00 00 00 00 00 23), "Msg" (item bodies and senders, keyed by N67b0), and
// the attachment tables "1-23", "1-24", "1-25", "1-26", "1-A" derived from a template table.
// Newer layout (revision 17 and above, 32 KiB pages): "Mailbox"; per mailbox "Folders-<n>",
// "MsgHeader-<n>" (the items of all its folders, Q6748 naming the folder) and "Body-<n>", where
// <n> is the mailbox number's short form ("1-65" for 01 00 00 00 00 00 00 65); a public store has
// "Folders" and per folder "MsgHeader-<f>" and "Body-<f>" (<f> the folder id's short form).
//
// Value conventions: ids (Q6748, Q6749, Q6764, N67b0) are 8 bytes stored in the order given;
// S columns hold UTF-16LE text; T columns and the start/end columns hold FILETIME values
// (little-endian); T668f of a deleted item holds a 2008 FILETIME (its bytes end c8 01); Be1b
// holds 1 for items with attachments; sender columns N67b5/N6776 hold a display name (byte 4 its
// length, the name from byte 5) followed by a zero byte and the address.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/writer/ese_database_design.h"
#include "tools/writer/json_value.h"

namespace esewriter {

// A column value as a description gives it, with how it is stored (tools/edbbuild/README.md).
struct ExchangeValue {
    Bytes bytes;
    LongValueStorage storage = LongValueStorage::Automatic;
    ValueCompression compression = ValueCompression::ColumnDefault;
    std::optional<GeneratedBytes> generated;  // a large "repeat" value, made as it is written
    std::string shareName;                    // "share": one long value for the table's cells
};

// The value of a column named `column` from its description: a string (S columns UTF-16LE text,
// T a date, Q 16 hexadecimal digits, any other hexadecimal digits) or an object with one of
// "text", "hex", "file", "repeat", "rtf" and the storage members. A "repeat" value kept in the
// long-value tree is generated as it is written, never held. `baseFolder` resolves relative
// "file" paths. Throws std::runtime_error.
ExchangeValue ExchangeValueFromJson(const std::string& column, const JsonValue& value,
                                    const std::string& baseFolder = "");

// A value's bytes, a generated one made whole.
Bytes ValueBytes(const ExchangeValue& value);

// One attachment of an item: a row of an attachment table (older layout) or of the body table
// (newer layout), keyed by `key`, its columns by name (S3704, S3001, S370e, S3712, N3701, ...).
struct ExchangeAttachment {
    Bytes key;                   // Q3f88 (older layout), N67b0 and N65f9 (newer layout)
    std::string table = "1-23";  // older layout: "1-23", "1-24", "1-25", "1-26" or "1-A"
    std::map<std::string, ExchangeValue> columns;
};

// A recipient list value: per recipient a header with the code-page marker of its charset
// (0x04B0 for UTF-16LE, 0x04E4 for 8-bit text), the display name, then the address in the
// same charset; `padding` zero bytes follow.
struct ExchangeRecipient {
    std::string name;
    std::string address;
    bool wide = true;
};
Bytes RecipientListValue(const std::vector<ExchangeRecipient>& recipients, size_t padding);

// The columns an attachment row may carry, in the order the tables list them.
const std::vector<std::string>& AttachmentColumnNames();

struct ExchangeItem {
    Bytes key;                        // N67b0, 8 bytes
    std::string messageClass;         // S1a
    std::string subjectPrefix;        // S3d
    std::string subject;              // Se1d
    std::optional<std::string> from;  // S42 (absent: the list takes the sender of the body row)
    std::optional<int64_t> date;      // T39, FILETIME
    std::optional<int64_t> created;   // T3007
    bool deleted = false;             // T668f
    bool hasAttachments = false;      // Be1b
    std::string body;                 // S1000 of the body row
    std::string senderName;           // N67b5 display name
    std::string senderAddress;        // N67b5 address
    bool bodyRow = true;              // false: the item has no row in the body table
    std::map<std::string, int64_t> dateColumns;  // further date columns (T60, T814e, S3704, ...)
    // Any further columns of the item's row and of its body row, by name; the name's first
    // letter gives the kind: S text, T date, Q 8-byte id, any other letter binary (hex digits).
    std::map<std::string, JsonValue> columns;
    std::map<std::string, JsonValue> bodyColumns;
    // Attachment rows; their keys also form the body row's key list (N67b3) unless bodyColumns
    // names N67b3.
    std::vector<ExchangeAttachment> attachmentRows;
    LongValueStorage keyListStorage = LongValueStorage::Automatic;
    // The recipient list (N67b4) built from entries, unless bodyColumns names N67b4.
    std::optional<ExchangeValue> recipients;
    // Raw MIME content kept in the streaming file, split into `mimeExtents` pieces placed in
    // reverse order when `mimeReverse`, `mimeGap` bytes apart; F6659 lists them unless
    // bodyColumns names F6659.
    Bytes mimeContent;
    uint32_t mimeExtents = 1;
    bool mimeReverse = false;
    uint32_t mimeGap = 0;
    std::string baseFolder;  // resolves relative "file" values of bodyColumns
};

// Many similar items, made when the database is written (not held in memory).
struct GeneratedItems {
    int64_t count = 0;
    uint32_t ordinal = 0;  // the generated keys are 00 02 <ordinal, 2 bytes> <index, 4 bytes>
    std::string messageClass = "IPM.Note";
    std::string subject = "Generated item";  // followed by the item's number
    std::string from = "Generator";
    std::string body;            // text body of each body row
    uint32_t bodyWords = 0;      // further pseudo-random words appended to each body
    uint32_t bodyWordsMost = 0;  // above bodyWords: each body gets a pseudo-random count between
    int64_t date = 0;            // FILETIME of the first item; the next ones a minute apart
};

struct ExchangeFolder {
    Bytes id;      // Q6748
    Bytes parent;  // Q6749
    std::string name;
    std::string containerClass;  // S3613
    std::string urlName;         // S6707
    std::vector<ExchangeItem> items;
    GeneratedItems generated;
};

// The items of a folder: its listed items, then its generated ones.
size_t ItemCount(const ExchangeFolder& folder);
ExchangeItem GeneratedItem(const GeneratedItems& g, int64_t index);

struct ExchangeMailbox {
    std::string name;  // S3001
    Bytes number;      // Q6764
    std::vector<ExchangeFolder> folders;
};

struct ExchangeDescription {
    uint32_t formatRevision = 9;
    uint32_t pageSize = 4096;
    std::vector<ExchangeMailbox> mailboxes;  // a private store when not empty
    Bytes publicStoreNumber;                 // Q6764 of public folders
    std::vector<ExchangeFolder> publicFolders;
    uint32_t maxNodesPerLeaf = 0;  // layout knobs for deep trees (0 = pages filled)
    uint32_t maxNodesPerBranch = 0;
};

// The folder id text forms that name tables ("1-23" and "1-65" above).
std::string FolderIdTableName(const Bytes& id);       // folder contents tables
std::string MailboxNumberTableName(const Bytes& id);  // per-mailbox tables

// The columns of the details texts of journals, tasks, appointments, contacts and distribution
// lists by the names an item's "details" member gives them ("firstName" -> "S3a06", ...).
const std::map<std::string, std::string>& DetailsColumns();

// FILETIME of an ISO-8601 UTC date ("2011-05-14T15:30:00Z" or "2011-05-14"); years before 1601
// are refused. Throws std::runtime_error on bad text.
int64_t FileTimeFromIso(const std::string& text);

// Reads a description (format: tools/edbbuild/README.md); relative "file" values are taken from
// `baseFolder`. Throws std::runtime_error.
ExchangeDescription ExchangeDescriptionFromJson(const JsonValue& json,
                                                const std::string& baseFolder = "");

// The ESE tables of a description.
EseDatabaseDesign BuildExchangeDesign(const ExchangeDescription& description);

// Writes the database and, when `stmPath` is not empty, an empty streaming file beside it.
EseWriteResult WriteExchangeDatabase(const ExchangeDescription& description,
                                     const std::string& edbPath, const std::string& stmPath);

}  // namespace esewriter
