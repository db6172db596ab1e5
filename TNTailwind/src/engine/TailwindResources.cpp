/*
 * Locates the library's resource folder and the scripts in it, reads files whole, writes
 * timestamped console lines and looks up the v4 version in a JSON resource. A folder that cannot
 * be found throws, while a file that cannot be opened gives nullopt.
 */
#include "TNTailwind/TailwindResources.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <Platform/ResourceFolder.h>
#include <TNZelvoExtensions/StringHelpers.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TNTailwind {

namespace {
// The library's own binary holds this function; its resource folder is found from it.
void bundleFinder() { }
}

std::filesystem::path resourceFolder()
{
    std::optional<std::filesystem::path> folder = Platform::resourceFolder("TNTailwind", reinterpret_cast<const void*>(&bundleFinder));
    if (!folder)
        throw std::logic_error("The resource folder of TNTailwind cannot be found");
    return *folder;
}

std::filesystem::path tailwindProcessorScriptURL()
{
    return resourceFolder() / "tailwind-processor.js";
}

std::filesystem::path tailwindProcessorV4ScriptURL()
{
    return resourceFolder() / "tailwind-processor-v4.js";
}

std::filesystem::path colorProcessorScriptURL()
{
    return resourceFolder() / "color-processor.js";
}

void writeConsoleLine(std::string_view message)
{
    std::string line = TNZelvoExtensions::timestamp();
    line += ' ';
    line += message;
    Platform::printLine(line);
}

std::optional<std::string> readTextFile(const std::filesystem::path& file)
{
    // Binary mode keeps the bytes as stored, with no line-end conversion on Windows.
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        return std::nullopt;
    return text;
}

// Turns a missing folder, a file that cannot be opened, malformed JSON and a missing "version"
// alike into nullopt, so callers need no try block for these; {"version": "4.1.0"} gives "4.1.0".
std::optional<std::string> Tailwind::v4Version()
{
    std::optional<std::string> text;
    try {
        text = readTextFile(resourceFolder() / "tailwind-v4-version.json");
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
    if (!text)
        return std::nullopt;
    try {
        Platform::JSON json = Platform::parseJSON(*text);
        if (!json.is_object())
            return std::nullopt;
        auto version = json.find("version");
        // A number, as in {"version": 4}, is not converted to text but gives nullopt.
        if (version == json.end() || !version->is_string())
            return std::nullopt;
        return version->get<std::string>();
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

}
