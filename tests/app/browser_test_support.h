// Showing a file in the preview's content browser and reading back what it shows: the page's
// text, its picture, and a screenshot to look at.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "app/preview/preview_host_dlg.h"
#include "tests/app/app_test_support.h"

// The bound of a wait on the web engine: its own processes start and answer in their own time,
// many seconds on a loaded machine. Each wait ends as soon as its condition holds.
inline constexpr int kBrowserWaitMs = 60000;

// The page's text as the browser gives it. The answer is kept apart from the caller's frame: it
// can still come after the wait ended, or when the page goes (then empty).
inline QString PageText(CPreviewHostDlg& host) {
    const auto answer = std::make_shared<std::optional<QString>>();
    host.Browser()->page()->toPlainText([answer](const QString& result) { *answer = result; });
    EXPECT_TRUE(WaitFor([&] { return answer->has_value(); }, kBrowserWaitMs));
    return answer->value_or(QString());
}

// Navigates and returns the page's text once the load has finished.
inline QString ShowAndReadText(CPreviewHostDlg& host, const QString& path) {
    bool finished = false;
    auto connection = QObject::connect(&host, &CPreviewHostDlg::BrowserLoadFinished,
                                       [&](bool) { finished = true; });
    host.NavigateContentBrowser(path.toStdString());
    EXPECT_TRUE(WaitFor([&] { return finished; }, kBrowserWaitMs));
    QObject::disconnect(connection);
    return PageText(host);
}

// The number of pixels of a widget's picture that are close to `color`.
inline int PixelsNear(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 24 &&
                std::abs(pixel.green() - color.green()) < 24 &&
                std::abs(pixel.blue() - color.blue()) < 24)
                ++count;
        }
    return count;
}

// Waits until the browser's picture holds at least `least` pixels of `color`; returns the count
// last seen.
inline int WaitForPixels(CPreviewHostDlg& host, const QColor& color, int least,
                         int milliseconds = kBrowserWaitMs) {
    int seen = 0;
    WaitFor(
        [&] {
            seen = PixelsNear(host.grab().toImage(), color);
            return seen >= least;
        },
        milliseconds);
    return seen;
}

// Waits until the browser's picture shows something other than white (the page is drawn).
inline bool WaitForInk(CPreviewHostDlg& host, int least = 50) {
    return WaitFor(
        [&] {
            const QImage picture = host.grab().toImage();
            return picture.width() * picture.height() - PixelsNear(picture, Qt::white) >= least;
        },
        kBrowserWaitMs);
}

// Saves a picture of `widget` as build/screenshots/`name`.png.
inline void SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(VANTOR_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + "/" + name + ".png"));
}
