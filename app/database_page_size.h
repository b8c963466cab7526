// The page size and format revision of a database, from its file header or, when that cannot be
// read or the user asked for it, from the file-version dialog.
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

// Returns the page size in bytes and sets `*revision`; 0 means that nothing is to be opened (the
// dialog was cancelled). `ask` shows the dialog even when the header could be read. The dialog's
// choices give 4096 bytes with revision 9 (Exchange 2000/2003), 8192 with revision 12 (Exchange
// 2007) and 32768 with revision 17 (the newer layout). A header page size that the reader cannot
// hold (above 65536 bytes, or not positive) is not used: the dialog asks instead.
int32_t DetectDatabasePageSize(const QString& path, bool ask, int32_t* revision,
                               QWidget* parent = nullptr);
