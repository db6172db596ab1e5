/*
 * Turns archived clipboard data of copied stacks into a page of element nodes and checks the
 * result. paste() feeds a fixture archive, with or without image data, to the converter and waits;
 * decode() parses the returned JSON so that the tests can look up nodes by identifier. The last
 * two tests compare the pooled and the inline way of building settings contexts, and run many
 * conversions at once to show that image tables don't mix between decodings.
 */
#include "TNProjectConverter/stacks/StackConverter.h"

#include "support/LegacyFixtures.h"

#include "TNZelvoIL/Context.h"

#include "Platform/JSONCoding.h"
#include "Platform/TaskHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace TNProjectConverter;
using TNZelvoIL::ContextValue;

namespace {

// Without an images name the converter gets no image data at all, which is a different input from
// unreadable image data.
std::optional<StackConverter::ConvertedElementInfo> paste(const std::string& stacks, std::optional<std::string> images = std::nullopt)
{
    return Platform::syncWait(StackConverter::unarchivePasteboardData(LegacyFixtures::archive(stacks),
        images ? std::optional<Platform::Data>(LegacyFixtures::archive(*images)) : std::nullopt));
}

struct Decoded {
    Platform::JSON page;
    std::map<std::string, TNElementNode> nodes;
};

Decoded decode(const Platform::Data& nodeData)
{
    std::string text(nodeData.begin(), nodeData.end());
    Decoded decoded { Platform::JSON::parse(text), {} };
    // The page stays raw JSON for checks on its top-level keys, while the nodes are dumped to text
    // again and decoded into their real type, which also shows that the decoder accepts them.
    decoded.nodes = Platform::JSONDecoder {}.decode<std::map<std::string, TNElementNode>>(decoded.page["nodes"].dump());
    return decoded;
}

}

TEST(StacksPasteboard, CopiedColumnsBecomeElementNodes)
{
    auto info = paste("sk_pasteboard", "sk_images_map");
    ASSERT_TRUE(info);
    auto decoded = decode(info->nodeData);
    EXPECT_EQ(decoded.page["rootNodeIdentifier"], info->rootNodeIdentifier);
    EXPECT_TRUE(decoded.page["identifier"].get<std::string>().starts_with("tn"));
    ASSERT_EQ(decoded.nodes.size(), 3u) << "the columns, the image and the site image; the text lives in its parent";

    const TNElementNode& root = decoded.nodes.at(info->rootNodeIdentifier);
    EXPECT_EQ(root.elementId, "com.dizadivevazezor.grid");
    EXPECT_FALSE(root.parentIdentifier);
    auto values = root.context->dangerouslyGetValues();
    EXPECT_EQ(values.at("c:image:0:assetFilename"), ContextValue::string("photo.png"));
    EXPECT_EQ(values.at("c:image:0:filename"), ContextValue::string("files/photo.png"));
    EXPECT_EQ(values.at("image"), ContextValue::string(""));
    EXPECT_EQ(values.at("title"), ContextValue::string("Columns"));
    EXPECT_EQ(values.at("gap"), ContextValue::integer(12));
    EXPECT_EQ(values.at("columns").kind(), ContextValue::Kind::responsive);

    // A multiset, because two nodes share the image element id; a plain set would pass with one of
    // them missing.
    std::multiset<std::string> kinds;
    for (const auto& [identifier, node] : decoded.nodes) {
        kinds.insert(*node.elementId);
        if (identifier != info->rootNodeIdentifier)
            EXPECT_EQ(node.parentIdentifier, info->rootNodeIdentifier);
    }
    EXPECT_EQ(kinds, (std::multiset<std::string> { "com.dizadivevazezor.grid", "com.dizadivevazezor.image", "com.dizadivevazezor.image" }));

    ASSERT_EQ(info->images.size(), 2u);
    EXPECT_EQ(info->images.at("img1").absoluteString(), "file:///tmp/photo.png");
}

TEST(StacksPasteboard, RootContainerListsOnlyConvertedNodes)
{
    auto info = paste("sk_pasteboard");
    ASSERT_TRUE(info);
    auto decoded = decode(info->nodeData);
    // The loop checks one direction: what a container lists must exist among the nodes. A node
    // missing from the containers would not show here.
    const TNElementNode& root = decoded.nodes.at(info->rootNodeIdentifier);
    // The two-column row keeps its "content" container: the text child was not converted and is pruned.
    for (const auto& [name, container] : root.containers)
        for (const auto& reference : container.references)
            EXPECT_TRUE(decoded.nodes.count(reference)) << name << " " << reference;
    EXPECT_TRUE(info->images.empty());
}

TEST(StacksPasteboard, CasesWithoutAResult)
{
    struct Row {
        const char* what;
        std::optional<Platform::Data> stacks;
    } rows[] = {
        { "bytes that are no archive", Platform::Data { 'x', 'y' } },
        { "an empty list", LegacyFixtures::archive("sk_pasteboard_empty") },
        { "a list of strings", LegacyFixtures::archive("sk_pasteboard_strings") },
        { "a single node, not a list", LegacyFixtures::archive("sk_bare") },
    };
    // These inputs must give an empty result and not an exception, which would fail the test.
    for (const Row& row : rows)
        EXPECT_FALSE(Platform::syncWait(StackConverter::unarchivePasteboardData(*row.stacks, std::nullopt))) << row.what;

    auto twoRoots = paste("sk_pasteboard_two_roots");
    ASSERT_TRUE(twoRoots);
    EXPECT_EQ(decode(twoRoots->nodeData).nodes.size(), 1u) << "only the first root";

    auto strings = paste("sk_pasteboard", "sk_images_strings");
    ASSERT_TRUE(strings);
    EXPECT_TRUE(strings->images.empty()) << "image data of strings gives an empty map";
    // Unreadable image data costs just the images: the stacks still convert, with an empty map.
    auto garbage = Platform::syncWait(StackConverter::unarchivePasteboardData(LegacyFixtures::archive("sk_pasteboard"), Platform::Data { 1, 2, 3 }));
    ASSERT_TRUE(garbage);
    EXPECT_TRUE(garbage->images.empty());
}

TEST(StacksPasteboard, SettingsStepsOnThePoolMatchInline)
{
    // Enough nodes to leave the inline path: the same contexts either way.
    std::vector<std::shared_ptr<ZelvoYHNode>> pooled, inlined;
    // Three times the threshold keeps the list above it even if the constant changes.
    for (std::size_t index = 0; index < StackConverter::inlineSettingsThreshold * 3; ++index) {
        for (auto* list : { &pooled, &inlined }) {
            // Each list gets its own nodes, since building stores the context in the node; shared
            // nodes would be compared with themselves.
            auto node = std::make_shared<ZelvoYHNode>();
            node->userTitle = "n" + std::to_string(index);
            node->custom = Platform::AnyValue::Dictionary { { "i", Platform::AnyValue(static_cast<std::int64_t>(index)) } };
            list->push_back(node);
        }
    }
    pooled.push_back(pooled.front()); // listed twice: prepared once
    Platform::syncWait(StackConverter::buildSettingsContexts(pooled));
    StackConverter::buildSettingsContextsInline(inlined);
    // The bound is the inlined list, as the pooled one has an extra entry at its end.
    for (std::size_t index = 0; index < inlined.size(); ++index) {
        auto a = pooled[index]->context->dangerouslyGetValues();
        auto b = inlined[index]->context->dangerouslyGetValues();
        EXPECT_EQ(a, b) << index;
    }
}

TEST(StacksPasteboard, ConcurrentConversionsKeepTheirOwnTables)
{
    constexpr int threads = 8;
    constexpr int rounds = 400;
    auto pageBytes = LegacyFixtures::archive("sk_page_site");
    auto stacksBytes = LegacyFixtures::archive("sk_pasteboard");
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because the workers are joined before these locals
        // go.
        workers.emplace_back([&, thread] {
            StacksDecodingContext context;
            std::string own = "R-" + std::to_string(thread);
            // Each thread maps the same image uid to its own resource id, so a table shared
            // between threads would show up as another thread's id.
            context.siteImages = std::make_shared<const StacksDecodingContext::SiteImageMap>(StacksDecodingContext::SiteImageMap { { "img1", own } });
            for (int round = 0; round < rounds; ++round) {
                auto top = StackConverter::readTopNode(pageBytes, context);
                auto site = std::dynamic_pointer_cast<ZelvoYHSiteImageNode>(top->allDescendants().back());
                if (!site || site->resourceId != own)
                    ++wrong;
                // A conversion with no site images passed in runs between the reads, so it gets
                // the chance to disturb the table that the next read relies on.
                auto info = Platform::syncWait(StackConverter::unarchivePasteboardData(stacksBytes, std::nullopt));
                if (!info || decode(info->nodeData).nodes.size() != 3)
                    ++wrong;
            }
        });
    }
    // The failure count is checked after the joins, once no worker can add to it.
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
}
