// Small source packs on disk for the registry entry, export and loader tests.
#pragma once

#include <TestSupport/Files.h>

#include <Platform/URL.h>

#include <filesystem>
#include <string>
#include <vector>

namespace RegistryFixture {

namespace fs = std::filesystem;

inline Platform::URL folderURL(const fs::path& path)
{
    return Platform::URL::fileURL(path, Platform::URL::DirectoryHint::isDirectory);
}

/// An element that converts: info with title and group, one template.
inline void goodElement(const TestSupport::ScratchFolder& scratch, const std::string& pack, const std::string& name)
{
    scratch.write(pack + "/components/" + name + "/info.json",
        R"({"identifier": "com.example.)" + name + R"(", "title": ")" + name + R"( title", "group": "Basics"})");
    scratch.write(pack + "/components/" + name + "/templates/index.html", "<p>" + name + "</p>");
}

/// An element without info, which fails to convert.
inline void brokenElement(const TestSupport::ScratchFolder& scratch, const std::string& pack, const std::string& name)
{
    scratch.write(pack + "/components/" + name + "/templates/index.html", "<p>broken</p>");
}

/// A pack folder with its info and the given good elements; returns its path.
inline fs::path pack(const TestSupport::ScratchFolder& scratch, const std::string& name, const std::vector<std::string>& elements,
    const std::string& info = R"({"identifier": "com.example.pack", "name": "Example", "author": "Ann", "version": 3, "categories": ["a", "b"]})")
{
    scratch.write(name + "/info.json", info);
    scratch.makeFolder(name + "/components");
    for (const auto& element : elements)
        goodElement(scratch, name, element);
    return scratch / name;
}

/// A copy of the sample source pack (opening and converting a pack adds folders to it).
inline fs::path samplePack(const TestSupport::ScratchFolder& scratch)
{
    auto target = scratch / "sample-pack";
    fs::copy(fs::path(ZELVO_SOURCE_DIR) / "examples/sample-pack", target, fs::copy_options::recursive);
    return target;
}

}
