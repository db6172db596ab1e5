/*
 * Connects one typography style to the editor's models: its margin goes to a single spacing model,
 * and four of its colour fields go to a pair of colour models apiece. bind() is the whole path: it
 * drops the connections of the former style, loads the new values, then subscribes so that edits
 * flow back. The closures that write back hold the style by shared pointer, which keeps it alive
 * while a connection exists.
 */
#include "TNTailwind/editors/ColorManager.h"

#include "TNTailwind/ZelvoTheme.h"

#include <Platform/PublisherFilters.h>

namespace TNTailwind {

ColorManager::ColorManager() = default;

void ColorManager::bind(std::shared_ptr<ZelvoTheme> theme, std::shared_ptr<TypographyStyle> style)
{
    // Old connections go before any model is refilled: the margin sink still captures the former
    // style, and a change sent while loading would be stored there. With a null theme or style the
    // manager stays unbound.
    subs_.clear();
    for (auto& binding : colorBindings_)
        binding.unbind();
    theme_ = std::move(theme);
    style_ = std::move(style);
    if (!theme_ || !style_)
        return;

    auto& margin = *marginModel;
    margin.theme = theme_;
    if (auto value = style_->margin.value()) {
        margin.useCustomSpacing = value->useCustomSpacing;
        margin.allowNegatedValues = false;
        margin.left = value->leftValue();
        margin.right = value->rightValue();
        margin.top = value->topValue();
        margin.bottom = value->bottomValue();
        margin.leftSpacingId = value->leftSpacingId;
        margin.rightSpacingId = value->rightSpacingId;
        margin.topSpacingId = value->topSpacingId;
        margin.bottomSpacingId = value->bottomSpacingId;
        margin.linkHorizontal = value->linkHorizontal.value_or(false);
        margin.linkVertical = value->linkVertical.value_or(false);
    } else {
        // Otherwise the previous style's margin would show here and be stored into this style at its next edit.
        margin.allowNegatedValues = false;
        margin.resetToEmpty();
    }
    // Subscribed after loading, so changes sent during the loading find no listener. A value equal
    // to the one before it is dropped and does not rewrite the style.
    subs_.push_back(Platform::removeDuplicates(margin.spacingValueChanged.eraseToAnyPublisher()).sink(
        [style = style_](const TNZelvoExtensions::TNThemeSpacingValue& value) { style->margin = value; }));

    using Field = ItemField<std::optional<TNZelvoExtensions::TNThemeColorValue>> TypographyStyle::*;
    // Parallel to models and colorBindings_: index 2 joins linkColorHover with linkColorModelHover
    // and linkColorModelHoverDark.
    const std::array<Field, 4> fields { &TypographyStyle::color, &TypographyStyle::linkColor, &TypographyStyle::linkColorHover,
        &TypographyStyle::linkColorVisited };
    const std::array<std::pair<const std::shared_ptr<InspectorColorModel>*, const std::shared_ptr<InspectorColorModel>*>, 4> models {
        { { &colorModel, &colorModelDark }, { &linkColorModel, &linkColorModelDark }, { &linkColorModelHover, &linkColorModelHoverDark },
            { &linkColorModelVisited, &linkColorModelVisitedDark } }
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        auto field = fields[i];
        colorBindings_[i].bind(
            *theme_, *models[i].first, *models[i].second, [style = style_, field] { return ((*style).*field).value(); },
            [style = style_, field](ThemeColorValueBinding::Value value) { ((*style).*field) = std::move(value); });
    }
}

}
