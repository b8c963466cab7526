// The progress dialog's controls as the store writes them.
#pragma once

#include <string>

#include "ese/progress.h"

// A static text control (the step, name and counter texts).
class ITextControl {
  public:
    virtual ~ITextControl() = default;
    virtual void SetText(const std::u16string& text) = 0;
};
