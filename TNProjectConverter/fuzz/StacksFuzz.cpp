// Stacks archives end to end. The first byte picks the mode:
// - even: the rest is a page archive: its top node, every node's attribute step, the element context and the
//   node tree, written as page-data JSON;
// - odd: the rest is "<stacks length, 4 bytes big-endian><stacks archive><image archive>", the pasteboard entry.
// Only the typed decoding error may leave the page reader; the pasteboard entry never throws.
//
//     cmake --preset fuzz && cmake --build --preset fuzz --target StacksFuzz
//     build/fuzz/bin/StacksFuzz -max_total_time=600 <corpus folder>
//
// Seeds: the sk_*.archive files of legacy_fixtures.py, and for the odd mode the same archives behind a 0x01
// byte and a length.

#include "TNProjectConverter/project/PageData.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/stacks/StackConverter.h"

#include "Platform/Diagnostics.h"
#include "Platform/JSONCoding.h"
#include "Platform/TaskHandle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace TNProjectConverter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        Platform::Data bytes(data + 1, data + size);
        std::shared_ptr<ZelvoYHTopNode> top;
        try {
            top = StackConverter::readTopNode(bytes);
        } catch (const Platform::DecodingError&) {
            return 0;
        }
        if (!top)
            return 0;
        std::vector<std::shared_ptr<ZelvoYHNode>> nodes { top };
        for (auto& node : top->allDescendants())
            nodes.push_back(node);
        StackConverter::buildSettingsContextsInline(nodes);
        TNZProject::SiteResources site;
        auto folder = TNZProject::Resource::folder("Page");
        site.store(folder);
        site.root = folder->identifier;
        UntitledSVGCounter counter;
        auto tree = StackConverter::convertNodeTree(*top, &site, *folder, {}, counter);
        TNZProject::PageData page { "tnPAGE", tree.rootNodeIdentifier, std::move(tree.nodes) };
        try {
            (void)Platform::JSONEncoder {}.encodeToString(page);
        } catch (const Platform::EncodingError&) {
            __builtin_trap(); // every stored value must be writable
        }
        return 0;
    }
    if (size < 5)
        return 0;
    std::size_t length = (std::size_t(data[1]) << 24) | (std::size_t(data[2]) << 16) | (std::size_t(data[3]) << 8) | data[4];
    length = std::min(length, size - 5);
    Platform::Data stacks(data + 5, data + 5 + length);
    Platform::Data images(data + 5 + length, data + size);
    (void)Platform::syncWait(StackConverter::unarchivePasteboardData(stacks, images));
    return 0;
}
