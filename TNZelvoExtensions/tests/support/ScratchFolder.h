#pragma once

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <string_view>

/// A fresh folder for one test, removed with everything in it afterwards. Its path has links resolved.
struct ScratchFolder {
    std::filesystem::path path;

    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-test-XXXXXX").string();
        path = std::filesystem::canonical(mkdtemp(pattern.data()));
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path operator/(std::string_view name) const { return path / name; }

    /// Writes `content` to the file `name` (folders made as needed) and gives its path.
    std::filesystem::path write(std::string_view name, std::string_view content) const
    {
        auto file = path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    std::filesystem::path makeFolder(std::string_view name) const
    {
        std::filesystem::create_directories(path / name);
        return path / name;
    }
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
