#pragma once

#include <Platform/Forward.h>
#include <Platform/URL.h>

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace TNZelvoExtensions {

/// A link the user set on an element property: where it points, whether it opens a new window, and further
/// attributes of the link element.
struct TNLinkInfo {
    /// Where a link points. JSON form: an object with exactly one member named after the case, whose value
    /// is an object holding the payload ({"page":{"pageId":"p1","anchor":"top"}}).
    struct LinkType {
        struct NoLink {
            friend bool operator==(const NoLink&, const NoLink&) = default;
        };
        struct Plain {
            std::string text;
            friend bool operator==(const Plain&, const Plain&) = default;
        };
        struct Page {
            std::string pageId;
            std::optional<std::string> anchor;
            friend bool operator==(const Page&, const Page&) = default;
        };
        struct Resource {
            std::string resourceId;
            friend bool operator==(const Resource&, const Resource&) = default;
        };
        struct Url {
            Platform::URL url;
            friend bool operator==(const Url&, const Url&) = default;
        };

        std::variant<NoLink, Plain, Page, Resource, Url> value;

        static LinkType noLink() { return { NoLink {} }; }
        static LinkType plain(std::string text) { return { Plain { std::move(text) } }; }
        static LinkType page(std::string pageId, std::optional<std::string> anchor) { return { Page { std::move(pageId), std::move(anchor) } }; }
        static LinkType resource(std::string resourceId) { return { Resource { std::move(resourceId) } }; }
        static LinkType url(Platform::URL url) { return { Url { std::move(url) } }; }

        friend bool operator==(const LinkType&, const LinkType&) = default;

        /// Members with other names than the five cases are ignored; not exactly one case member is a
        /// typeMismatch "Invalid number of keys found, expected one.". Throws Platform::DecodingError.
        static LinkType decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    LinkType linkType;
    bool opensNewWindow = true;
    std::map<std::string, std::string> attributes;

    /// The "target" attribute when there is one (even empty), else "_blank" when opening a new window, else "".
    std::string target() const;

    friend bool operator==(const TNLinkInfo&, const TNLinkInfo&) = default;

    /// "linkType", "opensNewWindow" and "attributes" are all required. Throws Platform::DecodingError.
    static TNLinkInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
