#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace TNCodeEditor {

/// A file the code editor needs (a language definition, the editor page) could not be read or is not UTF-8.
class CodeEditorError : public std::runtime_error {
public:
    CodeEditorError(std::filesystem::path file, const std::string& reason)
        : std::runtime_error("TNCodeEditor: " + file.string() + ": " + reason)
        , file_(std::move(file))
    {
    }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

}
