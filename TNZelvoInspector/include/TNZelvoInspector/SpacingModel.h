#pragma once

#include "TNZelvoInspector/SelectContextModel.h"

#include <Platform/PassthroughSubject.h>
#include <TNTailwind/Forward.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoInspector {

/// The theme's spacing steps in display order, then (negation allowed) their negated twins in the same order;
/// none without a theme.
std::vector<std::shared_ptr<TNTailwind::Spacing>> spacingSteps(const TNTailwind::ZelvoTheme* theme, bool allowNegatedValues);
/// One popup entry per step: display name, standardized name.
std::vector<SelectOption> spacingOptions(const std::vector<std::shared_ptr<TNTailwind::Spacing>>& steps);

/// One value the spacing editor sends, with the phase the host stores it in: the values of one user action
/// that sends several (a linked side, a link switched on) and the steps of a drag are changing, the action's or
/// the drag's last one committed, so one undo step never leaves linked sides apart.
struct SpacingEdit {
    TNZelvoExtensions::TNThemeSpacingValue value;
    TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed;
    friend bool operator==(const SpacingEdit&, const SpacingEdit&) = default;
};

/// The four-side spacing editor's state: per side a theme step id or whole pixels, negation of the top and
/// left ids, the two links, the enabled state and the theme. Every assignment of a value field sends the whole
/// value on `spacingValueChanged`, synchronously; `enabled`, `theme`, `allowNegatedValues` and the negation
/// flags send nothing. `changed` fires after any field changed, for the views to redraw. Main thread only.
class SpacingModel {
public:
    enum class Side { top, bottom, left, right };

    SpacingModel() = default;
    SpacingModel(const SpacingModel&) = delete;
    SpacingModel& operator=(const SpacingModel&) = delete;

    Platform::PassthroughSubject<SpacingEdit> spacingValueChanged;
    Platform::PassthroughSubject<void> changed;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::shared_ptr<TNTailwind::ZelvoTheme>& theme() const { return theme_; }
    void setTheme(std::shared_ptr<TNTailwind::ZelvoTheme> theme);
    bool allowNegatedValues() const { return allowNegatedValues_; }
    void setAllowNegatedValues(bool allow);

    bool useCustomSpacing() const { return useCustomSpacing_; }
    void setUseCustomSpacing(bool custom);

    // Plain assignments (each publishes once); a loader uses these, nothing is copied between sides.
    const std::optional<std::string>& spacingId(Side side) const;
    void assignSpacingId(Side side, std::optional<std::string> id);
    std::int64_t number(Side side) const;
    void assignNumber(Side side, std::int64_t number);
    bool linkHorizontal() const { return linkHorizontal_; }
    void assignLinkHorizontal(bool linked);
    bool linkVertical() const { return linkVertical_; }
    void assignLinkVertical(bool linked);

    std::optional<bool> topSpacingNegated;
    std::optional<bool> leftSpacingNegated;

    std::int64_t top() const { return number(Side::top); }
    std::int64_t bottom() const { return number(Side::bottom); }
    std::int64_t left() const { return number(Side::left); }
    std::int64_t right() const { return number(Side::right); }

    // The editor's setters: a linked partner follows (a second value is published).
    void setTop(std::int64_t value) { setNumber(Side::top, value); }
    void setBottom(std::int64_t value) { setNumber(Side::bottom, value); }
    void setLeft(std::int64_t value) { setNumber(Side::left, value); }
    void setRight(std::int64_t value) { setNumber(Side::right, value); }
    void setNumber(Side side, std::int64_t value);
    void setTopSpacingId(std::optional<std::string> id) { setSpacingId(Side::top, std::move(id)); }
    void setBottomSpacingId(std::optional<std::string> id) { setSpacingId(Side::bottom, std::move(id)); }
    void setLeftSpacingId(std::optional<std::string> id) { setSpacingId(Side::left, std::move(id)); }
    void setRightSpacingId(std::optional<std::string> id) { setSpacingId(Side::right, std::move(id)); }
    void setSpacingId(Side side, std::optional<std::string> id);

    /// Flips a link; switching it on copies the named side's number and id to its partner.
    void toggleVerticalLinkFromTop() { toggleLink(Side::top); }
    void toggleVerticalLinkFromBottom() { toggleLink(Side::bottom); }
    void toggleHorizontalLinkFromLeft() { toggleLink(Side::left); }
    void toggleHorizontalLinkFromRight() { toggleLink(Side::right); }
    void toggleLink(Side from);

    /// The side's popup selection: its id or "md"; top and left with "-" in front when negated. Writing top
    /// or left sets the negation from a leading "-" and stores the rest; bottom and right store the text as it is.
    std::string selection(Side side) const;
    void setSelection(Side side, const std::string& selection);

    /// The theme's steps in display order, then (negation allowed) their negated twins in the same order.
    std::vector<std::shared_ptr<TNTailwind::Spacing>> spacings() const;
    /// One entry per step: display name, standardized name.
    std::vector<SelectOption> items() const;

    /// The current value; numbers always present, single-value fields absent.
    TNZelvoExtensions::TNThemeSpacingValue currentValue() const;
    /// Sends the current value (committed, unless a drag is open).
    void publishSpacingValue();

    /// A drag of a number field: every value until `endDrag` is changing; the end sends the value once more,
    /// committed, even when the drag changed nothing.
    void beginDrag();
    void endDrag();
    bool isDragging() const { return dragging_; }

    static Side partner(Side side);

private:
    /// Publishes with the phase of one value of an action that sends `remaining` more after it.
    void publish(int remaining);
    std::optional<std::string>& idField(Side side);
    std::int64_t& numberField(Side side);

    bool enabled_ = true;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    bool allowNegatedValues_ = false;
    bool useCustomSpacing_ = false;
    std::optional<std::string> ids_[4];
    std::int64_t numbers_[4] = { 0, 0, 0, 0 };
    bool linkHorizontal_ = false;
    bool linkVertical_ = false;
    bool dragging_ = false;
};

}
