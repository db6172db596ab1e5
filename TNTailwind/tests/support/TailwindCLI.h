/*
 * Compiles pages with the command-line tool so that tests have a reference to compare the
 * library's CSS with. The requests go into a temporary file, one JSON object per line, and the
 * tool answers with one JSON line per request in its output. The answers are matched to requests
 * by position, so a differing count is treated as a failure of the whole run.
 */
#pragma once

#include <Platform/JSONCoding.h>
#include <TNTailwind/TNTailwind.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace TailwindTests {

/// One page to compile with a configuration and screens.
struct CLIRequest {
    std::string config;
    TNTailwind::TailwindScreens screens;
    std::string content;
};

// Nests the screens as name, then key, then value: a screen "md" with the entry "min" of "768px"
// becomes {"md":{"min":"768px"}}. A screen without entries leaves no member.
inline Platform::JSON screensJSON(const TNTailwind::TailwindScreens& screens)
{
    Platform::JSON json = Platform::JSON::object();
    for (const auto& [name, entries] : screens)
        for (const auto& [key, value] : entries)
            json[name][key] = value;
    return json;
}

/// The official command-line tool's CSS for each request, one process per page (the pinned npm package of
/// the version, run by Node through the same translation module as the processor scripts).
inline std::vector<std::string> cliCSS(TNTailwind::TailwindVersion version, const std::vector<CLIRequest>& requests)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tailwind-cli-requests-XXXXXX").string();
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        throw std::runtime_error("cannot make a request file");
    // mkstemp has created the file under a unique name; its descriptor is not needed, since the
    // stream below opens the file by that name.
    close(descriptor);
    {
        // The enclosing block closes the stream before the command starts, so the tool finds the
        // complete file.
        std::ofstream file(pattern, std::ios::binary);
        for (const CLIRequest& request : requests) {
            Platform::JSON line = { { "config", request.config }, { "content", request.content },
                { "screens", screensJSON(request.screens) }, { "tailwindCSS", std::string(TNTailwind::v3InputStyleSheet) } };
            // JSON escapes line breaks inside strings, so page content with several lines still
            // leaves the line feed free to separate requests.
            file << Platform::serializeJSON(line) << '\n';
        }
    }
    std::string command = std::string("node '" ZELVO_SOURCE_DIR "/TNTailwind/scripts/tailwind/test/cli.mjs' ")
        + std::string(TNTailwind::rawValue(version)) + " '" + pattern + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 65536> buffer;
    while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        text.append(buffer.data(), count);
    pipe.reset();
    std::filesystem::remove(pattern);
    std::vector<std::string> results;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // If the last line has no line feed, end is npos and the length end - start is larger than
        // what remains, so substr takes the rest. With line feeds at 9 and 19, the pieces start at
        // 0 and 10, and the loop stops at 20.
        results.push_back(Platform::parseJSON(std::string_view(text).substr(start, end - start)).at("css").get<std::string>());
        start = end == std::string::npos ? text.size() : end + 1;
    }
    // A tool that stops early gives fewer lines than requests; the exception carries its output to
    // show how far it came.
    if (results.size() != requests.size())
        throw std::runtime_error("the command-line tool failed: " + text);
    return results;
}

}
