/*
 * Builds the URLs of the library's resources and reads two of them into file wrappers. The URL
 * functions without a parameter start from resources(), which throws when there is no folder;
 * readWrapper turns that and any read failure into one error line and a null result. Nothing is
 * cached, so each call locates and reads afresh.
 */
#include "TNZelvoFontAwesome/Resources.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/ResourceFolder.h"

#include <stdexcept>

namespace TNZelvoFontAwesome {

Platform::URL resources()
{
    // Only the address counts: it lies inside this library's binary.
    static const int anchor = 0;
    auto folder = Platform::resourceFolder("TNZelvoFontAwesome", &anchor);
    if (!folder)
        throw std::runtime_error("TNZelvoFontAwesome: cannot find the library's resource folder");
    return Platform::URL::fileURL(*folder, Platform::URL::DirectoryHint::isDirectory);
}

Platform::URL fontAwesome(const Platform::URL& url)
{
    return url.appendingPathComponent("fontAwesome");
}

Platform::URL fontAwesome_v4_7_0(const Platform::URL& url)
{
    return url.appendingPathComponent("Font-Awesome-4.7.0");
}

Platform::URL iconMap(const Platform::URL& url)
{
    return url.appendingPathComponent("iconMap.json");
}

Platform::URL fontAwesomeDir_v4_7_0()
{
    return fontAwesome_v4_7_0(fontAwesome(resources()));
}

Platform::URL iconMapURL()
{
    return iconMap(resources());
}

// Takes the function and not a URL, so that an exception from resources() is raised inside the try
// block. Until the URL is known, the message shows the placeholder.
static std::shared_ptr<Platform::FileWrapper> readWrapper(Platform::URL (*locate)(), bool directory)
{
    std::string where = "(no resource folder)";
    try {
        Platform::URL url = locate();
        where = url.path();
        auto wrapper = Platform::FileWrapper::read(url, Platform::FileWrapper::ReadingOptions::immediate);
        // FAMap::iconMap dereferences the file contents without a check, so a folder must not pass
        // as the map file.
        if (directory ? !wrapper->isDirectory() : !wrapper->isRegularFile())
            throw std::runtime_error(directory ? "not a folder" : "not a regular file");
        return wrapper;
    } catch (const std::exception& error) {
        Platform::printLine("TNZelvoFontAwesome: error: cannot read " + where + ": " + error.what());
        return nullptr;
    }
}

std::shared_ptr<Platform::FileWrapper> iconMapFileWrapper()
{
    return readWrapper(iconMapURL, false);
}

std::shared_ptr<Platform::FileWrapper> fontAwesomeFileWrapper_v4_7_0()
{
    return readWrapper(fontAwesomeDir_v4_7_0, true);
}

}
