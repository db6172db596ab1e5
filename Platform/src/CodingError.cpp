/*
 * Builds the texts of decoding and encoding errors. The constructors keep the parts they are given
 * and compose one message from them up front, through a shared helper that renders the coding path
 * with describe.
 */
#include "Platform/CodingError.h"

namespace Platform {

// Indexes go in brackets and names are joined by dots, with none at the start: the keys items, 2,
// name give "items[2].name".
std::string describe(const CodingPath& path)
{
    std::string text;
    for (const CodingKey& key : path) {
        if (key.intValue) {
            text += '[';
            text += std::to_string(*key.intValue);
            text += ']';
        } else {
            if (!text.empty())
                text += '.';
            text += key.stringValue;
        }
    }
    return text;
}

std::string_view toString(DecodingError::Kind kind)
{
    switch (kind) {
    case DecodingError::Kind::typeMismatch: return "typeMismatch";
    case DecodingError::Kind::valueNotFound: return "valueNotFound";
    case DecodingError::Kind::keyNotFound: return "keyNotFound";
    case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    return "decodingError";
}

namespace {

// An absent source and an empty path leave no trace, so the shortest form is the kind, a colon and
// the description.
std::string message(std::string_view kind, const CodingPath& path, const std::string& debugDescription, const std::optional<std::string>& source = std::nullopt)
{
    std::string text(kind);
    if (source)
        text += " in " + *source;
    if (!path.empty())
        text += " at " + describe(path);
    text += ": ";
    text += debugDescription;
    return text;
}

}

DecodingError::DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription)
    : DecodingError(kind, std::move(codingPath), std::move(debugDescription), std::nullopt)
{
}

// message_ is built from the members because the parameters are already moved from, so it must
// stay declared after them.
DecodingError::DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription, std::optional<std::string> source)
    : kind_(kind)
    , codingPath_(std::move(codingPath))
    , debugDescription_(std::move(debugDescription))
    , source_(std::move(source))
    , message_(message(toString(kind), codingPath_, debugDescription_, source_))
{
}

// Goes through the constructor again so that the copy's message names the source; this error stays
// unchanged.
DecodingError DecodingError::withSource(std::string source) const
{
    return DecodingError(kind_, codingPath_, debugDescription_, std::move(source));
}

EncodingError::EncodingError(Kind kind, CodingPath codingPath, std::string debugDescription)
    : kind_(kind)
    , codingPath_(std::move(codingPath))
    , debugDescription_(std::move(debugDescription))
    , message_(message("invalidValue", codingPath_, debugDescription_))
{
}

}
