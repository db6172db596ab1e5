/*
 * Assembles JSON for properties that hold a list of sub-items or a text field and hands it to
 * property() for decoding. header() writes the common members and leaves the outer object open;
 * each builder then appends the part for its kind and closes the braces. Texts are inserted
 * unescaped, so names and titles must not contain quotes or backslashes.
 */
#pragma once

// Properties of the list kinds, as JSON, for the control tests.

#include "support/InspectorFixture.h"

#include <string>
#include <vector>

namespace TNZelvoInspectorTests {

// The name serves as both the id and the property name. The icon is written for buttons only.
struct SubItem {
    std::string name;
    std::optional<std::string> subtitle = std::nullopt;
    std::int64_t icon = 0;
};

inline std::string subtitleJSON(const SubItem& item)
{
    // Starts with its own comma, so it has to follow another member; an absent subtitle adds
    // nothing.
    return item.subtitle ? R"(,"subtitle":")" + *item.subtitle + "\"" : std::string();
}

/// The enable rule "mode != 'plain'" when `enableRule`.
inline std::string header(const std::string& kind, bool responsive, bool enableRule, const std::string& title)
{
    return R"({"identifier":"P","title":")" + title + R"(","responsive":)" + (responsive ? "true" : "false")
        + (enableRule ? R"(,"enable":{"property":"mode","op":"!=","round":false,"value":{"S":"plain"}})" : "") + R"(,"kind":")" + kind + "\"";
}

inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> buttonsProperty(const std::string& style, bool radio,
    const std::vector<SubItem>& buttons, bool responsive = true, bool enableRule = false, const std::string& title = "Style")
{
    std::string list;
    for (const auto& button : buttons) {
        if (!list.empty())
            list += ",";
        list += R"({"id":")" + button.name + R"(","propertyName":")" + button.name + R"(","fontAwesomeIcon":)" + std::to_string(button.icon)
            + subtitleJSON(button) + R"(,"falseValue":{"B":false},"trueValue":{"B":true}})";
    }
    return property(header("buttons", responsive, enableRule, title) + R"(,"buttons":{"propertyName":"x","radio":)" + (radio ? "true" : "false")
        + R"(,"style":")" + style + R"(","buttons":[)" + list + "]}}");
}

/// "inputs", "numbers" or "colors".
inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> listProperty(const std::string& kind, const std::vector<SubItem>& items,
    bool responsive = true, bool enableRule = false, const std::string& title = "Size")
{
    std::string list;
    for (const auto& item : items) {
        if (!list.empty())
            list += ",";
        list += R"({"id":")" + item.name + R"(","propertyName":")" + item.name + "\"" + subtitleJSON(item)
            + (kind == "numbers" ? R"(,"min":{"I":0},"max":{"I":100},"round":false)" : "") + "}";
    }
    // The kind names both the object and the list inside it, as in
    // "numbers":{"propertyName":"x","units":"px","numbers":[...]}. Any extra text must therefore
    // end with a comma.
    std::string extra;
    if (kind == "numbers")
        extra = R"("units":"px",)";
    else if (kind == "colors")
        extra = R"("allowsOpacity":true,"prefix":{"S":""},)";
    return property(header(kind, responsive, enableRule, title) + ",\"" + kind + R"(":{"propertyName":"x",)" + extra + "\"" + kind + R"(":[)" + list
        + "]}}");
}

inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> multiProperty(std::int64_t size, bool responsive = true)
{
    // The size goes in as a bare number, and this kind gets no enable rule.
    return property(header("multi", responsive, false, "Text") + R"(,"multi":{"propertyName":"text","size":)" + std::to_string(size) + "}}");
}

}
