#pragma once

// What the inspector's list does between two lists of row models, without any widget: the difference by
// identity, one state per row with its old and new place, the layout walk that gives every row its start and
// end frame, and the finishing step. The list widget animates what the states describe.

#include "TNZelvoInspector/BaseContextModel.h"

#include <Platform/CollectionDifference.h>
#include <Platform/Geometry.h>

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace TNZelvoInspector {

using RowModel = std::shared_ptr<BaseContextModel>;
using RowModels = std::vector<RowModel>;
/// Rows compare by identity.
using RowDifference = Platform::CollectionDifference<RowModel>;

enum class ItemStateKind { none, insert, remove, move };
/// "none", "insert", "remove", "move".
std::string_view rawValue(ItemStateKind kind);
/// Nothing for any other text.
std::optional<ItemStateKind> itemStateKindFromRawValue(std::string_view text);

/// The difference of `to` from `from`, models compared by identity; a moved model is a removal and an insertion.
RowDifference rowDifference(const RowModels& from, const RowModels& to);

/// Whether the new list only swaps models of the same shape: as many rows (not none), and at every index the
/// same row kind and the same height at width 200.
bool canUpdateInPlace(const RowModels& from, const RowModels& to);

/// One row during an update. `View` is the widget handle of the list (an item shown for the row and a
/// temporary one made for the animation).
template <class View>
struct ItemState {
    ItemStateKind kind = ItemStateKind::none;
    RowModel representedObject;
    View item {};
    View temporaryItem {};
    /// The row's index in the shown list; -1 for a row inserted by the update.
    std::ptrdiff_t itemIndex = -1;
    double variableHeight = 0;
    double topPadding = 0;
    double bottomPadding = 0;
    double yStart = 0;
    double yEnd = 0;
    Platform::Rect from;
    Platform::Rect to;
    bool isAnimating = false;

    double fullHeight() const { return variableHeight + topPadding + bottomPadding; }
    void updateSizes(double width)
    {
        variableHeight = representedObject->height(width);
        topPadding = representedObject->topPadding;
        bottomPadding = representedObject->bottomPadding;
    }
};

/// The rows a list shows and the states of a running update. Main thread only.
template <class View>
class DataSourceModel {
public:
    enum class ApplyOutcome { unchanged, inPlace, animate };

    /// What the list shows.
    RowModels items;
    std::vector<ItemState<View>> itemStates;
    /// The target of the last apply; none after a reload.
    std::optional<RowModels> currentSnapshot;
    /// Replaces the completion identifier: only the newest animated update finishes.
    std::uint64_t generation = 0;

    /// Shows `newItems` at once; an update still running then finishes to nothing.
    void reload(RowModels newItems, double width)
    {
        items = std::move(newItems);
        currentSnapshot.reset();
        ++generation;
        rebuildItemStates(width);
    }

    /// One fresh state per shown row, sized for the width.
    void rebuildItemStates(double width)
    {
        std::vector<ItemState<View>> states;
        states.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            ItemState<View> state;
            state.representedObject = items[i];
            state.itemIndex = static_cast<std::ptrdiff_t>(i);
            state.updateSizes(width);
            states.push_back(std::move(state));
        }
        itemStates = std::move(states);
    }

    /// Marks the states for the move to `newItems`: removals first (highest offset first), then insertions
    /// (lowest first), a model still shown by a state being re-marked instead of getting a new one. For an
    /// in-place update the items are replaced and the states rebuilt; the caller reconfigures its rows.
    ApplyOutcome prepareApply(RowModels newItems, double width)
    {
        const RowModels& old = currentSnapshot ? *currentSnapshot : items;
        auto difference = rowDifference(old, newItems);
        const bool inPlace = canUpdateInPlace(old, newItems);
        currentSnapshot = newItems;
        if (difference.isEmpty())
            return ApplyOutcome::unchanged;
        if (inPlace) {
            items = std::move(newItems);
            rebuildItemStates(width);
            return ApplyOutcome::inPlace;
        }
        ++generation;
        for (auto removal = difference.removals.rbegin(); removal != difference.removals.rend(); ++removal) {
            if (auto* state = stateOf(removal->element))
                state->kind = ItemStateKind::remove;
        }
        for (const auto& insertion : difference.insertions) {
            if (auto* state = stateOf(insertion.element)) {
                state->kind = ItemStateKind::insert;
                continue;
            }
            ItemState<View> state;
            state.representedObject = insertion.element;
            state.updateSizes(width);
            state.kind = ItemStateKind::insert;
            itemStates.insert(itemStates.begin() + static_cast<std::ptrdiff_t>(insertionIndex(insertion.offset)), std::move(state));
        }
        return ApplyOutcome::animate;
    }

    /// The layout walk: every state's start and end place. `presentationFrame` gives the frame a row shows now
    /// (mid-animation), or none.
    void layOut(double width, const std::function<std::optional<Platform::Rect>(const ItemState<View>&)>& presentationFrame)
    {
        double oldY = 0;
        double delta = 0;
        for (auto& state : itemStates) {
            state.updateSizes(width);
            auto frame = presentationFrame ? presentationFrame(state) : std::nullopt;
            state.yStart = frame ? frame->origin.y : oldY;
            state.yEnd = oldY + delta;
            const double full = state.fullHeight();
            const double currentHeight = frame ? frame->size.height : (state.kind == ItemStateKind::insert ? 0 : full);
            const double targetHeight = state.kind == ItemStateKind::remove ? 0 : full;
            switch (state.kind) {
            case ItemStateKind::remove:
                oldY += full;
                delta -= full;
                break;
            case ItemStateKind::insert:
                delta += full;
                break;
            default:
                oldY += full;
                break;
            }
            state.from = { { 0, state.yStart }, { width, currentHeight } };
            state.to = { { 0, state.yEnd }, { width, targetHeight } };
        }
    }

    /// The finishing step of the update `updateGeneration`: none when a newer update or a reload took over.
    /// Otherwise the difference that brings `items` to the rows not being removed, already applied to `items`;
    /// the states are rebuilt. The caller drops its temporary rows first and moves its widgets after.
    std::optional<RowDifference> finishUpdate(std::uint64_t updateGeneration, double width)
    {
        if (updateGeneration != generation)
            return std::nullopt;
        RowModels target;
        for (const auto& state : itemStates) {
            if (state.kind != ItemStateKind::remove)
                target.push_back(state.representedObject);
        }
        auto difference = rowDifference(items, target);
        items = difference.applied(std::move(items));
        rebuildItemStates(width);
        assert(itemStates.size() == items.size() && "item status out of sync with items");
        return difference;
    }

private:
    ItemState<View>* stateOf(const RowModel& model)
    {
        for (auto& state : itemStates) {
            if (state.representedObject == model)
                return &state;
        }
        return nullptr;
    }

    /// Where a new state goes so that `offset` states not being removed precede it.
    std::size_t insertionIndex(std::size_t offset) const
    {
        if (offset == 0)
            return 0;
        std::size_t seen = 0;
        for (std::size_t i = 0; i < itemStates.size(); ++i) {
            if (itemStates[i].kind == ItemStateKind::remove)
                continue;
            if (seen == offset)
                return i;
            ++seen;
        }
        return itemStates.size();
    }
};

}
