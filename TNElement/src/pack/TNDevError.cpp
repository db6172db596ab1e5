#include "TNElement/TNDevError.h"

namespace TNElement {

namespace {

std::string describe(TNDevError::Kind kind)
{
    using Kind = TNDevError::Kind;
    switch (kind) {
    case Kind::invalidDevPack: return "The dev pack has no valid information";
    case Kind::duplicateSharedTemplateName: return "Two shared templates have the same name";
    case Kind::missingThemeInfo: return "A theme has no info.json";
    case Kind::missingThemeData: return "A theme has no theme.json";
    case Kind::missingThemeTitle: return "A theme has no title";
    case Kind::missingThemeIcon: return "A theme has no icon";
    case Kind::invalidTemplate: return "A template did not compile";
    case Kind::duplicateTemplateName: return "Two templates of an element have the same name";
    case Kind::missingComponentInfo: return "An element has no information";
    case Kind::missingComponentTitle: return "An element has no title";
    case Kind::missingComponentGroup: return "An element has no group";
    case Kind::missingCollectionProperties: return "A collection has no properties";
    case Kind::missingPropertyName: return "A property has no name";
    case Kind::invalidPropertyConfig: return "A property's configuration is invalid";
    case Kind::invalidEnableConfig: return "A property's enable condition is invalid";
    }
    return "Dev pack error";
}

}

TNDevError::TNDevError(Kind kind)
    : std::runtime_error(describe(kind))
    , kind_(kind)
{
}

TNDevError::TNDevError(Kind kind, Platform::URL url)
    : std::runtime_error(describe(kind) + ": " + url.path())
    , kind_(kind)
    , url_(std::move(url))
{
}

TNDevError::TNDevError(Kind kind, std::string propertyName)
    : std::runtime_error(describe(kind) + ": " + propertyName)
    , kind_(kind)
    , propertyName_(std::move(propertyName))
{
}

}
