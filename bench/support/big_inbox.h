// The mailbox that the item and preview benchmarks write around the items they measure.
#pragma once

#include <cstdint>

#include "tools/writer/exchange_database.h"

// "Mailbox 00" with its top folder and an "Inbox" of `items` generated messages (text bodies of
// 2 to 16 KiB), in that order in `folders`.
inline esewriter::ExchangeMailbox BigInboxMailbox(int64_t items) {
    esewriter::ExchangeMailbox m;
    m.name = "Mailbox 00";
    m.number = {1, 0, 0, 0, 0, 0, 0, 0x65};
    esewriter::ExchangeFolder top;
    top.id = {1, 0, 0, 0, 0, 0, 0x01, 0x01};
    top.parent = m.number;
    top.name = "Top of Information Store";
    top.urlName = "/";
    esewriter::ExchangeFolder inbox;
    inbox.id = {1, 0, 0, 0, 0, 0, 0x01, 0x02};
    inbox.parent = top.id;
    inbox.name = "Inbox";
    inbox.containerClass = "IPF.Note";
    inbox.urlName = "/Inbox";
    inbox.generated.count = items;
    inbox.generated.ordinal = 2;
    inbox.generated.bodyWords = 100;  // 2 to 16 KiB of UTF-16 text
    inbox.generated.bodyWordsMost = 800;
    m.folders = {top, inbox};
    return m;
}
