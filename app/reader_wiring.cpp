/*
 * Creates a CEdbReader for a work folder and copies into its public fields the pane and progress
 * interfaces, the cancel callback and its context, five of the advanced flags, the page format and
 * the root item. The caller owns the returned reader.
 */
#include "app/reader_wiring.h"

#include <QFile>

#include "store/edb_reader.h"

std::unique_ptr<CEdbReader> MakeWiredReader(const QString& workFolder, const ReaderWiring& wiring,
                                            const std::array<bool, 6>& advanced, int32_t pageSize,
                                            int32_t revision, TreeItem root) {
    // QFile::encodeName gives the folder in the file system's 8-bit encoding, which is then passed
    // on as a std::string.
    auto reader = std::make_unique<CEdbReader>(QFile::encodeName(workFolder).toStdString());
    reader->previewView = wiring.previewView;
    reader->previewHost = wiring.previewHost;
    reader->planner = wiring.planner;
    reader->settingShowAllItems = advanced[1];
    reader->settingSkipContentCheck = advanced[2];
    reader->settingAllPagesCorrupted = advanced[3];
    reader->settingFromMessageTable = advanced[4];
    reader->settingShowDuplicateFolders = advanced[5];
    reader->stepText = wiring.stepText;
    reader->nameText = wiring.nameText;
    reader->counterText = wiring.counterText;
    reader->progressBar = wiring.progressBar;
    reader->SetDatabaseFormat(pageSize, revision);
    reader->rootItem = root;
    reader->cancelCheck = wiring.cancelCheck;
    reader->cancelContext = wiring.cancelContext;
    return reader;
}
