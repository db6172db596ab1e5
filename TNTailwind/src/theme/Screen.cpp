/*
 * Keeps one screen of a theme: its names, its pixel value and the width its container may take,
 * with reading, writing and copying. A change of field arrives in fieldDidChange, which sends a
 * units change through unitsDidChange so that maxContainerWidth is reset to suit the new units.
 * Both routes end in sendChanged, which tells the followers of screenChanged. While decode runs,
 * isDecoding_ keeps both routes quiet, so stored values are neither reset nor announced.
 */
#include "TNTailwind/theme/Screen.h"

#include "theme/ItemNames.h"

#include <Platform/JSONCoding.h>

#include <limits>

namespace TNTailwind {

namespace {

constexpr std::array<std::pair<Screen::Units, const char*>, 4> unitNames { {
    { Screen::Units::automatic, "auto" },
    { Screen::Units::px, "px" },
    { Screen::Units::vw, "vw" },
    { Screen::Units::percent, "percent" },
} };

}

}

// Has to stand before decode and encode use Units, because a specialisation must be declared
// before its first use; unitNames gives both directions the same spelling.
template <>
struct Platform::Coding<TNTailwind::Screen::Units> : Platform::StringEnumCoding<TNTailwind::Screen::Units, TNTailwind::unitNames> { };

namespace TNTailwind {

std::string_view Screen::rawValue(Units units)
{
    for (const auto& [value, text] : unitNames) {
        if (value == units)
            return text;
    }
    return "auto";
}

// Matches the exact spelling only: "px" is found, "PX" gives nullopt.
std::optional<Screen::Units> Screen::unitsFromRawValue(std::string_view text)
{
    for (const auto& [value, raw] : unitNames) {
        if (text == raw)
            return value;
    }
    return std::nullopt;
}

Screen::Screen(Key)
    : id(newItemId())
{
}

Screen::Screen(std::string name, std::string classPrefix, std::string sfIcon, Units units, std::int64_t pixels, bool enabled,
    std::string description, std::int64_t maxContainerWidth)
    : id(newItemId())
{
    this->name = std::move(name);
    this->classPrefix = std::move(classPrefix);
    this->sfIcon = std::move(sfIcon);
    this->units = units;
    this->pixels = pixels;
    this->description = std::move(description);
    this->enabled = enabled;
    // Set after units, since unitsDidChange overwrites maxContainerWidth.
    this->maxContainerWidth = maxContainerWidth;
}

Screen::Screen(const Screen& screen, RetainingName retainingName)
    : id(newItemId())
{
    // With RetainingName::no the copy of "Tablet" with prefix "tab" becomes "Tablet Copy" with
    // prefix "tab2"; with yes both stay as they are. The id is new in either case.
    name = detail::copyName(screen.name.value(), retainingName);
    classPrefix = screen.classPrefix.value() + (retainingName == RetainingName::yes ? "" : "2");
    sfIcon = screen.sfIcon.value();
    units = screen.units.value();
    std::int64_t source = screen.pixels.value();
    // The copy sits 100 pixels higher, 640 giving 740. The test comes before the addition because
    // signed overflow is undefined; a source too close to the maximum ends at the maximum.
    pixels = source > std::numeric_limits<std::int64_t>::max() - 100 ? std::numeric_limits<std::int64_t>::max() : source + 100;
    description = screen.description.value();
    maxContainerWidth = screen.maxContainerWidth.value();
}

std::shared_ptr<Screen> Screen::decode(const Platform::Decoder& decoder)
{
    auto screen = std::make_shared<Screen>(Key {});
    DecodingScope decoding(*screen);
    auto c = decoder.container();
    // Without a stored id the one drawn by the constructor stays.
    screen->id = c.decodeIfPresent<std::string>("id").value_or(screen->id);
    screen->name = c.decodeIfPresent<std::string>("name").value_or("No name");
    screen->classPrefix = c.decodeIfPresent<std::string>("classPrefix").value_or("");
    screen->sfIcon = c.decodeIfPresent<std::string>("sfIcon").value_or("warning");
    screen->description = c.decodeIfPresent<std::string>("description").value_or("No description");
    screen->units = c.decodeIfPresent<Units>("units").value_or(Units::automatic);
    screen->pixels = c.decodeIfPresent<std::int64_t>("pixels").value_or(1);
    screen->enabled = c.decodeIfPresent<bool>("enabled").value_or(true);
    screen->maxContainerWidth = c.decodeIfPresent<std::int64_t>("maxContainerWidth").value_or(0);
    // Only the screen named "mobile" may start at 0; a stored 0 under another name is read as 1.
    if (screen->pixels.value() == 0 && screen->name.value() != "mobile")
        screen->pixels = 1;
    return screen;
}

void Screen::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("name", name.value());
    c.encode("classPrefix", classPrefix.value());
    c.encode("sfIcon", sfIcon.value());
    c.encode("description", description.value());
    c.encode("units", units.value());
    c.encode("pixels", pixels.value());
    c.encode("enabled", enabled.value());
    c.encode("maxContainerWidth", maxContainerWidth.value());
}

StandardNames& Screen::standardNames()
{
    static StandardNames names { "mobile", "sm", "md", "lg", "xl", "2xl" };
    return names;
}

void Screen::unitsDidChange()
{
    if (isDecoding_)
        return;
    switch (units.value()) {
    case Units::automatic:
        maxContainerWidth = 0;
        break;
    case Units::px:
        // A width of 640 pixels gives a container of 640; 0 pixels would give no usable width, so
        // 400 takes its place.
        maxContainerWidth = pixels.value();
        if (maxContainerWidth.value() == 0)
            maxContainerWidth = 400;
        break;
    case Units::vw:
    case Units::percent:
        maxContainerWidth = 100;
        break;
    }
    sendChanged();
}

std::string Screen::containerMaxWidthValue() const
{
    switch (units.value()) {
    // Automatic units ignore maxContainerWidth and use the screen's own pixels: 768 gives "768px",
    // 0 gives "100%".
    case Units::automatic: {
        std::int64_t width = pixels.value();
        return width == 0 ? "100%" : std::to_string(width) + "px";
    }
    case Units::px:
        return std::to_string(maxContainerWidth.value()) + "px";
    case Units::vw:
        return std::to_string(maxContainerWidth.value()) + "vw";
    case Units::percent:
        return std::to_string(maxContainerWidth.value()) + "%";
    }
    return "100%";
}

std::string Screen::standardizedName() const
{
    std::string current = name.value();
    // The comparison is case-sensitive: "md" stays "md", while "MD" falls back to the id.
    return standardNames().contains(current) ? current : id;
}

void Screen::fieldDidChange(const void* field)
{
    if (field == &units) {
        // unitsDidChange checks isDecoding_ and sends by itself, so the general send below must
        // not follow.
        unitsDidChange();
        return;
    }
    if (!isDecoding_)
        sendChanged();
}

void Screen::sendChanged()
{
    // The lock is empty while a constructor runs, as no shared_ptr owns the screen yet; nothing is
    // sent then.
    if (auto self = weak_from_this().lock())
        screenChanged.send(self);
}

}
