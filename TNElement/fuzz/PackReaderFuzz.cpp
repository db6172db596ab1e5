// The pack reader on an arbitrary package held in memory, then every lazy read of every element and shared
// template: a pack or an error, never a crash.
//
// Input: one mode byte (even: the children as given; odd: every file sealed here with the fuzz key, so
// mutations reach the JSON readers behind the envelope), then entries of a path, a NUL, a two-byte
// big-endian length and that many bytes. A path's components become folders; "a/b/" makes a folder.
#include "TNElement/Pack.h"
#include "TNElement/PackChildren.h"

#include <TNZelvoExtensions/TNZelvoEncryption.h>
#include <TNZelvoIL/Context.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace TNElement;

namespace {

// For fuzzing only: no pack is sealed with it.
const TNZelvoExtensions::EncryptionKey fuzzKey { "f0e1d2c3b4a5968778695a4b3c2d1e0f00112233445566778899aabbccddeeff", "000000000000000000000000" };

void place(Platform::FileWrapper& root, const std::string& path, Platform::Data bytes, bool seal)
{
    Platform::FileWrapper* folder = &root;
    std::size_t start = 0;
    while (true) {
        auto slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!isChildName(name))
            return;
        auto existing = childNamed(*folder, name);
        if (slash == std::string::npos || slash + 1 == path.size()) {
            if (existing)
                return;
            auto child = slash == std::string::npos
                ? Platform::FileWrapper::regularFile(seal ? TNZelvoExtensions::encrypted(bytes, fuzzKey) : std::move(bytes))
                : Platform::FileWrapper::directory();
            setChild(*folder, name, child);
            return;
        }
        if (!existing) {
            existing = Platform::FileWrapper::directory();
            setChild(*folder, name, existing);
        }
        if (!existing->isDirectory())
            return;
        folder = existing.get();
        start = slash + 1;
    }
}

template <typename F>
void attempt(F&& read)
{
    try {
        read();
    } catch (const std::exception&) {
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    bool seal = data[0] & 1;
    auto root = Platform::FileWrapper::directory();
    std::size_t at = 1;
    while (at < size) {
        std::size_t end = at;
        while (end < size && data[end] != 0)
            ++end;
        if (end + 3 > size)
            break;
        std::string path(reinterpret_cast<const char*>(data + at), end - at);
        std::size_t length = (std::size_t(data[end + 1]) << 8) | data[end + 2];
        std::size_t begin = end + 3;
        length = std::min(length, size - begin);
        place(*root, path, Platform::Data(data + begin, data + begin + length), seal);
        at = begin + length;
    }

    std::shared_ptr<Pack> pack;
    try {
        pack = Pack::read(root, Platform::URL::fileURL("/fuzz/Fuzz.zelvopack"), fuzzKey);
    } catch (const std::exception&) {
        return 0;
    }
    for (const auto& entry : pack->elements()) {
        const auto& element = entry.second;
        attempt([&] {
            for (const auto& record : element->templates())
                attempt([&] { record->compiledTemplate(); });
        });
        attempt([&] { element->assets(); });
        attempt([&] { element->customLibraries(); });
        attempt([&] {
            for (const auto& collection : element->collections()) {
                collection->items();
                collection->propertyGroups();
            }
        });
        attempt([&] { element->propertyGroups(); });
        attempt([&] { element->defaultValues(); });
        attempt([&] { element->defaultContext(); });
        attempt([&] { element->hooks(); });
        attempt([&] { element->mcpCuratedCatalog(); });
        attempt([&] { element->bannerLayers(); });
        attempt([&] {
            auto context = TNZelvoIL::Context::make();
            element->dropzoneIds(*context);
        });
    }
    for (const auto& record : pack->sharedTemplates())
        attempt([&] { record->compiledTemplate(); });
    if (auto prefabs = pack->rootPrefabNode()) {
        for (const auto& node : prefabs->allNodes()) {
            if (node->item)
                attempt([&] { pack->genericItemContent(node->item->itemIdentifier, node->item->kind); });
        }
    }
    return 0;
}
