/*
 * Converts links and their settings to and from keyed JSON. A link kind is written as an object
 * with one case name as its key, and the nested object under that key holds the fields of the
 * case. Decoding first settles which case name is present and then reads its payload; encoding
 * visits the stored variant and writes the same shape, so both sides have to change together.
 * TNLinkInfo carries the link kind along with its window flag and attribute map.
 */
#include "TNZelvoExtensions/TNLinkInfo.h"

#include <Platform/JSONCoding.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace TNZelvoExtensions {

using LinkType = TNLinkInfo::LinkType;

namespace {

// Each name needs its own test in decode, because a name without one would fall through to the url
// case at the end.
constexpr std::array<std::string_view, 5> caseNames { "noLink", "plain", "page", "resource", "url" };

}

LinkType LinkType::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    std::optional<std::string> found;
    std::size_t count = 0;
    // Keys outside caseNames are skipped, so "page" next to an unrelated key still decodes, while
    // an empty object (count 0) or "page" together with "url" (count 2) throws.
    for (const auto& key : c.allKeys()) {
        if (std::find(caseNames.begin(), caseNames.end(), key) != caseNames.end()) {
            found = key;
            ++count;
        }
    }
    if (count != 1)
        throw Platform::DecodingError(Platform::DecodingError::Kind::typeMismatch, decoder.codingPath(),
            "Invalid number of keys found, expected one.");

    auto payload = c.nestedContainer(*found);
    if (*found == "noLink")
        return noLink();
    if (*found == "plain")
        return plain(payload.decode<std::string>("text"));
    if (*found == "page")
        return page(payload.decode<std::string>("pageId"), payload.decodeIfPresent<std::string>("anchor"));
    if (*found == "resource")
        return resource(payload.decode<std::string>("resourceId"));
    return url(payload.decode<Platform::URL>("url"));
}

void LinkType::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    std::visit(
        [&](const auto& link) {
            using Case = std::decay_t<decltype(link)>;
            // The final else takes whatever alternative remains, so a new variant type needs a
            // branch of its own before it.
            if constexpr (std::is_same_v<Case, NoLink>) {
                c.nestedContainer("noLink");
            } else if constexpr (std::is_same_v<Case, Plain>) {
                c.nestedContainer("plain").encode("text", link.text);
            } else if constexpr (std::is_same_v<Case, Page>) {
                auto payload = c.nestedContainer("page");
                payload.encode("pageId", link.pageId);
                payload.encodeIfPresent("anchor", link.anchor);
            } else if constexpr (std::is_same_v<Case, Resource>) {
                c.nestedContainer("resource").encode("resourceId", link.resourceId);
            } else {
                c.nestedContainer("url").encode("url", link.url);
            }
        },
        value);
}

std::string TNLinkInfo::target() const
{
    // An explicit "target" attribute wins over the flag, even if its value is empty: with "_self"
    // stored and opensNewWindow true the result is "_self".
    if (auto found = attributes.find("target"); found != attributes.end())
        return found->second;
    return opensNewWindow ? "_blank" : "";
}

TNLinkInfo TNLinkInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return TNLinkInfo {
        c.decode<LinkType>("linkType"),
        c.decode<bool>("opensNewWindow"),
        c.decode<std::map<std::string, std::string>>("attributes"),
    };
}

void TNLinkInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("linkType", linkType);
    c.encode("opensNewWindow", opensNewWindow);
    c.encode("attributes", attributes);
}

}
