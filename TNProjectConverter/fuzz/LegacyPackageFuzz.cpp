// A legacy package from bytes: the input is a list of entries "<path>\0<length, 4 bytes big-endian><bytes>";
// each path ("Pages/A/Contents.plist") makes the folders on its way, an empty length with a path ending in "/"
// makes an empty folder. The package is read with the reader's wrapper entry, and what reads is imported with
// `toTNZ` and turned into a new package with `wrapper()`; every failure must be one of their typed errors.
//
//     cmake --preset fuzz && cmake --build --preset fuzz --target LegacyPackageFuzz
//     build/fuzz/bin/LegacyPackageFuzz -max_total_time=600 <corpus folder>
//
// Seeds: `legacy_packages.py --seeds <corpus folder>` writes every package of the generator in this form.

#include "TNProjectConverter/project/Document.h"
#include "TNProjectConverter/reader/LegacyReader.h"
#include "TNProjectConverter/reader/ProjectError.h"

#include "Platform/CodingError.h"
#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/TaskHandle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace TNProjectConverter;

namespace {

std::shared_ptr<Platform::FileWrapper> folderAt(std::shared_ptr<Platform::FileWrapper> root, const std::string& path)
{
    auto folder = root;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            return folder;
        std::string name = path.substr(start, slash - start);
        start = slash + 1;
        if (name.empty())
            continue;
        auto found = folder->fileWrappers().find(name);
        if (found == folder->fileWrappers().end()) {
            auto made = Platform::FileWrapper::directory();
            made->setPreferredFilename(name);
            folder->addFileWrapper(made);
            folder = made;
        } else if (found->second->isDirectory()) {
            folder = found->second;
        } else {
            return nullptr;
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    auto root = Platform::FileWrapper::directory();
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && data[end] != 0)
            ++end;
        std::string path(reinterpret_cast<const char*>(data + at), end - at);
        if (end + 5 > size)
            break;
        std::size_t length = (std::size_t(data[end + 1]) << 24) | (std::size_t(data[end + 2]) << 16) | (std::size_t(data[end + 3]) << 8) | data[end + 4];
        at = end + 5;
        length = std::min(length, size - at);
        auto folder = folderAt(root, path);
        std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        if (folder && !name.empty() && !folder->fileWrappers().count(name)) {
            auto file = Platform::FileWrapper::regularFile(Platform::Data(data + at, data + at + length));
            file->setPreferredFilename(name);
            folder->addFileWrapper(file);
        }
        at += length;
    }
    try {
        auto legacy = Platform::syncWait(TN8Project::from(root, Platform::URL::fileURL("/nonexistent/package.tavrin")));
        // Both page-content modes: the flag only decides whether stacks nodes are kept.
        for (bool importPageContent : { true, false }) {
            auto file = TN8Project::toTNZ(legacy, importPageContent);
            try {
                (void)file.wrapper();
            } catch (const TNZProject::PackageNameError&) {
            } catch (const Platform::EncodingError&) {
            }
        }
    } catch (const TN8Project::ProjectError&) {
    } catch (const TN8Project::ReadError&) {
    } catch (const TN8Project::PageNestingError&) {
    } catch (const Platform::DecodingError&) {
    }
    return 0;
}
