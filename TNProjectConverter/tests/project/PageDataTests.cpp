/*
 * Checks page data trees and their JSON two ways: against stored fixture files, and against the
 * general JSON encoder, whose text the dedicated page writer must repeat byte for byte. A seeded
 * identifier source makes the trees repeatable, so it must be in place before a tree is built. The
 * comparison runs over plain, gallery, hand-made and converted legacy pages in several output
 * formats.
 */
#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/PageData.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/stacks/StackConverter.h"

#include "support/LegacyFixtures.h"

#include "TNZelvoIL/Context.h"

#include "Platform/Diagnostics.h"

#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

using namespace TNProjectConverter;
using namespace TNProjectConverter::TNZProject;

namespace {

// Seeded identifiers, so the written files are exact.
struct SeededIdentifiers {
    // Counts on through the object's life, so the numbers depend on the order in which trees are
    // built.
    int next = 1;
    SeededIdentifiers()
    {
        // The source holds a pointer to this object, which therefore must stay where it is while
        // identifiers are drawn. The first text drawn is "00000000-0000-4000-8000-000000000001",
        // 36 characters.
        setIdentifierSource([this] {
            char text[40];
            std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", next++);
            return std::string(text);
        });
    }
    ~SeededIdentifiers() { setIdentifierSource(nullptr); }
};

std::string expected(const std::string& name)
{
    // Binary mode keeps line ends as stored. A file that does not open reads as an empty string,
    // which shows up as a failed comparison.
    std::ifstream file(std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/expected/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string written(const PageData& data)
{
    // The encoder ends without a line break, while the stored files have one.
    return Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(PageContent { data }) + "\n";
}

}

TEST(PageData, RootOnlyAndGalleryTrees)
{
    SeededIdentifiers seeded;
    auto root = PageData::empty();
    EXPECT_EQ(written(root), expected("page-data-root.json"));
    ASSERT_EQ(root.nodes.size(), 1u);

    // The counter is not reset after the first tree, so the gallery's expected file holds the
    // numbers that follow on from it.
    auto gallery = PageData::gallery("ALBUM-FOLDER");
    EXPECT_EQ(written(gallery), expected("page-data-gallery.json"));
    for (const auto& [identifier, node] : gallery.nodes) {
        // 38 is "tn" plus the 36 characters of a UUID's text.
        EXPECT_EQ(identifier.size(), 38u);
        EXPECT_EQ(identifier.rfind("tn", 0), 0u);
        EXPECT_EQ(identifier.find('-'), std::string::npos);
        if (identifier != gallery.rootNodeIdentifier)
            EXPECT_FALSE(node.parentIdentifier);
    }
}

TEST(PageData, RandomIdentifiersHaveTheNodeForm)
{
    auto data = PageData::empty();
    EXPECT_EQ(data.identifier.size(), 38u);
    EXPECT_EQ(data.identifier.find('-'), std::string::npos);
    // No seed is set here, so two trees made one after the other must differ.
    EXPECT_NE(PageData::empty().rootNodeIdentifier, data.rootNodeIdentifier);
    // A version 4 UUID's text, '_' for '-'.
    EXPECT_TRUE(std::regex_match(newNodeIdentifier(), std::regex("tn[0-9A-F]{8}_[0-9A-F]{4}_4[0-9A-F]{3}_[89AB][0-9A-F]{3}_[0-9A-F]{12}")));
}

// The page writer gives JSONEncoder's text to the byte, compact and pretty, for the page data and the file.
TEST(PageData, WrittenPagesMatchTheEncoder)
{
    using Platform::OutputFormatting;
    SeededIdentifiers seeded;
    std::vector<std::pair<std::string, PageData>> pages { { "root", PageData::empty() }, { "gallery", PageData::gallery("ALBUM-FOLDER") } };

    PageData edges { "tnPAGE", "tnROOT", {} };
    // The two child names are the keys of the nodes added below: one needs a quote and a backslash
    // escaped, the other has letters outside ASCII and a slash.
    edges.nodes.emplace("tnROOT", PageData::rootNode("tnROOT", { "tn\"q\\", "tné/ü" }));
    TNElementNode odd;
    odd.identifier = "tn\"q\\";
    odd.parentIdentifier = "tnROOT";
    // The hex escape ends before the "t", so this is the control character 1, "tab", a real tab
    // and "here".
    odd.elementId = "com.example.\x01tab\there";
    // Empty text, as opposed to no value at all.
    odd.nodeRef = "";
    odd.context = TNZelvoIL::Context::make();
    odd.context->setValue<std::string>("title", "Line\nbreak \xF0\x9F\x98\x80");
    // 0.1f has no exact binary form; widened to double before printing it would read
    // 0.10000000149011612.
    odd.context->setValue<float>("ratio", 0.1f);
    // One container has no references but a set flag, the next has a reference but no flag, so
    // both the empty list and the missing value are written.
    odd.containers.emplace("empty", TNElementContainer { {}, false });
    odd.containers.emplace("plain", TNElementContainer { { "a" }, std::nullopt });
    edges.nodes.emplace(odd.identifier, odd);
    TNElementNode bare;
    bare.identifier = "tné/ü"; // no context: written as a new empty one, as the encoder does
    edges.nodes.emplace(bare.identifier, bare);
    pages.emplace_back("edges", edges);
    pages.emplace_back("no nodes", PageData { "tnPAGE", "", {} });

    {
        Platform::ScopedDiagnosticsSink quiet([](std::string_view) { });
        auto top = StackConverter::readTopNode(LegacyFixtures::archive("sk_page"));
        ASSERT_TRUE(top);
        std::vector<std::shared_ptr<ZelvoYHNode>> nodes { top };
        // The descendants do not include the node itself, which is why the list starts with it.
        for (auto& node : top->allDescendants())
            nodes.push_back(node);
        // The contexts are filled in before the tree is converted.
        StackConverter::buildSettingsContextsInline(nodes);
        SiteResources site;
        auto folder = Resource::folder("Page");
        site.store(folder);
        site.root = folder->identifier;
        UntitledSVGCounter counter;
        auto tree = StackConverter::convertNodeTree(*top, &site, *folder, {}, counter);
        ASSERT_GT(tree.nodes.size(), 3u);
        // This moves the nodes out of the tree, so their count is checked first.
        pages.emplace_back("stacks page", PageData { "tnPAGE", tree.rootNodeIdentifier, std::move(tree.nodes) });
    }

    auto text = [](const Platform::Data& data) { return std::string(data.begin(), data.end()); };
    for (const auto& [name, page] : pages) {
        for (auto formatting : { OutputFormatting::compact, OutputFormatting::prettyPrinted, OutputFormatting::prettyPrinted | OutputFormatting::sortedKeys }) {
            // A failure then names the page and the number of the format.
            SCOPED_TRACE(name + " " + std::to_string(static_cast<unsigned>(formatting)));
            Platform::JSONEncoder encoder { formatting };
            EXPECT_EQ(text(encodedPageData(page, formatting)), encoder.encodeToString(page));
            EXPECT_EQ(text(encodedPageFile(PageContent { page }, formatting)), encoder.encodeToString(PageContent { page }));
        }
    }

    // Text that is no UTF-8 is refused as the encoder refuses it.
    PageData broken = PageData::empty();
    // 0xC3 opens a two-byte UTF-8 sequence, but "(" cannot continue it.
    broken.nodes.begin()->second.containers["content"].references.push_back("\xC3(");
    for (auto formatting : { OutputFormatting::compact, OutputFormatting::prettyPrinted })
        EXPECT_THROW(encodedPageFile(PageContent { broken }, formatting), Platform::EncodingError);
}
