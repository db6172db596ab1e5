#include "TNZelvoIL/TNTemplate.h"

#include <Platform/JSONCoding.h>

namespace TNZelvoIL {

Converter Converter::decode(const Platform::Decoder& decoder)
{
    return { decoder.container().decode<std::string>("version") };
}

void Converter::encode(Platform::Encoder& encoder) const
{
    encoder.container().encode("version", version);
}

TNTemplate::TNTemplate(Converter converter, std::vector<Segment> segments)
    : converter_(std::move(converter))
    , segments_(std::move(segments))
{
}

TNTemplate TNTemplate::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    Converter converter = c.decode<Converter>("converter");
    return TNTemplate(std::move(converter), c.decode<std::vector<Segment>>("segments"));
}

void TNTemplate::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("converter", converter_);
    c.encode("segments", segments_);
}

}
