#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

/// A universally unique identifier: 16 bytes, written as "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    /// The nil UUID (all zero). Use random() for a fresh identifier.
    constexpr UUID() = default;
    constexpr explicit UUID(const Bytes& bytes)
        : bytes_(bytes)
    {
    }

    /// A version 4 (random) UUID from OpenSSL's generator (seeded by the kernel).
    static UUID random();

    /// Reads the 36-character form with hyphens after 8, 12, 16 and 20 digits, in either case.
    /// Absent for any other text (braces, missing hyphens, white space).
    static std::optional<UUID> parse(std::string_view text);

    /// The 36-character form with upper-case hexadecimal digits.
    std::string uuidString() const;
    /// The same 36 characters written to `out`, with `separator` for the hyphens.
    void writeText(char* out, char separator = '-') const;

    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const UUID&, const UUID&) = default;
    friend std::strong_ordering operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes bytes_ {};
};

}

template <>
struct std::hash<Platform::UUID> {
    std::size_t operator()(const Platform::UUID& uuid) const noexcept
    {
        // The bytes are random already: any eight of them make a good hash.
        std::size_t value = 0;
        for (std::size_t i = 0; i < sizeof value; ++i)
            value = (value << 8) | uuid.bytes()[i];
        return value;
    }
};
