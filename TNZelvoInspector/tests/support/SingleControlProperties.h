#pragma once

// Properties of the single-control kinds, as JSON, for the model and row tests.

#include "support/ControlProperties.h"

#include <string>
#include <utility>
#include <vector>

namespace TNZelvoInspectorTests {

/// (title, value) entries of a select; `kind` "select" or "segmented" (whose entries also name `icon`).
inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> choiceProperty(const std::string& kind,
    const std::vector<std::vector<std::string>>& entries, bool responsive = true, const std::string& title = "Align")
{
    std::string list;
    for (const auto& entry : entries) {
        if (!list.empty())
            list += ",";
        list += R"({"title":")" + entry[0] + R"(","value":{"S":")" + entry[1] + "\"}";
        if (kind == "segmented")
            list += R"(,"icon":")" + (entry.size() > 2 ? entry[2] : std::string()) + "\"";
        list += "}";
    }
    return property(header(kind, responsive, false, title) + ",\"" + kind + R"(":{"propertyName":"align","items":[)" + list + "]}}");
}

struct SliderSettings {
    float min = 0;
    float max = 100;
    bool round = false;
    float ticks = 0;
    std::string units;
    bool snap = false;
    /// (value, title) stops; none for a numeric slider.
    std::optional<std::vector<std::pair<std::string, std::string>>> stops = std::nullopt;
};

inline std::string floatJSON(float value)
{
    std::string text = std::to_string(value);
    return R"({"F":)" + text + "}";
}

inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> sliderProperty(const SliderSettings& s, bool responsive = true)
{
    std::string content;
    if (s.stops) {
        content = R"(,"content":[)";
        bool first = true;
        for (const auto& [value, title] : *s.stops) {
            content += std::string(first ? "" : ",") + R"({"value":")" + value + R"(","title":")" + title + "\"}";
            first = false;
        }
        content += "]";
    }
    return property(header("slider", responsive, false, "Size") + R"(,"slider":{"propertyName":"size","min":)" + floatJSON(s.min)
        + R"(,"max":)" + floatJSON(s.max) + R"(,"round":{"B":)" + (s.round ? "true" : "false") + R"(},"ticks":)" + floatJSON(s.ticks)
        + R"(,"units":{"S":")" + s.units + R"("},"snap":{"B":)" + (s.snap ? "true" : "false") + "}" + content + "}}");
}

/// A link property; `subtitle` none leaves the key out.
inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> linkProperty(std::optional<std::string> subtitle = std::nullopt)
{
    return property(header("link", false, false, "Link") + R"(,"link":{"propertyName":"link")"
        + (subtitle ? R"(,"subtitle":")" + *subtitle + "\"" : std::string()) + "}}");
}

inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> collectionProperty(std::optional<std::string> title = "Slides")
{
    std::string json = R"({"identifier":"P","responsive":false,"kind":"collection","collection":{"identifier":"slides"})";
    if (title)
        json += R"(,"title":")" + *title + "\"";
    return property(json + "}");
}

/// "heading", "information", "divider" or "detail" (the last under the key "open").
inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> staticProperty(const std::string& kind, const std::string& title = "Details")
{
    const std::string payload = kind == "detail" ? R"({"propertyName":"open"})" : "{}";
    // The information kind is named "info"; its payload "information".
    return property(header(kind == "information" ? "info" : kind, false, false, title) + ",\"" + kind + "\":" + payload + "}");
}

}
