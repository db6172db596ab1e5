/*
 * Holds a font family of the theme: its kind, its comma-separated font names, its resources and an
 * optional web font. Assigning a field leads to fieldDidChange, which keeps the names in step with
 * the kind, the web font and the resources, then signals the change. Constructors and decoding set
 * the fields inside a DecodingScope to keep those reactions out while the state is incomplete. The
 * kind last reacted to is held beside the kind itself, and the two must be set together wherever
 * the reactions are bypassed.
 */
#include "TNTailwind/theme/FontFamily.h"

#include "TNTailwind/theme/GoogleFonts.h"
#include "theme/ItemNames.h"

#include <Platform/JSONCoding.h>

#include <algorithm>

namespace TNTailwind {

using FontKind = FontFamily::FontKind;

namespace {

// One table serves rawValue, fontKindFromRawValue and the JSON coding below, so a new kind needs
// its text here.
constexpr std::array<std::pair<FontKind, const char*>, 3> kindNames { {
    { FontKind::names, "names" },
    { FontKind::resources, "resources" },
    { FontKind::google, "google" },
} };

// Spaces and tabs: the tab and Unicode's space separators (Zs), in UTF-8.
std::size_t blankLength(std::string_view text, std::size_t at)
{
    static constexpr std::string_view blanks[] = { "\t", " ", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
        "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000" };
    for (auto blank : blanks) {
        // The result is a length in bytes, not characters: 1 for a plain space, 2 for U+00A0, 3
        // for U+3000. Callers advance by it.
        if (text.substr(at).starts_with(blank))
            return blank.size();
    }
    return 0;
}

std::string trimmedOfBlanks(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t n = blankLength(text, start);
        if (!n)
            break;
        start += n;
    }
    text.remove_prefix(start);
    // From the end: find the last position after which only blanks follow.
    std::size_t end = 0, at = 0;
    // Walks forward because UTF-8 blanks differ in length. In "a b " the end moves to 1 after "a"
    // and to 3 after "b"; the last blank does not move it, so "a b" remains.
    while (at < text.size()) {
        std::size_t n = blankLength(text, at);
        if (n) {
            at += n;
        } else {
            ++at;
            // Bytes of the form 10xxxxxx continue a character. Skipping them keeps the cut and the
            // next blank test on a character boundary.
            while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
                ++at;
            end = at;
        }
    }
    return std::string(text.substr(0, end));
}

}

}

// A specialisation of a Platform template cannot be declared inside TNTailwind, so the namespace
// is closed around it. It has to precede the code that encodes a FontKind.
template <>
struct Platform::Coding<TNTailwind::FontKind> : Platform::StringEnumCoding<TNTailwind::FontKind, TNTailwind::kindNames> { };

namespace TNTailwind {

std::string_view FontFamily::rawValue(FontKind kind)
{
    for (const auto& [value, text] : kindNames) {
        if (value == kind)
            return text;
    }
    return "names";
}

std::optional<FontKind> FontFamily::fontKindFromRawValue(std::string_view text)
{
    for (const auto& [value, raw] : kindNames) {
        if (text == raw)
            return value;
    }
    return std::nullopt;
}

FontFamily::FontFamily(Key)
    : id(newItemId())
{
}

FontFamily::FontFamily(std::string id, std::string name, std::string family)
    : id(std::move(id))
{
    // Without the scope, these assignments could set off the reactions in fieldDidChange.
    DecodingScope direct(*this);
    this->name = std::move(name);
    fontNames_ = std::move(family);
}

FontFamily::FontFamily(std::string name, std::string fonts)
    : FontFamily(newItemId(), std::move(name), std::move(fonts))
{
}

FontFamily::FontFamily(std::string name, std::shared_ptr<const GoogleFont> font)
    : id(newItemId())
{
    DecodingScope direct(*this);
    this->name = std::move(name);
    kind = FontKind::google;
    // Must match the kind: were it left behind, writing back the same kind later would count as a
    // change and clear the names.
    reactedKind_ = FontKind::google;
    // Read before the next line moves the pointer away. A null font gives empty names.
    fontNames_ = font ? font->family : "";
    googleFont = std::move(font);
}

FontFamily::FontFamily(const FontFamily& source, RetainingName retainingName)
    : id(newItemId())
{
    {
        DecodingScope direct(*this);
        name = detail::copyName(source.name.value(), retainingName);
        kind = source.kind.value();
        reactedKind_ = source.kind.value();
        fontNames_ = source.fontNames_;
        resources = source.resources.value();
    }
    // Placed after the scope has ended, so fieldDidChange can react and take the names from the
    // web font.
    if (kind.value() == FontKind::google)
        googleFont = source.googleFont.value();
}

std::shared_ptr<FontFamily> FontFamily::decode(const Platform::Decoder& decoder)
{
    auto family = std::make_shared<FontFamily>(Key {});
    DecodingScope decoding(*family);
    auto c = decoder.container();
    family->id = c.decode<std::string>("id");
    family->name = c.decode<std::string>("name");
    const Platform::JSON* kindValue = c.find("kind");
    FontKind kind = FontKind::names;
    // A kind that is absent, not a string or unknown reads as names instead of failing the whole
    // family.
    if (kindValue && kindValue->is_string())
        kind = fontKindFromRawValue(kindValue->get<std::string>()).value_or(FontKind::names);
    family->kind = kind;
    family->reactedKind_ = kind;
    const Platform::JSON* fonts = c.find("fonts");
    // The array form is taken only if every element is a string: ["Inter", "Arial"] becomes
    // "Inter, Arial". Otherwise it is ignored.
    if (fonts && fonts->is_array() && std::all_of(fonts->begin(), fonts->end(), [](const auto& f) { return f.is_string(); })) {
        std::string joined;
        for (const auto& font : *fonts)
            joined += (joined.empty() ? "" : ", ") + font.template get<std::string>();
        family->fontNames_ = joined;
    }
    // Read after the array so that "fontNames" wins when both keys are present.
    if (auto names = c.decodeIfPresent<std::string>("fontNames"))
        family->fontNames_ = std::move(*names);
    family->resources = c.decodeIfPresent<std::vector<std::string>>("resources").value_or(std::vector<std::string> {});
    return family;
}

void FontFamily::encode(Platform::Encoder& encoder) const
{
    // The web font itself is not written, only its family name through the font names. A decoded
    // google family therefore has its kind and names, but googleFont stays unset.
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("name", name.value());
    c.encode("kind", kind.value());
    c.encode("fontNames", fontNames_);
    c.encode("resources", resources.value());
}

StandardNames& FontFamily::standardNames()
{
    // One set is shared by all families and returned by reference, so a change to it affects every
    // later token and standardized name.
    static StandardNames names { "heading", "body", "quote", "code" };
    return names;
}

void FontFamily::setFontNames(std::string fontNames)
{
    fontNames_ = std::move(fontNames);
    sendChanged();
}

// Splits at commas and trims each piece: "Inter, Noto Sans" gives "Inter" and "Noto Sans". Empty
// names give an empty list.
std::vector<std::string> FontFamily::fontNameList() const
{
    std::vector<std::string> result;
    std::string_view rest = fontNames_;
    while (true) {
        auto comma = rest.find(',');
        auto piece = rest.substr(0, comma);
        if (!piece.empty())
            result.push_back(trimmedOfBlanks(piece));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return result;
}

void FontFamily::addResource(std::string identifier)
{
    resources.modify([&](std::vector<std::string>& list) { list.push_back(std::move(identifier)); });
}

void FontFamily::removeResource(std::string_view identifier)
{
    auto list = resources.value();
    auto found = std::find(list.begin(), list.end(), identifier);
    // An unknown identifier leaves the field unassigned, so no change is reported and the font
    // names stay. With duplicates, only the first goes.
    if (found == list.end())
        return;
    list.erase(found);
    resources = std::move(list);
}

std::string FontFamily::standardizedFontName() const
{
    std::string current = name.value();
    // Custom names fall back to the id, which stays the same when the family is renamed.
    return standardNames().contains(current) ? current : id;
}

std::string FontFamily::tailwindName() const
{
    return detail::tailwindToken(name.value(), standardNames(), detail::DefaultToken::no, detail::SafeForm::tailwindName);
}

void FontFamily::fieldDidChange(const void* field)
{
    // The changed field is recognised by its address below.
    if (isDecoding_)
        return;
    if (field == &name) {
        sendChanged();
    } else if (field == &kind) {
        // Only a real change of kind clears the names and the web font: an editor that writes back the current
        // kind must not wipe the user's list.
        if (kind.value() == reactedKind_)
            return;
        // Recorded before the signal in setFontNames, so a listener that writes the same kind back
        // ends at the check above and does not clear again.
        reactedKind_ = kind.value();
        setFontNames("");
        googleFont = nullptr;
    } else if (field == &googleFont) {
        auto font = googleFont.value();
        fontNames_ = font ? font->family : "";
        sendChanged();
    } else if (field == &resources) {
        // Any change of the resources replaces the previous names with one made from the id: id
        // "7" gives "font-7".
        fontNames_ = "font-" + id;
        sendChanged();
    }
}

void FontFamily::sendChanged()
{
    // Until a shared pointer owns the family there is nobody to pass on, and nothing is sent. The
    // locked pointer also keeps the family alive during the send.
    if (auto self = weak_from_this().lock())
        fontFamilyChanged.send(self);
}

}
