// The reader of a database opened in the window: what it fills and reports to besides the folder
// tree, and the settings and page facts it is made with.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "ese/progress.h"
#include "store/tree_control.h"

class CEdbReader;
class IMailPreviewView;
class IPreviewHost;
class IPlanner;
class ITextControl;

// The store interfaces that the panes and the progress dialog implement, and the progress
// callback of every walk with its context.
struct ReaderWiring {
    IMailPreviewView* previewView = nullptr;
    IPreviewHost* previewHost = nullptr;
    IPlanner* planner = nullptr;
    ITextControl* stepText = nullptr;
    ITextControl* nameText = nullptr;
    ITextControl* counterText = nullptr;
    IProgressBar* progressBar = nullptr;
    CancelCheckProc cancelCheck = nullptr;
    void* cancelContext = nullptr;
};

// A reader that writes its files into `workFolder`, wired as `wiring` says, with the advanced
// settings 2 to 6 of `advanced` (settings 1 to 6 in order) copied, the database's page size and
// format revision, and `root`, the tree item of the database.
std::unique_ptr<CEdbReader> MakeWiredReader(const QString& workFolder, const ReaderWiring& wiring,
                                            const std::array<bool, 6>& advanced, int32_t pageSize,
                                            int32_t revision, TreeItem root);
