#pragma once

#include <TNZelvoUITesting/Harness.h>

#include <Platform/Data.h>
#include <Platform/Image.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <string>

namespace MarketplaceTesting {

/// Runs Qt's event loop until `done` holds; false after `timeoutMs`. The default is generous: under
/// ThreadSanitizer, with the other test programs starting at once, decoding the tiles' pictures took over 20 s.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/// Has the image library sniff bytes that are no picture once, on the calling thread. That first sniff opens
/// ImageMagick's coder modules (libvips asks it even with its loader blocked), seconds under ThreadSanitizer; on
/// a pool thread it outlived tests that end before a tile's failed decode does, and opening a module while the
/// process exits ran libgomp's constructor a second time (after glibc had finalised it), which aborts.
inline void openImageCoders()
{
    (void)Platform::ImageSource::create(Platform::dataFromString("these bytes make no picture"));
}

/// A PNG of one colour.
inline std::string pngOf(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = red;
        rgba[i + 1] = green;
        rgba[i + 2] = blue;
        rgba[i + 3] = 255;
    }
    return Platform::stringFromData(Platform::Image(width, height, std::move(rgba)).pngData());
}

}
