#pragma once

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/Forward.h>
#include <Platform/PassthroughSubject.h>

#include <array>
#include <optional>

namespace TNTailwind {

/// One responsive breakpoint: a minimum viewport width in pixels, its class prefix, and the maximum width a
/// container gets from that width on.
class Screen final : public ThemeItem, public std::enable_shared_from_this<Screen> {
    struct Key {
        explicit Key() = default;
    };

public:
    /// How maxContainerWidth is read.
    enum class Units { automatic, px, vw, percent };
    static constexpr std::array<Units, 4> allUnits { Units::automatic, Units::px, Units::vw, Units::percent };
    /// "auto", "px", "vw", "percent".
    static std::string_view rawValue(Units units);
    /// Exact comparison; nothing for any other text.
    static std::optional<Units> unitsFromRawValue(std::string_view text);

    explicit Screen(Key);
    /// Writes name, classPrefix, sfIcon, units, pixels, description, enabled and maxContainerWidth in this order,
    /// so the screen holds exactly its arguments.
    Screen(std::string name, std::string classPrefix, std::string sfIcon, Units units, std::int64_t pixels, bool enabled,
        std::string description, std::int64_t maxContainerWidth);
    /// A copy is always enabled and 100 pixels wider (saturating); unless the name is retained it is named
    /// "<name> Copy" with the prefix "<prefix>2".
    Screen(const Screen& screen, RetainingName retainingName);

    /// Every key optional (null reads as absent); units must be one of the four raw texts. A pixels of 0 is kept
    /// only for the screen named exactly "mobile". Throws Platform::DecodingError.
    static std::shared_ptr<Screen> decode(const Platform::Decoder& decoder);
    /// All nine keys, always.
    void encode(Platform::Encoder& encoder) const;

    static StandardNames& standardNames();

    std::string id;
    ItemField<std::string> name { *this, "" };
    ItemField<std::string> classPrefix { *this, "" };
    ItemField<std::string> description { *this, "" };
    ItemField<std::int64_t> pixels { *this, 1 };
    ItemField<Units> units { *this, Units::automatic };
    ItemField<bool> enabled { *this, true };
    ItemField<std::string> sfIcon { *this, "" };
    ItemField<std::int64_t> maxContainerWidth { *this, 0 };
    Platform::PassthroughSubject<std::shared_ptr<Screen>> screenChanged;

    /// Resets maxContainerWidth by the units (auto 0; px the pixels, 400 when that is 0; vw and percent 100),
    /// then sends the screen once more. Does nothing while decoding. Runs after every write of units.
    void unitsDidChange();
    /// "100%" or "<pixels>px" for auto, otherwise maxContainerWidth with the unit's suffix.
    std::string containerMaxWidthValue() const;
    /// The name when standard (exact comparison), otherwise the id.
    std::string standardizedName() const;

    friend bool operator==(const Screen& a, const Screen& b) { return a.id == b.id; }

private:
    void fieldDidChange(const void* field) override;
    void sendChanged();
};

}

template <>
struct std::hash<TNTailwind::Screen> {
    std::size_t operator()(const TNTailwind::Screen& item) const noexcept { return std::hash<std::string>()(item.id); }
};
