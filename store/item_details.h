// The details text of journal entries, tasks, appointments, contacts and distribution lists: one
// line per non-empty property, label + " : " + value + CR LF, in a fixed order per item kind.
#pragma once

#include <string>

#include "ese/row_values.h"
#include "ese/table_def.h"
#include "store/column_text_resolver.h"
#include "store/item_record.h"

// `text` unchanged when `value` is empty; otherwise text + label + " : " + value + "\r\n".
std::u16string FormatLabelLine(const std::u16string& text, const std::u16string& value,
                               const std::u16string& label);

// Each writer builds its lines from the row and replaces the record's details text with them;
// `resolve`, when given, is called for each text column it reads, before the reading. A null
// table, row or record leaves everything as it is.
void WriteJournalDetails(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                         const ColumnTextResolver& resolve = {});
void WriteTaskDetails(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                      const ColumnTextResolver& resolve = {});
void WriteAppointmentDetails(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                             const ColumnTextResolver& resolve = {});
// `contact` true for a contact, false for a distribution list (which adds the list's addresses).
void WriteContactDetails(const CTableDef* table, const CRowValues* row, CItemRecord* record,
                         bool contact, const ColumnTextResolver& resolve = {});
