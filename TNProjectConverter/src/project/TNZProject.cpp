/*
 * Reads and writes meta tags as three required strings, and stores the text encoding as a small
 * integer that is range-checked when read.
 */
#include "TNProjectConverter/project/TNZProject.h"

#include "Platform/JSONCoding.h"

namespace TNProjectConverter {

TNMetaTag TNMetaTag::decode(const Platform::Decoder& decoder)
{
    auto container = decoder.container();
    TNMetaTag tag;
    tag.name = container.decode<std::string>("name");
    tag.content = container.decode<std::string>("content");
    // The member has a trailing underscore because template is a C++ keyword; the stored key has
    // none.
    tag.template_ = container.decode<std::string>("template");
    return tag;
}

void TNMetaTag::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("name", name);
    container.encode("content", content);
    container.encode("template", template_);
}

}

using TNProjectConverter::TNZProject::Encoding;

Encoding Platform::Coding<Encoding>::decode(const Platform::Decoder& decoder)
{
    int raw = decoder.decode<int>();
    // Only 0, 1 and 2 name a case; a 3 is reported as corrupted data instead of being cast.
    if (raw < 0 || raw > 2)
        throw decoder.dataCorrupted("Cannot initialize Encoding from invalid Int value " + std::to_string(raw));
    return static_cast<Encoding>(raw);
}

void Platform::Coding<Encoding>::encode(Platform::Encoder& encoder, Encoding value)
{
    encoder.encode(static_cast<int>(value));
}
