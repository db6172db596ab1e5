/*
 * Finds the library's resource folder and reads text files whole, turning each failure it detects
 * into a CodeEditorError.
 */
#include "model/Resources.h"

#include "TNCodeEditor/CodeEditorError.h"

#include "Platform/ResourceFolder.h"
#include "Platform/TextDecoding.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace TNCodeEditor {

std::filesystem::path resourceFolder()
{
    static const int anchor = 0;
    auto folder = Platform::resourceFolder("TNCodeEditor", &anchor);
    if (!folder)
        throw CodeEditorError("share/TNCodeEditor", "cannot find the library's resource folder");
    return *folder;
}

std::string readUTF8File(const std::filesystem::path& file)
{
    std::error_code error;
    // The error_code form does not throw. A directory is refused without an error code, hence the
    // fixed message.
    if (!std::filesystem::is_regular_file(file, error))
        throw CodeEditorError(file, error ? error.message() : "not a readable file");
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw CodeEditorError(file, std::strerror(errno));
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    // Only the input stream is tested: an empty file sets the fail bit on the output stream, yet
    // is no read error.
    if (stream.bad())
        throw CodeEditorError(file, "read failed");
    std::string text = std::move(bytes).str();
    if (!Platform::decodeText(text, "UTF-8"))
        throw CodeEditorError(file, "not valid UTF-8");
    return text;
}

}
