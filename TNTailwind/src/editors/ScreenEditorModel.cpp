/*
 * Presents a theme's screens as editor rows and writes edits back to the screen with the given id.
 * rows() builds its result anew from the theme at each call, and the setters change the shared
 * Screen, whose change signal is relayed through willChange. An id without a match makes a setter
 * do nothing.
 */
#include "TNTailwind/editors/ScreenEditorModel.h"

#include "TNTailwind/ZelvoTheme.h"

#include <algorithm>
#include <charconv>

namespace TNTailwind {

namespace {

std::string upperCased(std::string text)
{
    // Touches ASCII letters only, so the bytes of multi-byte UTF-8 characters pass unchanged.
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

std::int64_t stepped(std::int64_t value, int steps)
{
    // Clamped before adding as well, which keeps a value near the 64-bit limits from overflowing.
    // A value one above the maximum, stepped by -1, therefore ends at the maximum less 1.
    auto clamped = std::clamp(value, ScreenEditorModel::stepperMinimum, ScreenEditorModel::stepperMaximum);
    return std::clamp(clamped + steps, ScreenEditorModel::stepperMinimum, ScreenEditorModel::stepperMaximum);
}

}

ScreenEditorModel::ScreenEditorModel(std::shared_ptr<ZelvoTheme> theme)
    : theme_(std::move(theme))
{
    // The list is only marked as changed here; rows() subscribes anew when next asked, to the
    // screens the theme holds by then.
    themeSub_ = theme_->objectWillChange.sink([this] {
        followPending_ = true;
        willChange.send();
    });
    follow();
}

ScreenEditorModel::~ScreenEditorModel() = default;

void ScreenEditorModel::follow() const
{
    // Dropping the old subscriptions keeps a screen from reporting twice and silences one that has
    // left the theme.
    screenSubs_.clear();
    for (const auto& screen : theme_->screens.value())
        screenSubs_.push_back(screen->objectWillChange.sink([this] { willChange.send(); }));
    followPending_ = false;
}

std::vector<ScreenEditorRow> ScreenEditorModel::rows() const
{
    if (followPending_)
        follow();
    auto screens = theme_->screens.value();
    std::vector<ScreenEditorRow> rows;
    rows.reserve(screens.size());
    // Runs backwards: the theme's last screen becomes the first row.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        const auto& screen = **it;
        ScreenEditorRow row;
        row.id = screen.id;
        row.pixels = screen.pixels.value();
        // A screen of 0 pixels or fewer counts as having no minimum width and is labelled "Mobile"
        // whatever its name.
        row.hasMinimumWidth = row.pixels > 0;
        row.label = row.hasMinimumWidth ? upperCased(screen.name.value()) : "Mobile";
        row.iconName = screen.sfIcon.value();
        row.pixelsText = std::to_string(row.pixels);
        row.units = screen.units.value();
        row.maxContainerWidth = screen.maxContainerWidth.value();
        row.containerEnabled = row.units != Screen::Units::automatic;
        // With automatic units the container text repeats the pixels: 640 pixels and a stored
        // container width of 600 show "640".
        row.containerText = std::to_string(row.containerEnabled ? row.maxContainerWidth : row.pixels);
        row.enabled = screen.enabled.value();
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<ScreenEditorRow> ScreenEditorModel::row(std::string_view id) const
{
    for (auto& row : rows())
        if (row.id == id)
            return row;
    return std::nullopt;
}

// Returns the theme's own shared screen, not a copy, so a change made through it reaches the
// theme.
std::shared_ptr<Screen> ScreenEditorModel::find(std::string_view id) const
{
    for (const auto& screen : theme_->screens.value())
        if (screen->id == id)
            return screen;
    return nullptr;
}

void ScreenEditorModel::setPixelsText(std::string_view id, std::string_view text)
{
    auto screen = find(id);
    auto value = readInteger(text);
    // Unreadable text, zero and negative numbers leave the old value. The stepper's limits do not
    // apply to typed numbers.
    if (screen && value && *value > 0)
        screen->pixels = *value;
}

void ScreenEditorModel::setContainerText(std::string_view id, std::string_view text)
{
    // Unlike the pixels, unreadable or empty text is stored here as 0.
    if (auto screen = find(id))
        screen->maxContainerWidth = readInteger(text).value_or(0);
}

void ScreenEditorModel::stepPixels(std::string_view id, int steps)
{
    if (auto screen = find(id))
        screen->pixels = stepped(screen->pixels.value(), steps);
}

void ScreenEditorModel::stepContainer(std::string_view id, int steps)
{
    if (auto screen = find(id))
        screen->maxContainerWidth = stepped(screen->maxContainerWidth.value(), steps);
}

void ScreenEditorModel::setUnits(std::string_view id, Screen::Units units)
{
    if (auto screen = find(id))
        screen->units = units;
}

void ScreenEditorModel::setEnabled(std::string_view id, bool enabled)
{
    if (auto screen = find(id))
        screen->enabled = enabled;
}

std::optional<std::int64_t> ScreenEditorModel::readInteger(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only digits may follow the one optional sign: "+-5", " 5" and "5px" are refused.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Read with the sign so that the most negative value fits.
    std::string signedText = (negative ? "-" : "") + std::string(text);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    // A number too large for 64 bits sets error and counts as unreadable; it is not cut to the
    // limit.
    if (error != std::errc() || end != signedText.data() + signedText.size())
        return std::nullopt;
    return value;
}

std::string_view ScreenEditorModel::unitTitle(Screen::Units units)
{
    switch (units) {
    case Screen::Units::automatic: return "Auto";
    case Screen::Units::px: return "Pixels";
    case Screen::Units::vw: return "View Width";
    case Screen::Units::percent: return "%";
    }
    return "Auto";
}

}
