/*
 * Checks how custom components made from a title and HTML are stored as JSON, and that the
 * template text built from raw HTML renders back to that same HTML. The first test seeds the
 * identifier source because identifiers end up in the compared fixture. The second compiles and
 * renders the template and needs no fixed identifiers.
 */
#include "TNProjectConverter/project/CustomComponents.h"
#include "TNProjectConverter/project/Identifiers.h"

#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/TNTemplate.h"

#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

#include <TestSupport/TemplateRendering.h>

#include <fstream>
#include <iterator>

using namespace TNProjectConverter;
using namespace TNProjectConverter::TNZProject;

namespace {

// Counts identifiers up from 1 while it lives. The source captures this, so the destructor must
// unhook it before next goes away.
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
    // A missing file reads as an empty string, so the comparison fails, not the reader.
    std::ifstream file(std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/expected/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}

TEST(CustomComponents, StoreWithComponentsOfOneTitle)
{
    SeededIdentifiers seeded;
    CustomComponents store;
    EXPECT_EQ(Platform::JSONEncoder {}.encodeToString(store), R"({"components":{}})");
    auto first = CustomComponent::fromPage("About", "<p>About us</p>");
    auto second = CustomComponent::fromPage("About", "");
    EXPECT_NE(first.identifier, second.identifier);
    EXPECT_EQ(second.files.front().content, "");
    store.components.emplace(first.identifier, first);
    store.components.emplace(second.identifier, second);
    std::string written = Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(store) + "\n";
    EXPECT_EQ(written, expected("custom-components.json"));
    auto json = Platform::JSONEncoder {}.encodeToJSON(first);
    EXPECT_EQ(json.size(), 13u);
    for (const auto& file : json["files"])
        EXPECT_EQ(file["kind"].begin().value(), Platform::JSON::object());
}

TEST(CustomComponents, TemplateRendersToTheLegacyHTMLExactly)
{
    // The page holds template syntax of its own and the context defines name and x, so an
    // unescaped brace would turn {{name}} into NOT or drop the {{#if x}} markers.
    const std::string html = "<script>var t = '{{name}}'; var u = \"}}\";</script>\n<p>{{#if x}}kept{{/if}} \\{{ and { and {{{triple}}} {{{{</p>";
    auto component = CustomComponent::fromPage("Templates", html);
    auto compiled = TestSupport::compileTemplate(component.files.front().content);
    auto context = TestSupport::contextFromJSON(R"({"name":"NOT","x":true})", "publish");
    EXPECT_EQ(TestSupport::renderWithPortals(*compiled, *context), html);
}
