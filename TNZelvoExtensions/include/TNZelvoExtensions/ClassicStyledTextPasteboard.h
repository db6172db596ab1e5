#pragma once

#include <Platform/AttributedText.h>
#include <Platform/Data.h>

#include <optional>

namespace TNZelvoExtensions {

/// The reader of the styled text that the older application archived on the pasteboard: a keyed archive whose
/// root object is a dictionary with the attributed text under "selection".
class ClassicStyledTextPasteboard {
public:
    ClassicStyledTextPasteboard() = delete;

    /// The attributed text under "selection", when it has at least one character; absent for bytes that are no
    /// keyed archive, a root that is no dictionary, a missing or empty selection, or an archive the platform's
    /// unarchiver refuses. Read with secure decoding: the dictionary, the attributed text and the classes styled
    /// text holds, and the older application's page links ("TNInternalLink") for their named values only.
    /// A font's bold and italic traits come from its face name (see fontTraitsForName).
    static std::optional<Platform::AttributedText> unarchive(const Platform::Data& bytes);

    /// Symbolic traits from a font face name as archives store it ("Helvetica-BoldOblique"): bold for "Bold",
    /// "Black" or "Heavy", italic for "Italic" or "Oblique", in any letter case.
    static std::uint32_t fontTraitsForName(std::string_view name);
};

}
