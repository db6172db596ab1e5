#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace Platform {
template <typename T>
struct Coding;
class Decoder;
class Encoder;
}

namespace TNTailwind {

/// The Tailwind major version a configuration is processed with; an absent version means v3.
enum class TailwindVersion { v3, v4 };

/// "v3" or "v4".
std::string_view rawValue(TailwindVersion version);
/// The version of a raw text; absent for any text but "v3" and "v4".
std::optional<TailwindVersion> tailwindVersion(std::string_view rawValue);

}

namespace Platform {

/// Coded as its raw text; decoding any other text fails with dataCorrupted.
template <>
struct Coding<TNTailwind::TailwindVersion> {
    static TNTailwind::TailwindVersion decode(const Decoder& decoder);
    static void encode(Encoder& encoder, TNTailwind::TailwindVersion value);
};

}
