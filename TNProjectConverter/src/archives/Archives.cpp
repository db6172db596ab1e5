/*
 * Holds the archive side of several types: the byte helpers and attributed text traits behind
 * Archivable, the JSON form of TNStyle, and the tolerant decoding of legacy source list nodes. The
 * first two move values between archives and a coder, while the node decoder reads a keyed archive
 * member by member and keeps whatever it can.
 */
#include "TNProjectConverter/archives/Archivable.h"
#include "TNProjectConverter/archives/TNLegacySourceListNode.h"
#include "TNProjectConverter/archives/TNStyle.h"

#include "Platform/JSONCoding.h"

namespace TNProjectConverter {

std::pair<Platform::Data, Platform::CodingPath> detail::decodeArchiveBytes(const Platform::Decoder& decoder)
{
    return { decoder.decode<Platform::Data>(), decoder.codingPath() };
}

void detail::encodeArchiveBytes(Platform::Encoder& encoder, const Platform::Data& bytes)
{
    encoder.encode(bytes);
}

const std::vector<std::string>& ArchivableTraits<Platform::AttributedText>::topLevelClasses()
{
    static const std::vector<std::string> classes { "NSAttributedString" };
    return classes;
}

std::optional<Platform::AttributedText> ArchivableTraits<Platform::AttributedText>::cast(const Platform::AnyValue& value)
{
    if (const auto* text = value.as<Platform::AttributedText>())
        return *text;
    return std::nullopt;
}

Platform::AnyValue ArchivableTraits<Platform::AttributedText>::wrap(const Platform::AttributedText& text)
{
    return Platform::AnyValue::object(text);
}

void TNStyle::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // Copied through its iterators into a vector, so it is written as a list of strings in
    // iteration order.
    c.encode("variations", std::vector<std::string>(variations.begin(), variations.end()));
    c.encode("colors", colors);
    c.encode("variables", variables);
}

void TNLegacySourceListNode::decode(Platform::KeyedDecoder& coder)
{
    // Nothing here fails the node: refused or mistyped members are absent, as in the older application.
    try {
        representedObject_ = coder.decodeObject("Represented Object");
    } catch (const Platform::DecodingError&) {
    }
    // Each member has its own try block, so a refused parent does not stop the children from being
    // read.
    try {
        if (auto parent = coder.decodeWeakObject("Parent")) {
            if (const auto* instance = parent->as<std::shared_ptr<Platform::KeyedCodable>>())
                parent_ = *instance;
        }
    } catch (const Platform::DecodingError&) {
    }
    try {
        auto children = coder.decodeObject("Children");
        const auto* list = children ? children->as<Platform::AnyValue::Array>() : nullptr;
        // Absent or non-array children end the decoding quietly: children_ keeps its value and no
        // error is noted, since nothing was thrown.
        if (!list)
            return;
        // Filled apart from children_, so the list is taken whole or not at all. If the second of
        // three elements is not a node, the first is dropped too.
        std::vector<std::shared_ptr<TNLegacySourceListNode>> nodes;
        nodes.reserve(list->size());
        for (const Platform::AnyValue& element : *list) {
            auto node = Platform::instanceOf<TNLegacySourceListNode>(element);
            if (!node)
                return;
            nodes.push_back(std::move(node));
        }
        children_ = std::move(nodes);
    } catch (const Platform::DecodingError& error) {
        // Only the first refusal is kept, so later ones under the same context do not overwrite
        // the message. Without a context the error is swallowed.
        if (auto* refused = coder.context<RefusedChildren*>(); refused && *refused && !(*refused)->firstError)
            (*refused)->firstError = error.what();
    }
}

}
