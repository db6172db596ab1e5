#pragma once

// Value types of the new project model that the legacy records already produce.

#include "Platform/Forward.h"

#include <string>

namespace TNProjectConverter {

/// One meta tag of a page: `template_` is the tag's markup, which may hold "{{name}}" and "{{content}}".
struct TNMetaTag {
    std::string name;
    std::string content;
    std::string template_;

    TNMetaTag() = default;
    TNMetaTag(std::string name, std::string content, std::string templateText)
        : name(std::move(name))
        , content(std::move(content))
        , template_(std::move(templateText))
    {
    }

    /// Keys "name", "content" and "template".
    static TNMetaTag decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;

    bool operator==(const TNMetaTag&) const = default;
};

namespace TNZProject {

/// A page's text encoding; coded as its raw value.
enum class Encoding : int {
    western = 0,
    unicode = 1,
    japanese = 2,
};

}

}

template <>
struct Platform::Coding<TNProjectConverter::TNZProject::Encoding> {
    static TNProjectConverter::TNZProject::Encoding decode(const Platform::Decoder&);
    static void encode(Platform::Encoder&, TNProjectConverter::TNZProject::Encoding);
};
