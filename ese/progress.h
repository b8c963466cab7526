// How long walks report progress and learn that the user wants to stop.
#pragma once

// The progress callback: called with its context before every page a walk enters; true asks the
// walk to stop.
using CancelCheckProc = bool (*)(void* context);

// A progress bar with positions 0 to 100.
class IProgressBar {
  public:
    virtual ~IProgressBar() = default;
    virtual void SetPosition(int position) = 0;
};
