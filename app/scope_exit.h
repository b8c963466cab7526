// Runs a function when the scope is left, by return or by exception.
#pragma once

#include <utility>

template <typename F>
class ScopeExit {
  public:
    explicit ScopeExit(F onExit) : onExit_(std::move(onExit)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { onExit_(); }

  private:
    F onExit_;
};
