// The folder being listed, shared by the folder load, the walks and the item loads.
#include "store/edb_reader.h"

std::u16string SelectedFolderId;
std::u16string SelectedFolderTable;
int64_t SelectedFolderId64 = 0;
