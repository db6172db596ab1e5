#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Files for tests: whole-file reads and a scratch folder removed afterwards.
//   TestSupport::ScratchFolder folder;
//   auto path = folder.write("a/b.txt", "text");
//   EXPECT_EQ(TestSupport::readFile(path), "text");
namespace TestSupport {

/// The file's bytes. Throws std::runtime_error naming the file when it cannot be read, so a test fails on
/// the real cause instead of comparing against an empty text.
std::string readFile(const std::filesystem::path& path);

/// A fresh folder for one test, removed with everything in it afterwards. Its path has links resolved.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;

    std::filesystem::path operator/(std::string_view name) const { return path / name; }

    /// Writes `content` to the file `name` (folders made as needed) and gives its path.
    std::filesystem::path write(std::string_view name, std::string_view content) const;
    std::filesystem::path makeFolder(std::string_view name) const;
};

}
