#pragma once

#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

/// Sets the encoder to pretty-printing alone (sorted keys and any other option off) and gives it back,
/// so a pretty encoder is one expression: `pretty(Platform::JSONEncoder {}).encode(value)`.
inline Platform::JSONEncoder& pretty(Platform::JSONEncoder& encoder)
{
    encoder.outputFormatting = Platform::OutputFormatting::prettyPrinted;
    return encoder;
}

inline Platform::JSONEncoder pretty(Platform::JSONEncoder&& encoder)
{
    encoder.outputFormatting = Platform::OutputFormatting::prettyPrinted;
    return encoder;
}

}
