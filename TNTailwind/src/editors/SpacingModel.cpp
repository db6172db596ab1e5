/*
 * Keeps the editable spacing of four sides, each with a number and an optional spacing id, and
 * sends a full snapshot when a field that belongs to that value changes. Edits pass through
 * setNumber or setSpacingId, which also write the opposite side while that axis is linked. For the
 * popups, the theme's spacings become label and value pairs, and selection and setSelection
 * translate between stored ids and text with a leading minus. Order matters there: the sign is
 * stored before the id, so that the value published for the id already carries it.
 */
#include "TNTailwind/editors/SpacingModel.h"

#include "TNTailwind/ZelvoTheme.h"

namespace TNTailwind::TypographyEditor {

namespace {

// Selection text for a side that has no id. It is only a display fallback: currentValue still
// reports the missing id as empty.
constexpr std::string_view unsetSpacingName = "md";

}

SpacingModel::Side SpacingModel::opposite(Side side)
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

// A template so that the const getters and the mutating setters share one mapping from side to
// field; the result is a const or mutable reference to match the model passed in. The return after
// the switch covers an enum value outside the four sides.
template <class Model>
auto& SpacingModel::numberFieldOf(Model& model, Side side)
{
    switch (side) {
    case Side::top:
        return model.top;
    case Side::bottom:
        return model.bottom;
    case Side::left:
        return model.left;
    case Side::right:
        return model.right;
    }
    return model.top;
}

template <class Model>
auto& SpacingModel::idFieldOf(Model& model, Side side)
{
    switch (side) {
    case Side::top:
        return model.topSpacingId;
    case Side::bottom:
        return model.bottomSpacingId;
    case Side::left:
        return model.leftSpacingId;
    case Side::right:
        return model.rightSpacingId;
    }
    return model.topSpacingId;
}

static bool isVertical(SpacingModel::Side side)
{
    return side == SpacingModel::Side::top || side == SpacingModel::Side::bottom;
}

void SpacingModel::fieldDidChange(const void* field)
{
    // These two fields affect what can be picked, not the spacing itself, and are absent from
    // SpacingValue, so changing them must not announce a new value.
    if (field == &theme || field == &allowNegatedValues)
        return;
    publishSpacingValue();
}

void SpacingModel::setNumber(Side side, std::int64_t value)
{
    numberFieldOf(*this, side) = value;
    // The mirror write goes straight to the field rather than through setNumber, which would
    // mirror back and recurse without end. With linkVertical on, setting top to 8 also sets bottom
    // to 8.
    if ((isVertical(side) ? linkVertical : linkHorizontal).value())
        numberFieldOf(*this, opposite(side)) = value;
}

void SpacingModel::setSpacingId(Side side, std::optional<std::string> id)
{
    // The id is copied here because the linked side may still need it; only the last use may move
    // it.
    idFieldOf(*this, side) = id;
    if ((isVertical(side) ? linkVertical : linkHorizontal).value())
        idFieldOf(*this, opposite(side)) = std::move(id);
}

void SpacingModel::setTop(std::int64_t value) { setNumber(Side::top, value); }
void SpacingModel::setBottom(std::int64_t value) { setNumber(Side::bottom, value); }
void SpacingModel::setLeft(std::int64_t value) { setNumber(Side::left, value); }
void SpacingModel::setRight(std::int64_t value) { setNumber(Side::right, value); }
void SpacingModel::setTopSpacingId(std::optional<std::string> id) { setSpacingId(Side::top, std::move(id)); }
void SpacingModel::setBottomSpacingId(std::optional<std::string> id) { setSpacingId(Side::bottom, std::move(id)); }
void SpacingModel::setLeftSpacingId(std::optional<std::string> id) { setSpacingId(Side::left, std::move(id)); }
void SpacingModel::setRightSpacingId(std::optional<std::string> id) { setSpacingId(Side::right, std::move(id)); }

void SpacingModel::toggleLink(Side from)
{
    auto& link = isVertical(from) ? linkVertical : linkHorizontal;
    link = !link.value();
    // Unlinking leaves both sides as they are. Linking copies from the side whose button was used:
    // with top 8 and bottom 4, linking from the top gives 8 and 8, from the bottom 4 and 4.
    if (!link.value())
        return;
    auto to = opposite(from);
    numberFieldOf(*this, to) = numberFieldOf(*this, from).value();
    idFieldOf(*this, to) = idFieldOf(*this, from).value();
}

void SpacingModel::toggleLinkFromLeft() { toggleLink(Side::left); }
void SpacingModel::toggleLinkFromRight() { toggleLink(Side::right); }
void SpacingModel::toggleLinkFromTop() { toggleLink(Side::top); }
void SpacingModel::toggleLinkFromBottom() { toggleLink(Side::bottom); }

SpacingModel::SpacingValue SpacingModel::currentValue() const
{
    SpacingValue value;
    value.useCustomSpacing = useCustomSpacing.value();
    value.topSpacingId = topSpacingId.value();
    value.bottomSpacingId = bottomSpacingId.value();
    value.leftSpacingId = leftSpacingId.value();
    value.rightSpacingId = rightSpacingId.value();
    value.topSpacingNegated = topSpacingNegated;
    value.leftSpacingNegated = leftSpacingNegated;
    value.top = static_cast<float>(top.value());
    value.bottom = static_cast<float>(bottom.value());
    value.left = static_cast<float>(left.value());
    value.right = static_cast<float>(right.value());
    value.linkVertical = linkVertical.value();
    value.linkHorizontal = linkHorizontal.value();
    return value;
}

void SpacingModel::publishSpacingValue()
{
    spacingValueChanged.send(currentValue());
}

std::vector<std::shared_ptr<Spacing>> SpacingModel::availableSpacings() const
{
    auto owner = theme.value();
    if (!owner)
        return {};
    auto list = owner->sortedAllSpacings();
    if (allowNegatedValues.value()) {
        // The count is taken before the loop because the list grows inside it. Three spacings
        // become six: the originals in sorted order, then their negated forms in the same order.
        auto count = list.size();
        list.reserve(count * 2);
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(Spacing::negating(*list[i]));
    }
    return list;
}

std::vector<PopupValue> SpacingModel::popupItems() const
{
    std::vector<PopupValue> items;
    for (const auto& spacing : availableSpacings()) {
        auto name = spacing->name.value();
        // Standard spacings are referred to by name and the others by id. A negated spacing with
        // the non-standard name "wide" and id "abc" gives the label "-wide" and the value "-abc".
        std::string value = Spacing::standardNames().contains(name) ? name : spacing->id;
        std::string prefix = spacing->negated ? "-" : "";
        items.push_back({ prefix + name, prefix + value });
    }
    return items;
}

std::optional<std::string> SpacingModel::spacingId(Side side) const
{
    return idFieldOf(*this, side).value();
}

std::int64_t SpacingModel::number(Side side) const
{
    return numberFieldOf(*this, side).value();
}

std::string SpacingModel::selection(Side side) const
{
    std::string id = spacingId(side).value_or(std::string(unsetSpacingName));
    std::optional<bool> negated;
    if (side == Side::top)
        negated = topSpacingNegated;
    else if (side == Side::left)
        negated = leftSpacingNegated;
    // Bottom and right leave the sign empty and so return the bare id. For top, id "lg" with the
    // negated flag set reads "-lg", and an unset id reads "md".
    return negated.value_or(false) ? "-" + id : id;
}

void SpacingModel::setSelection(Side side, const std::string& text)
{
    if (side == Side::bottom || side == Side::right) {
        setSpacingId(side, text);
        return;
    }
    bool negated = text.starts_with('-');
    (side == Side::top ? topSpacingNegated : leftSpacingNegated) = negated;
    // The minus is held in the flag, so only the rest is stored as the id: "-lg" becomes true and
    // "lg".
    setSpacingId(side, negated ? text.substr(1) : text);
}

void SpacingModel::resetToEmpty()
{
    SpacingValue empty;
    useCustomSpacing = empty.useCustomSpacing;
    // Fields are written directly instead of through setNumber, so the result does not depend on
    // links that are still on at this point.
    for (auto side : { Side::left, Side::right, Side::top, Side::bottom })
        numberFieldOf(*this, side) = 0;
    for (auto side : { Side::left, Side::right, Side::top, Side::bottom })
        idFieldOf(*this, side) = std::nullopt;
    topSpacingNegated = std::nullopt;
    leftSpacingNegated = std::nullopt;
    linkHorizontal = false;
    linkVertical = false;
}

}
