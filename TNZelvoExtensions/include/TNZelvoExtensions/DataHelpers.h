#pragma once

// Byte buffers as text, and digests of texts.

#include <Platform/Data.h>
#include <Platform/URL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace TNZelvoExtensions {

/// The bytes as UTF-8 text, unchanged; absent when they are not well-formed UTF-8
/// (overlong forms, surrogates and code points past U+10FFFF included).
std::optional<std::string> asUtf8String(std::span<const std::uint8_t> data);

/// Every byte as two lower-case hexadecimal digits, without separators ("" for no bytes).
std::string hexadecimal(std::span<const std::uint8_t> data);

/// The file URL that bookmark bytes (Platform::bookmarkData) lead to; absent when they are no bookmark,
/// nothing exists at the remembered place any more, or the bookmark is stale.
std::optional<Platform::URL> url(std::span<const std::uint8_t> bookmark);

/// The SHA-256 digest of the text's bytes as 64 lower-case hexadecimal digits.
std::string sha256(std::string_view text);
/// The MD5 digest of the text's bytes as 32 lower-case hexadecimal digits.
std::string md5(std::string_view text);
/// The same as sha256.
inline std::string hash(std::string_view text) { return sha256(text); }

}
