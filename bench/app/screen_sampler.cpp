/*
 * Samples the X root window on a thread of its own: Start launches Run, which loops until Stop
 * clears running_. Each pass copies the watched rectangles, reads them through Read, and stores a
 * ScreenSample holding the part's hash and the window's near-black share. All results shared with
 * callers sit under mutex_, and the Take methods drain them. Stop has to finish before the
 * connection closes, and the destructor keeps that order.
 */
#include "bench/app/screen_sampler.h"

#include <cstdlib>
#include <cstring>

namespace {

uint64_t Fingerprint(const QImage& image) {
    // FNV-1a over the pixels, one row after another (rows may be padded).
    uint64_t hash = 14695981039346656037ULL;
    // Only width*4 bytes of each row are hashed, so stride padding never changes the hash. A null
    // image has height 0 and hashes to the offset basis.
    const qsizetype rowBytes = static_cast<qsizetype>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (qsizetype i = 0; i < rowBytes; ++i) {
            hash ^= row[i];
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

double BlackShare(const QImage& image) {
    // -1 matches ScreenSample's "not read" value, so the lit and darkest tests in Run skip it.
    if (image.isNull()) return -1.0;
    qint64 black = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(row[x]) < 16 && qGreen(row[x]) < 16 && qBlue(row[x]) < 16) ++black;
    }
    // For example, 30 near-black pixels out of 100 give 0.3.
    return static_cast<double>(black) / (static_cast<double>(image.width()) * image.height());
}

}  // namespace

CScreenSampler::CScreenSampler() {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Walks the iterator to the screen number that xcb_connect reported.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;
}

CScreenSampler::~CScreenSampler() {
    // Joins the thread first, because Run uses connection_ until it exits.
    Stop();
    if (connection_) xcb_disconnect(connection_);
}

void CScreenSampler::Watch(const QRect& part, const QRect& window) {
    std::lock_guard lock(mutex_);
    part_ = part;
    window_ = window;
}

void CScreenSampler::Start(std::chrono::milliseconds period) {
    // Joins any earlier thread, since assigning to a joinable std::thread terminates the program.
    Stop();
    period_ = period;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void CScreenSampler::Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

std::vector<ScreenSample> CScreenSampler::Take() {
    std::lock_guard lock(mutex_);
    std::vector<ScreenSample> taken;
    taken.swap(samples_);
    return taken;
}

QImage CScreenSampler::TakeDarkestWindow(double* share) {
    std::lock_guard lock(mutex_);
    *share = darkestShare_;
    // Resetting to -1 lets the next lit read become the new darkest.
    darkestShare_ = -1.0;
    QImage taken;
    taken.swap(darkest_);
    return taken;
}

std::optional<BenchClock::time_point> CScreenSampler::FirstLit() {
    std::lock_guard lock(mutex_);
    return litAt_;
}

double CScreenSampler::MeanPartReadMs() {
    std::lock_guard lock(mutex_);
    return partReads_ ? partReadMs_ / partReads_ : 0.0;
}

QImage CScreenSampler::Read(const QRect& rect) {
    if (rect.isEmpty()) return {};
    xcb_get_image_cookie_t cookie =
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(rect.x()),
                      static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                      static_cast<uint16_t>(rect.height()), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr);
    if (reply == nullptr) return {};
    const int length = xcb_get_image_data_length(reply);
    QImage image;
    // Copies only depth-24 replies of exactly 4 bytes per pixel, for example 20000 bytes for
    // 100x50. Any other reply gives a null image.
    if (reply->depth == 24 && length == rect.width() * rect.height() * 4) {
        image = QImage(rect.width(), rect.height(), QImage::Format_RGB32);
        std::memcpy(image.bits(), xcb_get_image_data(reply), static_cast<size_t>(length));
    }
    // XCB replies are malloc'd, so they are released with free.
    std::free(reply);
    return image;
}

void CScreenSampler::Run() {
    while (running_) {
        QRect part;
        QRect window;
        {
            std::lock_guard lock(mutex_);
            // Copies are taken so that Watch may change the rectangles while a read is in
            // progress.
            part = part_;
            window = window_;
        }
        ScreenSample sample;
        const auto asked = BenchClock::now();
        const QImage partImage = Read(part);
        // The server answered by now: the part was read no later than this.
        sample.at = BenchClock::now();
        // An empty part returns without a server round trip, so it is left out of the mean.
        if (!part.isEmpty()) {
            std::lock_guard lock(mutex_);
            partReadMs_ += std::chrono::duration<double, std::milli>(sample.at - asked).count();
            ++partReads_;
        }
        sample.partPrint = Fingerprint(partImage);
        QImage windowImage;
        if (!window.isEmpty()) {
            windowImage = Read(window);
            sample.windowBlack = BlackShare(windowImage);
        }
        {
            std::lock_guard lock(mutex_);
            samples_.push_back(sample);
            // Set only once, by the first read that is less than half black.
            if (!litAt_ && sample.windowBlack >= 0 && sample.windowBlack < 0.5) litAt_ = sample.at;
            // Since darkestShare_ starts at -1, the first lit sample always becomes the darkest.
            if (litAt_ && sample.windowBlack > darkestShare_) {
                darkestShare_ = sample.windowBlack;
                darkest_ = windowImage;
            }
        }
        // Sleeps outside the lock, so Stop waits at most one period plus one read.
        std::this_thread::sleep_for(period_);
    }
}
