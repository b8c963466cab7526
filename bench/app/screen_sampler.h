// Reads what the X server shows, on a thread of its own with its own connection, so that the
// window's thread is never held up by the reading: every few milliseconds it takes one rectangle
// of the screen (the part being watched) and, when asked, the whole window, and keeps a
// fingerprint of the part and the share of black pixels of the window with the time of the read.
#pragma once

#include <xcb/xcb.h>

#include <QImage>
#include <QRect>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using BenchClock = std::chrono::steady_clock;

struct ScreenSample {
    BenchClock::time_point at;
    uint64_t partPrint = 0;     // fingerprint of the watched part
    double windowBlack = -1.0;  // share of near-black pixels of the window; -1 when not read
};

class CScreenSampler {
  public:
    // Connects to the display of $DISPLAY; Ok() tells whether that worked.
    CScreenSampler();
    ~CScreenSampler();
    bool Ok() const { return connection_ != nullptr; }

    // The part whose fingerprint is kept and the window whose black share is kept (global
    // coordinates; an empty window rectangle: not read).
    void Watch(const QRect& part, const QRect& window);
    void Start(std::chrono::milliseconds period);
    void Stop();

    // The samples taken since the last call.
    std::vector<ScreenSample> Take();
    // The darkest window picture read since the last call (null when none was read), counted
    // from the first read in which the window was lit (less than half of it black): before its
    // first picture the screen is black where the window will be.
    QImage TakeDarkestWindow(double* share);
    // When the window was first read lit (nullopt before).
    std::optional<BenchClock::time_point> FirstLit();
    // The mean time of one read of the watched part, in milliseconds.
    double MeanPartReadMs();

  private:
    void Run();
    // One rectangle of the root window as 32-bit pixels; null when the read failed.
    QImage Read(const QRect& rect);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::chrono::milliseconds period_{5};
    std::mutex mutex_;
    QRect part_;
    QRect window_;
    std::vector<ScreenSample> samples_;
    QImage darkest_;
    double darkestShare_ = -1.0;
    std::optional<BenchClock::time_point> litAt_;
    double partReadMs_ = 0;
    int partReads_ = 0;
};
