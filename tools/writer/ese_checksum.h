// Checksums of the database header and of pages, as the test writer stores them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace esewriter {

// Stores the header checksum at offset 0: 0x89ABCDEF XOR every 32-bit word from offset 4 to the
// end of the header page.
void StoreHeaderChecksum(uint8_t* header, size_t pageSize);

// Stores the checksum of a page. Old format (ecc false): word 0 = 0x89ABCDEF XOR every word from
// offset 4 on, word 1 = the page number. New format: the low word at offset 0 is the XOR of the
// words from offset 8 to the end of the first block, XOR the page number, the high word the
// block's ECC. Pages above 8 KiB are checked in four blocks; blocks 1 to 3 keep their checksums
// at offsets 40, 48 and 56 (low word: XOR of all the block's words XOR the page number).
void StorePageChecksum(uint8_t* page, size_t pageSize, uint32_t pageNumber, bool ecc);

// The ECC word of one block (new format): a Hamming code of the positions of the block's set
// bits. `headerBlock` leaves out the first 8 bytes (the checksum itself).
uint32_t BlockEcc(const uint8_t* block, size_t size, bool headerBlock);

}  // namespace esewriter
