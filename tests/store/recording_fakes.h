// The store's window interfaces as the tests replace them: the recording panes the tools draw
// with, and the progress controls, which only the tests record.
#pragma once

#include <string>
#include <vector>

#include "store/progress_controls.h"
#include "tools/support/recording_panes.h"

namespace fakes {

using recording_panes::Printable;
using recording_panes::RecordingGrid;
using recording_panes::RecordingPlanner;
using recording_panes::RecordingPreview;
using recording_panes::RecordingTree;
using recording_panes::RowLine;

class RecordingText : public ITextControl {
  public:
    void SetText(const std::u16string& text) override { texts.push_back(text); }
    std::u16string Last() const { return texts.empty() ? std::u16string() : texts.back(); }
    std::vector<std::u16string> texts;
};

class RecordingBar : public IProgressBar {
  public:
    void SetPosition(int position) override { positions.push_back(position); }
    std::vector<int> positions;
};

}  // namespace fakes
