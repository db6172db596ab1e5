#pragma once
// The toolkit-free model of the screen editor: one row per screen of the theme's custom layer, the last screen
// first, and the four edits of a screen (minimum width, container width, its unit, in use). Screens are neither
// added, removed nor reordered here.

#include "TNTailwind/theme/Screen.h"

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNTailwind {

class ZelvoTheme;

struct ScreenEditorRow {
    std::string id;
    /// "Mobile" for a screen of width 0, else the name in upper case; shown verbatim.
    std::string label;
    std::string iconName;
    /// A screen of width 0 shows "Screens below SM" in place of the width field and stepper, and no switch.
    bool hasMinimumWidth = true;
    std::string pixelsText;
    std::int64_t pixels = 0;
    /// The container field shows the pixels while the unit is auto, and is disabled then.
    std::string containerText;
    bool containerEnabled = false;
    std::int64_t maxContainerWidth = 0;
    Screen::Units units = Screen::Units::automatic;
    bool enabled = true;

    friend bool operator==(const ScreenEditorRow&, const ScreenEditorRow&) = default;
};

class ScreenEditorModel {
public:
    static constexpr std::int64_t stepperMinimum = 1;
    static constexpr std::int64_t stepperMaximum = 2048;

    explicit ScreenEditorModel(std::shared_ptr<ZelvoTheme> theme);
    ~ScreenEditorModel();
    ScreenEditorModel(const ScreenEditorModel&) = delete;
    ScreenEditorModel& operator=(const ScreenEditorModel&) = delete;

    const std::shared_ptr<ZelvoTheme>& theme() const { return theme_; }

    /// The theme's custom screens in reverse order.
    std::vector<ScreenEditorRow> rows() const;
    std::optional<ScreenEditorRow> row(std::string_view id) const;

    // Edits, by screen id; an unknown id does nothing.

    /// A whole-text decimal integer above 0 becomes the width; any other text changes nothing.
    void setPixelsText(std::string_view id, std::string_view text);
    /// A whole-text decimal integer becomes the container width as it is; any other text gives 0.
    void setContainerText(std::string_view id, std::string_view text);
    /// One stepper press; the steppers stay within 1...2048 (a value outside moves to the range's nearer end).
    void stepPixels(std::string_view id, int steps);
    void stepContainer(std::string_view id, int steps);
    /// The screen then resets its container width by its own rule.
    void setUnits(std::string_view id, Screen::Units units);
    void setEnabled(std::string_view id, bool enabled);

    /// An optional "+" or "-" followed by one or more digits 0-9, nothing else, within 64 bits.
    static std::optional<std::int64_t> readInteger(std::string_view text);
    /// "Auto", "Pixels", "View Width", "%" (shown verbatim).
    static std::string_view unitTitle(Screen::Units units);

    /// Sent after the will-change of the theme or of one of its screens.
    Platform::PassthroughSubject<void> willChange;

private:
    std::shared_ptr<Screen> find(std::string_view id) const;
    void follow() const;

    std::shared_ptr<ZelvoTheme> theme_;
    Platform::AnyCancellable themeSub_;
    mutable std::vector<Platform::AnyCancellable> screenSubs_;
    mutable bool followPending_ = false;
};

}
