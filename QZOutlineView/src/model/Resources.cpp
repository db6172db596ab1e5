/*
 * Locates the library's resource folder and the icon map in it. The URL functions let a missing
 * folder surface as an exception, while iconMapFileWrapper turns failures into a printed message
 * and a null result.
 */
#include "QZOutlineView/Resources.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/ResourceFolder.h"

#include <stdexcept>

namespace QZOutlineView {

Platform::URL resources()
{
    static const int anchor = 0;
    auto folder = Platform::resourceFolder("QZOutlineView", &anchor);
    if (!folder)
        throw std::runtime_error("QZOutlineView: cannot find the library's resource folder");
    return Platform::URL::fileURL(*folder, Platform::URL::DirectoryHint::isDirectory);
}

Platform::URL iconMap(const Platform::URL& url)
{
    return url.appendingPathComponent("iconMap.json");
}

Platform::URL iconMapURL()
{
    return iconMap(resources());
}

std::shared_ptr<Platform::FileWrapper> iconMapFileWrapper()
{
    // Stays in the message if iconMapURL throws, when there is no path to report yet.
    std::string where = "(no resource folder)";
    try {
        Platform::URL url = iconMapURL();
        where = url.path();
        auto wrapper = Platform::FileWrapper::read(url.fileSystemPath(), Platform::FileWrapper::ReadingOptions::immediate);
        // Thrown to the handler just below, so a folder under that name is reported like a read
        // error. Callers must check for null.
        if (!wrapper->isRegularFile())
            throw std::runtime_error("not a regular file");
        return wrapper;
    } catch (const std::exception& error) {
        Platform::printLine("QZOutlineView: error: cannot read " + where + ": " + error.what());
        return nullptr;
    }
}

}
