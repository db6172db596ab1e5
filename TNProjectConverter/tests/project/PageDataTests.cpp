#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/PageData.h"

#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace TNProjectConverter;
using namespace TNProjectConverter::TNZProject;

namespace {

// Seeded identifiers, so the written files are exact.
struct SeededIdentifiers {
    int next = 1;
    SeededIdentifiers()
    {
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
    std::ifstream file(std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/expected/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string written(const PageData& data)
{
    return Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(PageContent { data }) + "\n";
}

}

TEST(PageData, RootOnlyAndGalleryTrees)
{
    SeededIdentifiers seeded;
    auto root = PageData::empty();
    EXPECT_EQ(written(root), expected("page-data-root.json"));
    ASSERT_EQ(root.nodes.size(), 1u);

    auto gallery = PageData::gallery("ALBUM-FOLDER");
    EXPECT_EQ(written(gallery), expected("page-data-gallery.json"));
    for (const auto& [identifier, node] : gallery.nodes) {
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
    EXPECT_NE(PageData::empty().rootNodeIdentifier, data.rootNodeIdentifier);
}
