#pragma once

// Theme colour and theme pop-up properties, and a theme filled with strips, families, typographies and text
// styles, for the theme value model and row tests.

#include "support/InspectorFixture.h"

#include <TNTailwind/theme/ColorStrip.h>
#include <TNTailwind/theme/FontFamily.h>
#include <TNTailwind/theme/FontStyle.h>
#include <TNTailwind/theme/Typography.h>

#include <string>
#include <vector>

namespace TNZelvoInspectorTests {

/// `kind` "themeColor", "themeFont", "themeTypography" or "themeTextStyle", under the key "key".
inline std::shared_ptr<const TNElement::TNElementPropertyProtocol> themeProperty(const std::string& kind, bool responsive = true,
    const std::string& title = "Tint")
{
    return property(R"({"identifier":"T","title":")" + title + R"(","responsive":)" + (responsive ? "true" : "false") + R"(,"kind":")" + kind
        + R"(",")" + kind + R"(":{"propertyName":"key"}})");
}

inline std::shared_ptr<TNTailwind::ColorStrip> strip(const std::string& name, const std::string& colour = "#3366cc")
{
    return std::make_shared<TNTailwind::ColorStrip>(name, colour);
}

inline std::shared_ptr<TNTailwind::FontFamily> family(const std::string& name) { return std::make_shared<TNTailwind::FontFamily>(name, "Arial"); }

inline std::shared_ptr<TNTailwind::FontStyle> textStyle(const std::string& name) { return std::make_shared<TNTailwind::FontStyle>(name, 1.0); }

}
