/*
 * Converts the records of a web view batch to and from keyed JSON containers, and hashes node
 * removals. Each record pairs a decode that builds a value from a decoder with an encode that
 * writes the same keys back, so a key has to change in both at once. ReplacePageData is the
 * composite: it nests pages, containers and elements, which have their own pairs here. The two
 * template records share one pair of function templates.
 */
#include "TNZelvoExtensions/WebViewBatch.h"

#include <Platform/JSONCoding.h>

#include <functional>

namespace TNZelvoExtensions {

using Batch = WebViewBatch;

Batch::Page Batch::Page::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto identifier = c.decode<std::string>("identifier");
    return { std::move(identifier), c.decode<std::string>("rootElementId") };
}

void Batch::Page::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encode("rootElementId", rootElementId);
}

namespace {

// Passes the values by position as type, scope, content. All three are strings, so reordering the
// members of a template record would still compile and silently swap them; encodeTemplate goes by
// member name and would not notice.
template <typename Template>
Template decodeTemplate(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto type = c.decode<std::string>("type");
    auto scope = c.decode<std::string>("scope");
    return { std::move(type), std::move(scope), c.decode<std::string>("content") };
}

template <typename Template>
void encodeTemplate(Platform::Encoder& encoder, const Template& value)
{
    auto c = encoder.container();
    c.encode("type", value.type);
    c.encode("scope", value.scope);
    c.encode("content", value.content);
}

}

// PageTemplate and PackTemplate have an identical encoded form, so the JSON alone does not tell
// them apart and the caller has to know which one to decode.
Batch::PageTemplate Batch::PageTemplate::decode(const Platform::Decoder& decoder) { return decodeTemplate<PageTemplate>(decoder); }
void Batch::PageTemplate::encode(Platform::Encoder& encoder) const { encodeTemplate(encoder, *this); }
Batch::PackTemplate Batch::PackTemplate::decode(const Platform::Decoder& decoder) { return decodeTemplate<PackTemplate>(decoder); }
void Batch::PackTemplate::encode(Platform::Encoder& encoder) const { encodeTemplate(encoder, *this); }

Batch::NodeRemoval Batch::NodeRemoval::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto nodeId = c.decode<std::string>("nodeId");
    // The parent is optional, unlike nodeId, and the absent case stays distinct from an empty
    // string up to the hash below.
    return { std::move(nodeId), c.decodeIfPresent<std::string>("parentNodeId") };
}

void Batch::NodeRemoval::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("nodeId", nodeId);
    c.encodeIfPresent("parentNodeId", parentNodeId);
}

Batch::UpdateTailwindCSS Batch::UpdateTailwindCSS::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::string>("css") };
}

void Batch::UpdateTailwindCSS::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("css", css);
}

Batch::Container Batch::Container::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::map<std::string, std::vector<std::string>>>("items") };
}

void Batch::Container::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("items", items);
}

Batch::Element Batch::Element::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // Filled by member name, so the order of the members does not matter here, unlike in the
    // records built from a braced list.
    Element element;
    element.title = c.decode<std::string>("title");
    element.hidden = c.decode<bool>("hidden");
    element.isLoading = c.decode<bool>("isLoading");
    element.content = c.decode<std::map<std::string, std::string>>("content");
    return element;
}

void Batch::Element::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("title", title);
    c.encode("hidden", hidden);
    c.encode("isLoading", isLoading);
    c.encode("content", content);
}

Batch::ReplacePageData Batch::ReplacePageData::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    ReplacePageData data;
    data.page = c.decode<Page>("page");
    data.containers = c.decode<std::vector<Container>>("containers");
    // Elements are keyed by string in a sorted map, so their order in the input is not kept; the
    // containers stay a sequence.
    data.elements = c.decode<std::map<std::string, Element>>("elements");
    data.text = c.decode<std::map<std::string, std::string>>("text");
    return data;
}

void Batch::ReplacePageData::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("page", page);
    c.encode("containers", containers);
    c.encode("elements", elements);
    c.encode("text", text);
}

}

std::size_t std::hash<TNZelvoExtensions::WebViewBatch::NodeRemoval>::operator()(const TNZelvoExtensions::WebViewBatch::NodeRemoval& removal) const noexcept
{
    std::size_t seed = std::hash<std::string>()(removal.nodeId);
    // An absent parent mixes in a different constant than any text's hash plus one.
    std::size_t parent = removal.parentNodeId ? std::hash<std::string>()(*removal.parentNodeId) * 31 + 1 : 0x9e3779b97f4a7c15ull;
    // The shifts make the mix depend on which id is the node and which the parent; a plain xor of
    // two text hashes would be the same after swapping them. Equal removals must hash alike, so
    // mix in nothing that equality ignores.
    return seed ^ (parent + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}
