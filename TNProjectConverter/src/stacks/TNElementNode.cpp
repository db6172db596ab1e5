/*
 * Converts an element node and its named containers to and from keyed JSON. Identifier, context
 * and containers are read as required members, while the other identifiers and the expanded flag
 * may be absent and then stay unset. The context codes itself directly on a coder, so a small
 * wrapper gives it a nested place under the node's own key.
 */
#include "TNProjectConverter/stacks/TNElementNode.h"

#include "TNZelvoIL/Context.h"

#include "Platform/JSONCoding.h"

namespace TNProjectConverter {

namespace {

// The context's own JSON form, as a member.
struct ContextMember {
    std::shared_ptr<TNZelvoIL::Context> context;
    static ContextMember decode(const Platform::Decoder& decoder) { return { TNZelvoIL::Context::decode(decoder) }; }
    void encode(Platform::Encoder& encoder) const { context->encode(encoder); }
};

}

TNElementContainer TNElementContainer::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::vector<std::string>>("references"), c.decodeIfPresent<bool>("layoutViewExpanded") };
}

void TNElementContainer::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("references", references);
    c.encodeIfPresent("layoutViewExpanded", layoutViewExpanded);
}

TNElementNode TNElementNode::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    TNElementNode node;
    node.identifier = c.decode<std::string>("identifier");
    node.parentIdentifier = c.decodeIfPresent<std::string>("parentIdentifier");
    node.elementId = c.decodeIfPresent<std::string>("elementId");
    node.nodeRef = c.decodeIfPresent<std::string>("nodeRef");
    node.context = c.decode<ContextMember>("context").context;
    node.containers = c.decode<std::map<std::string, TNElementContainer>>("containers");
    return node;
}

void TNElementNode::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    // Upper bound of the members below: three are written unconditionally, three when they are
    // set.
    c.reserve(6);
    c.encode("identifier", identifier);
    c.encodeIfPresent("parentIdentifier", parentIdentifier);
    c.encodeIfPresent("elementId", elementId);
    c.encodeIfPresent("nodeRef", nodeRef);
    // A node without a context is written with a newly made one, because the wrapper dereferences
    // its pointer and decoding requires this member.
    c.encode("context", ContextMember { context ? context : TNZelvoIL::Context::make() });
    c.encode("containers", containers);
}

}
