#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// One step of a coding path: an object key, or an array index (string value "Index N").
struct CodingKey {
    std::string stringValue;
    std::optional<std::size_t> intValue;

    static CodingKey key(std::string_view name) { return { std::string(name), std::nullopt }; }
    static CodingKey index(std::size_t index) { return { "Index " + std::to_string(index), index }; }

    bool operator==(const CodingKey&) const = default;
};

using CodingPath = std::vector<CodingKey>;

/// The path as a reader would write it: `theme.colors[3].name`; empty for the document itself.
std::string describe(const CodingPath& path);

/// Thrown when a document (JSON, a property list, a keyed archive) does not hold the value a reader asked for.
class DecodingError : public std::exception {
public:
    enum class Kind {
        typeMismatch, ///< the value has another JSON type than the one asked for
        valueNotFound, ///< the value is null (or an array ended) where a value was required
        keyNotFound, ///< an object lacks a required key
        dataCorrupted, ///< the value has the right type but cannot be what was asked for, or the text is not JSON
    };

    DecodingError(Kind, CodingPath, std::string debugDescription);
    /// With the document the caller read ("Pages/About/PageAttributes/Contents.plist").
    DecodingError(Kind, CodingPath, std::string debugDescription, std::optional<std::string> source);

    Kind kind() const { return kind_; }
    /// For keyNotFound, the path of the object that lacks the key followed by the key itself.
    const CodingPath& codingPath() const { return codingPath_; }
    const std::string& debugDescription() const { return debugDescription_; }
    /// The document the error was found in, when the caller named one. No part of the error's identity.
    const std::optional<std::string>& source() const { return source_; }
    /// The same error, found in `source`.
    DecodingError withSource(std::string source) const;

    /// "typeMismatch at theme.colors[3].name: Expected String but found number"; with a source,
    /// "typeMismatch in Pages/About/Contents.plist at ...".
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Kind kind_;
    CodingPath codingPath_;
    std::string debugDescription_;
    std::optional<std::string> source_;
    std::string message_;
};

/// Thrown when a value cannot be written as JSON (a non-finite number, text that is not UTF-8).
class EncodingError : public std::exception {
public:
    enum class Kind { invalidValue };

    EncodingError(Kind, CodingPath, std::string debugDescription);

    Kind kind() const { return kind_; }
    const CodingPath& codingPath() const { return codingPath_; }
    const std::string& debugDescription() const { return debugDescription_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Kind kind_;
    CodingPath codingPath_;
    std::string debugDescription_;
    std::string message_;
};

std::string_view toString(DecodingError::Kind);

}
