// Filling the selected item's record from its body row.
#pragma once

#include <string>

#include "ese/row_values.h"
#include "ese/table_def.h"
#include "store/item_details.h"
#include "store/item_record.h"

// Fills the record from the row (a null record is left alone): date text of "T39", deep copies of
// the eleven slot columns, the sender, and the details text of journals, tasks, appointments,
// contacts and distribution lists (store/item_details.h); other kinds get none. `resolve`, when
// given, is called for each text or address-list column the sender and the details read, before
// the reading.
void LoadSelectedItem(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                      const ColumnTextResolver& resolve = {});

// The sender: the first of the address lists of "N67b5", "N67b6", "L3fde", "N6776" that holds
// "@", else the first that is not empty; each list goes through `resolve` (when given) first.
std::u16string BuildSenderAddress(const CTableDef* table, const CRowValues* row,
                                  const ColumnTextResolver& resolve = {});
