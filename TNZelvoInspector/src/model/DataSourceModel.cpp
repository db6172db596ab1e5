/*
 * Supports updating the inspector's row list: it computes the difference between two lists,
 * decides whether rows can be refreshed in place, and converts item state kinds to and from text.
 */
#include "TNZelvoInspector/DataSourceModel.h"

namespace TNZelvoInspector {

std::string_view rawValue(ItemStateKind kind)
{
    switch (kind) {
    case ItemStateKind::none:
        return "none";
    case ItemStateKind::insert:
        return "insert";
    case ItemStateKind::remove:
        return "remove";
    case ItemStateKind::move:
        return "move";
    }
    return "none";
}

std::optional<ItemStateKind> itemStateKindFromRawValue(std::string_view text)
{
    for (auto kind : { ItemStateKind::none, ItemStateKind::insert, ItemStateKind::remove, ItemStateKind::move }) {
        // Going through rawValue keeps one spelling for both directions. The match is exact, and
        // unknown text gives no kind at all, not ItemStateKind::none.
        if (rawValue(kind) == text)
            return kind;
    }
    return std::nullopt;
}

RowDifference rowDifference(const RowModels& from, const RowModels& to)
{
    return RowDifference::between(from, to, [](const RowModel& a, const RowModel& b) { return a == b; });
}

bool canUpdateInPlace(const RowModels& from, const RowModels& to)
{
    // Two empty lists also count as not updatable in place.
    if (from.size() != to.size() || from.empty())
        return false;
    // Height may depend on width, so both rows are measured at the same one.
    constexpr double probeWidth = 200;
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!from[i] || !to[i] || from[i]->itemIdentifier() != to[i]->itemIdentifier()
            || from[i]->height(probeWidth) != to[i]->height(probeWidth))
            return false;
    }
    return true;
}

}
