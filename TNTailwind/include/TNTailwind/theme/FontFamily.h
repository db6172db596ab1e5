#pragma once

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>

#include <array>
#include <optional>

namespace TNTailwind {

struct GoogleFont;

/// The CSS font stack the theme offers under one name. Its fonts come from a typed list, from font resources of
/// the site, or from a catalogue web font, told by `kind`; `fontNames` always holds what the family stands for
/// in CSS and is kept in step with the kind, the web font and the resources.
class FontFamily final : public ThemeItem, public std::enable_shared_from_this<FontFamily> {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class FontKind { names, resources, google };
    static constexpr std::array<FontKind, 3> allKinds { FontKind::names, FontKind::resources, FontKind::google };
    /// "names", "resources", "google".
    static std::string_view rawValue(FontKind kind);
    /// Exact comparison; nothing for any other text.
    static std::optional<FontKind> fontKindFromRawValue(std::string_view text);

    explicit FontFamily(Key);
    /// Kind names with the given id, name and font list.
    FontFamily(std::string id, std::string name, std::string family);
    /// Kind names with a fresh id.
    FontFamily(std::string name, std::string fonts);
    /// Kind google with the font attached and its family as font list.
    FontFamily(std::string name, std::shared_ptr<const GoogleFont> googleFont);
    /// Copies kind, font list and resources; a google copy takes the source's web font, or an empty list when the
    /// source had none attached.
    FontFamily(const FontFamily& fontFamily, RetainingName retainingName);

    /// "id" and "name" required; a missing or unknown "kind" is names; "fonts" (a list) is read but never written;
    /// "fontNames" replaces it; "resources" optional. Never attaches a web font. Throws Platform::DecodingError.
    static std::shared_ptr<FontFamily> decode(const Platform::Decoder& decoder);
    /// "id", "name", "kind", "fontNames", "resources", always.
    void encode(Platform::Encoder& encoder) const;

    static StandardNames& standardNames();

    std::string id;
    ItemField<FontKind> kind { *this, FontKind::names };
    ItemField<std::string> name { *this, "" };
    ItemField<std::shared_ptr<const GoogleFont>> googleFont { *this, nullptr };
    ItemField<std::vector<std::string>> resources { *this, {} };
    Platform::PassthroughSubject<std::shared_ptr<FontFamily>> fontFamilyChanged;

    const std::string& fontNames() const { return fontNames_; }
    /// Stores the list and sends the family, always (also while decoding is not involved: the field is plain).
    void setFontNames(std::string fontNames);
    template <class F>
    void modifyFontNames(F&& change)
    {
        std::string copy = fontNames_;
        change(copy);
        setFontNames(std::move(copy));
    }
    /// The list cut at every ",": empty pieces dropped, the rest trimmed of spaces and tabs (kept when that
    /// empties them).
    std::vector<std::string> fontNameList() const;

    void addResource(std::string identifier);
    /// Removes the first equal identifier; nothing happens (and nothing is sent) when there is none.
    void removeResource(std::string_view identifier);
    std::vector<std::string> resourceIdentifiers() const { return resources.value(); }

    /// The name when standard (exact comparison), otherwise the id.
    std::string standardizedFontName() const;
    std::string tailwindName() const;

    friend bool operator==(const FontFamily& a, const FontFamily& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
    void sendChanged();

    std::string fontNames_;
    // The kind the reactions last saw, so that writing the current kind again clears nothing.
    FontKind reactedKind_ = FontKind::names;
};

}

template <>
struct std::hash<TNTailwind::FontFamily> {
    std::size_t operator()(const TNTailwind::FontFamily& item) const noexcept { return std::hash<std::string>()(item.id); }
};
