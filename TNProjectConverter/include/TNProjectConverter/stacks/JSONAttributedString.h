#pragma once

// An attributed text carried through the new project's JSON files: the characters plus one object per
// attribute run, with the run's font, colour, underline, strike-through, alignment, link record and picture
// spelled out as plain JSON:
//
//     {"string":"Hi","runs":[{"range":[0,1],"font":{"name":"Helvetica-Bold","size":12},
//       "color":{"red":255,"green":0,"blue":0},"style":{"underline":true}},{"range":[1,1],"style":{}}]}
//
// Reading takes runs from outside: a run reaching past "string" is cut to it and one starting past it is
// skipped. A run's picture is placed at its range.

#include "Platform/AttributedText.h"
#include "Platform/Forward.h"

#include <functional>
#include <optional>
#include <string>

namespace TNProjectConverter {

struct JSONAttributedString {
    /// The font of a name at a size; absent when no available font has the name.
    using FontLookup = std::function<std::optional<Platform::AttributedText::Font>(const std::string& name, double size)>;

    std::optional<Platform::AttributedText> value;

    JSONAttributedString() = default;
    explicit JSONAttributedString(std::optional<Platform::AttributedText> text)
        : value(std::move(text))
    {
    }

    /// Looks names up among the installed faces (the face's traits, the name as given).
    static std::optional<Platform::AttributedText::Font> installedFont(const std::string& name, double size);

    /// No "string" (or one that is no string) gives no value and no error; a missing or mistyped "runs",
    /// "range", font "name" or "size", or a mistyped value under any other key, is the decoder's error.
    static JSONAttributedString decode(const Platform::Decoder&, const FontLookup& fonts = installedFont);
    /// An empty object without a value.
    void encode(Platform::Encoder&) const;
};

}
