/*
 * Backs tests with whole-file reads and a temporary folder whose constructor creates it and whose
 * destructor deletes it, turning failed reads and writes into exceptions.
 */
#include "TestSupport/Files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace TestSupport {

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // On Linux a directory can open as a stream and only fail on reading, which would look like an
    // empty file.
    if (!in || std::filesystem::is_directory(path))
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder in " + std::filesystem::temp_directory_path().string());
    path = std::filesystem::canonical(pattern);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, error);
}

std::filesystem::path ScratchFolder::write(std::string_view name, std::string_view content) const
{
    auto file = path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
    // Flushing here brings out errors still hidden by buffering; a failed open ends up here too.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::filesystem::path ScratchFolder::makeFolder(std::string_view name) const
{
    std::filesystem::create_directories(path / name);
    return path / name;
}

}
