/*
 * Pins the JSON form of TNElementNode by sending nodes through the Platform encoder and decoder.
 * The first test writes a node, reads it back and writes it again, so a field lost or changed on
 * the way shows as a difference between the two texts. The second feeds hand-written JSON to the
 * decoder and checks where decoding stops or what was read.
 */
#include "TNProjectConverter/stacks/TNElementNode.h"

#include "TNZelvoIL/Context.h"

#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

using namespace TNProjectConverter;

namespace {

std::string json(const TNElementNode& node) { return Platform::JSONEncoder {}.encodeToString(node); }

}

TEST(TNElementNode, RoundTripsAndLeavesAbsentKeysOut)
{
    TNElementNode bare { "n1", std::nullopt, std::nullopt, std::nullopt, TNZelvoIL::Context::make(), {} };
    Platform::JSON form = Platform::JSONEncoder {}.encodeToJSON(bare);
    EXPECT_FALSE(form.contains("parentIdentifier") || form.contains("elementId") || form.contains("nodeRef"));
    // Unlike the three optional fields, empty containers are still written, as an empty object,
    // because the key is required on reading.
    EXPECT_EQ(form["containers"], Platform::JSON::object());
    auto back = Platform::JSONDecoder {}.decode<TNElementNode>(json(bare));
    EXPECT_FALSE(back.parentIdentifier || back.elementId || back.nodeRef);
    EXPECT_EQ(json(back), json(bare));

    // The two container keys differ only in case, so folding case anywhere would merge them. One
    // sets the optional flag, the other leaves it out.
    TNElementNode full { "n2", "n1", "com.dizadivevazezor.text", "GLOBAL", TNZelvoIL::Context::make(),
        { { "content", { { "a", "b", "c" }, true } }, { "Content", { { "z" }, std::nullopt } } } };
    auto again = Platform::JSONDecoder {}.decode<TNElementNode>(json(full));
    EXPECT_EQ(again.containers, full.containers);
    EXPECT_EQ(again.elementId, full.elementId);
    EXPECT_EQ(json(again), json(full));
}

TEST(TNElementNode, RequiredKeysAndUnknownOnes)
{
    auto failure = [](std::string_view text) {
        try {
            Platform::JSONDecoder {}.decode<TNElementNode>(text);
        } catch (const Platform::DecodingError& error) {
            // Compares the place of the error, not its message; an unexpected success gives "read"
            // and fails the comparison.
            return Platform::describe(error.codingPath());
        }
        return std::string("read");
    };
    EXPECT_EQ(failure(R"({"identifier":"x","context":{"values":{}}})"), "containers");
    EXPECT_EQ(failure(R"({"context":{"values":{}},"containers":{}})"), "identifier");
    EXPECT_EQ(failure(R"({"identifier":"x","context":{"values":{}},"containers":{"c":{}}})"), "containers.c.references");
    auto node = Platform::JSONDecoder {}.decode<TNElementNode>(R"({"identifier":"x","extra":1,"context":{"values":{}},"containers":{"c":{"references":[],"more":true}}})");
    EXPECT_TRUE(node.containers.at("c").references.empty());
    EXPECT_FALSE(node.containers.at("c").layoutViewExpanded);
}
