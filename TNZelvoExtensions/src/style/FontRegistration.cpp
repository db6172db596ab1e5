#include "TNZelvoExtensions/FontRegistration.h"

#include <Platform/Diagnostics.h>
#include <Platform/ThreadPool.h>
#include <Platform/URL.h>
#include <Platform/URLError.h>
#include <Platform/URLLoader.h>

#include <cstdio>
#include <exception>
#include <string>

namespace TNZelvoExtensions {

namespace {

void printLine(const std::string& line)
{
    Platform::printLine(line);
}

constexpr const char* failureLine = "Unsucessfully registered font";

}

std::optional<Platform::FontFace> FontRegistration::registerFontNow(Platform::Data data, double size)
{
    std::optional<Platform::FontFace> font = Platform::FontFace::make(std::move(data), size);
    if (!font)
        printLine(failureLine);
    return font;
}

std::optional<Platform::FontFace> FontRegistration::registerFontNow(const Platform::URL& url, double size)
{
    Platform::URLResponse response;
    try {
        response = Platform::URLLoader::load(Platform::URLRequest { url, 60, maximumFontLength });
    } catch (const std::exception& error) {
        printLine(error.what());
        return std::nullopt;
    }
    // An error page is no font file, whatever its bytes.
    if (!response.isSuccess()) {
        printLine(failureLine);
        return std::nullopt;
    }
    return registerFontNow(std::move(response.data), size);
}

// Both run on the shared pool, never on the awaiting thread (which may be the main thread): reading a face
// takes a while and a load may wait on the network for a minute.
Platform::Task<std::optional<Platform::FontFace>> FontRegistration::registerFont(Platform::Data data, double size)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    co_return registerFontNow(std::move(data), size);
}

Platform::Task<std::optional<Platform::FontFace>> FontRegistration::registerFont(Platform::URL url, double size)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    co_return registerFontNow(url, size);
}

}
