// The Exchange builder's JSON for a private store of one mailbox whose "Inbox" (below its top
// folder) holds the given items.
#pragma once

#include <string>

// `itemsJson` is a JSON array of the builder's items.
inline std::string InboxDatabaseJson(const std::string& layout, const std::string& mailbox,
                                     const std::string& itemsJson) {
    return R"({"layout": ")" + layout + R"(", "mailboxes": [
      {"name": ")" +
           mailbox + R"(", "number": "0100000000000065", "folders": [
        {"id": "0100000000000101", "parent": "0100000000000065",
         "name": "Top of Information Store", "class": "IPF.Note", "url": "/"},
        {"id": "0100000000000102", "parent": "0100000000000101", "name": "Inbox",
         "class": "IPF.Note", "url": "/Inbox", "items": )" +
           itemsJson + "}]}]}";
}
