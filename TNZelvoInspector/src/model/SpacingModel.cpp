/*
 * Holds the spacing of four sides, each as a theme step id and as a custom number, and announces
 * each edit. Setters change their fields and then call publish, which signals changed and sends
 * the whole value with a phase. The link flags tie top to bottom and left to right: a linked edit
 * is sent in several steps, with all but the last marked as changing. beginDrag and endDrag hold
 * edits in the changing phase until the drag is over. The free functions turn a theme's steps into
 * menu options.
 */
#include "TNZelvoInspector/SpacingModel.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/Spacing.h>

namespace TNZelvoInspector {

using TNZelvoExtensions::EditPhase;

namespace {

// The enumerator's number is the slot in ids_ and numbers_, so the sides must stay numbered from 0
// without gaps.
constexpr std::size_t index(SpacingModel::Side side) { return std::size_t(side); }
bool isVertical(SpacingModel::Side side) { return side == SpacingModel::Side::top || side == SpacingModel::Side::bottom; }

}

// Without a theme there are no steps. With negated values allowed, the negated steps follow all
// the plain ones in the same order, so n steps become 2n.
std::vector<std::shared_ptr<TNTailwind::Spacing>> spacingSteps(const TNTailwind::ZelvoTheme* theme, bool allowNegatedValues)
{
    if (!theme)
        return {};
    auto steps = theme->sortedAllSpacings();
    if (allowNegatedValues) {
        // The count is taken before the loop because the loop appends to the same vector; testing
        // against size() would never end.
        const std::size_t count = steps.size();
        for (std::size_t i = 0; i < count; ++i)
            steps.push_back(TNTailwind::Spacing::negating(*steps[i]));
    }
    return steps;
}

// Pairs the name shown with the standardized name, which is the string setSelection takes. The
// steps must not be null.
std::vector<SelectOption> spacingOptions(const std::vector<std::shared_ptr<TNTailwind::Spacing>>& steps)
{
    std::vector<SelectOption> entries;
    entries.reserve(steps.size());
    for (const auto& step : steps)
        entries.push_back({ step->displayName(), step->standardizedName() });
    return entries;
}

SpacingModel::Side SpacingModel::partner(Side side)
{
    switch (side) {
    case Side::top:
        return Side::bottom;
    case Side::bottom:
        return Side::top;
    case Side::left:
        return Side::right;
    case Side::right:
        return Side::left;
    }
    return side;
}

void SpacingModel::setEnabled(bool enabled)
{
    enabled_ = enabled;
    changed.send();
}

// Sends changed but no spacing edit: the theme affects which items are offered and is no part of
// currentValue.
void SpacingModel::setTheme(std::shared_ptr<TNTailwind::ZelvoTheme> theme)
{
    theme_ = std::move(theme);
    changed.send();
}

void SpacingModel::setAllowNegatedValues(bool allow)
{
    allowNegatedValues_ = allow;
    changed.send();
}

void SpacingModel::setUseCustomSpacing(bool custom)
{
    useCustomSpacing_ = custom;
    publish(0);
}

const std::optional<std::string>& SpacingModel::spacingId(Side side) const { return ids_[index(side)]; }
std::optional<std::string>& SpacingModel::idField(Side side) { return ids_[index(side)]; }
std::int64_t SpacingModel::number(Side side) const { return numbers_[index(side)]; }
std::int64_t& SpacingModel::numberField(Side side) { return numbers_[index(side)]; }

// The assign functions write one field and publish once, without looking at the links. Use
// setSpacingId or setNumber when the partner side should follow.
void SpacingModel::assignSpacingId(Side side, std::optional<std::string> id)
{
    idField(side) = std::move(id);
    publish(0);
}

void SpacingModel::assignNumber(Side side, std::int64_t number)
{
    numberField(side) = number;
    publish(0);
}

void SpacingModel::assignLinkHorizontal(bool linked)
{
    linkHorizontal_ = linked;
    publish(0);
}

void SpacingModel::assignLinkVertical(bool linked)
{
    linkVertical_ = linked;
    publish(0);
}

// When the pair is linked this publishes twice. Setting top to 8 first sends top 8 with the old
// bottom as changing, then both at 8 as committed, or as changing again during a drag.
void SpacingModel::setNumber(Side side, std::int64_t value)
{
    const bool linked = isVertical(side) ? linkVertical_ : linkHorizontal_;
    numberField(side) = value;
    publish(linked ? 1 : 0);
    if (linked) {
        numberField(partner(side)) = value;
        publish(0);
    }
}

void SpacingModel::setSpacingId(Side side, std::optional<std::string> id)
{
    const bool linked = isVertical(side) ? linkVertical_ : linkHorizontal_;
    idField(side) = id;
    // The argument tells publish how many further steps follow, and anything above 0 makes this
    // one changing.
    publish(linked ? 1 : 0);
    if (linked) {
        idField(partner(side)) = std::move(id);
        publish(0);
    }
}

// Switching a link on copies the number and then the id from the given side to its partner, so
// that side wins. With top at 8 and bottom at 4, toggling from top leaves both at 8. This sends
// three edits, with 2, 1 and 0 steps remaining. Switching it off sends one and leaves the values
// alone.
void SpacingModel::toggleLink(Side from)
{
    bool& link = isVertical(from) ? linkVertical_ : linkHorizontal_;
    link = !link;
    publish(link ? 2 : 0);
    if (link) {
        numberField(partner(from)) = number(from);
        publish(1);
        idField(partner(from)) = spacingId(from);
        publish(0);
    }
}

// Builds the menu string from id and sign. A side without an id reads as "md", and a set flag puts
// a minus in front, as in "-md". Just top and left carry such a flag; for bottom and right the
// pointer stays null.
std::string SpacingModel::selection(Side side) const
{
    const std::string id = spacingId(side).value_or("md");
    const std::optional<bool>* negated = side == Side::top ? &topSpacingNegated : side == Side::left ? &leftSpacingNegated : nullptr;
    return negated && negated->value_or(false) ? "-" + id : id;
}

void SpacingModel::setSelection(Side side, const std::string& selection)
{
    std::optional<bool>* negated = side == Side::top ? &topSpacingNegated : side == Side::left ? &leftSpacingNegated : nullptr;
    if (!negated) {
        setSpacingId(side, selection);
        return;
    }
    // For top and left, "-lg" is split into a set flag and the id "lg", and "lg" clears the flag.
    // The flag is written before setSpacingId because that call publishes the whole value, flag
    // included.
    const bool leadingMinus = !selection.empty() && selection.front() == '-';
    *negated = leadingMinus;
    setSpacingId(side, leadingMinus ? selection.substr(1) : selection);
}

std::vector<std::shared_ptr<TNTailwind::Spacing>> SpacingModel::spacings() const
{
    return spacingSteps(theme_.get(), allowNegatedValues_);
}

std::vector<SelectOption> SpacingModel::items() const { return spacingOptions(spacings()); }

TNZelvoExtensions::TNThemeSpacingValue SpacingModel::currentValue() const
{
    TNZelvoExtensions::TNThemeSpacingValue value;
    value.useCustomSpacing = useCustomSpacing_;
    value.topSpacingId = spacingId(Side::top);
    value.bottomSpacingId = spacingId(Side::bottom);
    value.leftSpacingId = spacingId(Side::left);
    value.rightSpacingId = spacingId(Side::right);
    value.topSpacingNegated = topSpacingNegated;
    value.leftSpacingNegated = leftSpacingNegated;
    value.top = float(top());
    value.bottom = float(bottom());
    value.left = float(left());
    value.right = float(right());
    value.linkVertical = linkVertical_;
    value.linkHorizontal = linkHorizontal_;
    return value;
}

void SpacingModel::publishSpacingValue() { publish(0); }

// changed goes out before the value, whatever the phase. The edit is committed when no steps
// remain and no drag is open.
void SpacingModel::publish(int remaining)
{
    changed.send();
    const EditPhase phase = dragging_ || remaining > 0 ? EditPhase::changing : EditPhase::committed;
    spacingValueChanged.send(SpacingEdit { currentValue(), phase });
}

void SpacingModel::beginDrag() { dragging_ = true; }

void SpacingModel::endDrag()
{
    if (!dragging_)
        return;
    // Cleared before publishing so that this closing edit goes out as committed. An end without a
    // begin returns above and sends nothing.
    dragging_ = false;
    publish(0);
}

}
