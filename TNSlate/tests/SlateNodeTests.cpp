/*
 * Fixes how loosely typed JSON members are read: what makes a node a leaf, which values switch a
 * flag on, and when a member counts as text, children or an object. Members of the wrong kind are
 * treated as absent instead of raising an error.
 */
#include "TNSlate/SlateNode.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;
namespace SlateNode = TNSlate::SlateNode;

TEST(SlateNode, ReadingRules)
{
    EXPECT_FALSE(SlateNode::isLeaf(json::parse(R"({"text":5})")));
    EXPECT_TRUE(SlateNode::isLeaf(json::parse(R"({"type":"paragraph","text":"","children":[]})")));
    EXPECT_FALSE(SlateNode::isLeaf(json::parse(R"(["text"])")));

    // Numbers other than zero are on, negative ones included, but the string "true" is off.
    const std::pair<const char*, bool> flags[] = {
        { "true", true }, { "1", true }, { "-2.5", true }, { "0", false }, { "0.0", false }, { "false", false },
        { "\"true\"", false }, { "null", false }, { "{}", false },
    };
    for (const auto& [value, on] : flags) {
        json flag = json::parse(value);
        EXPECT_EQ(SlateNode::flag(&flag), on) << value;
    }
    EXPECT_FALSE(SlateNode::flag(nullptr));

    // A whole floating-point number loses its fraction, so 500.0 and 500 read alike. The last row
    // lies above the signed 64-bit range and must not wrap.
    const std::pair<const char*, const char*> strings[] = {
        { "\"500\"", "500" }, { "500", "500" }, { "500.0", "500" }, { "-3", "-3" }, { "2.5", "2.5" }, { "18446744073709551615", "18446744073709551615" },
    };
    for (const auto& [value, text] : strings) {
        json member = json::parse(value);
        TNSlate::MemberText read(&member);
        EXPECT_TRUE(read.present());
        EXPECT_EQ(read.view(), text) << value;
    }
    json boolean = true;
    EXPECT_FALSE(TNSlate::MemberText(&boolean).present());
    EXPECT_TRUE(TNSlate::MemberText(nullptr).empty());

    json node = json::parse(R"({"type":7,"children":{"x":1},"link":"https://x"})");
    // A numeric type is still readable as text, while an object under children yields no children.
    EXPECT_EQ(SlateNode::type(node).view(), "7");
    EXPECT_EQ(SlateNode::children(node), nullptr);
    EXPECT_EQ(SlateNode::object(SlateNode::member(node, "link")), nullptr);
}
