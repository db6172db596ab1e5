/*
 * Maps the version enum to the texts "v3" and "v4" and back, and uses that pair of functions to
 * read and write it through the platform's coders.
 */
#include "TNTailwind/TailwindVersion.h"

#include <Platform/JSONCoding.h>

namespace TNTailwind {

std::string_view rawValue(TailwindVersion version)
{
    // Every value but v4 gives "v3", so a new enumerator needs a case here.
    return version == TailwindVersion::v4 ? "v4" : "v3";
}

std::optional<TailwindVersion> tailwindVersion(std::string_view rawValue)
{
    // The match is exact: "V4" or "4" gives nullopt, which decode() turns into a data error.
    if (rawValue == "v3")
        return TailwindVersion::v3;
    if (rawValue == "v4")
        return TailwindVersion::v4;
    return std::nullopt;
}

}

namespace Platform {

TNTailwind::TailwindVersion Coding<TNTailwind::TailwindVersion>::decode(const Decoder& decoder)
{
    std::string text = decoder.decode<std::string>();
    if (std::optional<TNTailwind::TailwindVersion> version = TNTailwind::tailwindVersion(text))
        return *version;
    throw decoder.dataCorrupted("Unknown Tailwind version \"" + text + "\"");
}

void Coding<TNTailwind::TailwindVersion>::encode(Encoder& encoder, TNTailwind::TailwindVersion value)
{
    encoder.json() = std::string(TNTailwind::rawValue(value));
}

}
