#pragma once
// The rules of a font family's resources pane that need no widgets: what the host reports about a font resource,
// what a preview box shows for it, the remove button's accessible name, and how a drop names its resource.

#include <Platform/Data.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace TNTailwind {

/// What the host reports about a site resource: whether it is a usable font, its display name and the bytes of
/// its file (the selection model's font info carries the same three values).
struct FontResourceInfo {
    bool isValidFont = false;
    std::optional<std::string> name;
    std::optional<Platform::Data> data;
};
using FontResourceLookup = std::function<std::optional<FontResourceInfo>(const std::string& resourceId)>;

enum class FontResourcePreviewState { waiting, invalid, validWithoutFont, shown };

/// The box's state from the host's answer so far (none: not answered) and whether a font was made of the bytes.
FontResourcePreviewState fontResourcePreviewState(const std::optional<bool>& isValidFont, bool hasFont);
/// "Invalid font resource" or "trying to load"; nothing for a shown font (the sample is drawn instead).
std::optional<std::string> fontResourcePreviewText(FontResourcePreviewState state);
/// "Remove <name>" when the lookup is set, answers, and names the font; "Remove font" otherwise.
std::string removeFontResourceName(const FontResourceLookup& lookup, const std::string& resourceId);
/// The resource a drop carries: its data is UTF-8 identifiers, one per line; the first non-empty line is taken.
std::optional<std::string> droppedResourceIdentifier(std::string_view data);

}
