/*
 * Offers the theme's colour strips as a filterable list with a keyboard and hover selection, and
 * hands the picked strip to a callback. Each reload rebuilds the list and puts the selection back
 * on the first row, so the selection index belongs to the current list only.
 */
#include "TNTailwind/editors/ThemeColorChooserModel.h"

#include "TNTailwind/ZelvoTheme.h"

#include <Platform/TextCase.h>

namespace TNTailwind {

void ThemeColorChooserModel::setFilter(std::optional<std::string> filter)
{
    filter_ = std::move(filter);
    reloadItems();
}

void ThemeColorChooserModel::reloadItems()
{
    std::vector<std::shared_ptr<ColorStrip>> all { ColorStrip::none() };
    if (theme)
        for (auto& strip : theme->allColorStrips())
            all.push_back(std::move(strip));

    // The "none" strip is filtered by name like the others, so a filter can leave the list empty;
    // the selection is then empty too.
    if (filter_ && !filter_->empty()) {
        auto needle = Platform::lowercased(*filter_);
        items_.clear();
        for (auto& strip : all)
            if (Platform::lowercased(strip->name.value()).find(needle) != std::string::npos)
                items_.push_back(std::move(strip));
    } else
        items_ = std::move(all);

    selected_ = items_.empty() ? std::nullopt : std::optional<std::size_t>(0);
    if (itemsChanged)
        itemsChanged();
}

void ThemeColorChooserModel::selectNext()
{
    if (items_.empty())
        return;
    // The ends do not wrap: with three rows, index 2 stays at 2.
    selected_ = selected_ ? std::min(*selected_ + 1, items_.size() - 1) : 0;
}

void ThemeColorChooserModel::selectPrevious()
{
    if (items_.empty())
        return;
    selected_ = selected_ && *selected_ > 0 ? *selected_ - 1 : 0;
}

void ThemeColorChooserModel::rowHovered(std::size_t row)
{
    if (row < items_.size())
        selected_ = row;
}

void ThemeColorChooserModel::pick()
{
    if (!selected_ || *selected_ >= items_.size())
        return;
    auto strip = items_[*selected_];
    if (chooseColor)
        chooseColor(strip);
}

}
