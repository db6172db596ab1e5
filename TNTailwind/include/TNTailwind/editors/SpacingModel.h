#pragma once
// The editing model of the typography editor's four-sided spacing control. Every assignment of a value field
// stores it and then publishes the whole TNThemeSpacingValue on spacingValueChanged, synchronously, also when the
// value did not change. The owner loads a stored value by assigning fields first and subscribes afterwards.
// Interface thread only; no locks.

#include "TNTailwind/theme/ThemeItem.h"

#include <Platform/PassthroughSubject.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNTailwind {

class Spacing;
class ZelvoTheme;

// The typography editor's controls; a namespace apart from the theme item TNTailwind::Typography.
namespace TypographyEditor {

/// One entry of a compact pop-up: the text shown and the text stored.
struct PopupValue {
    std::string title;
    std::string value;
    friend bool operator==(const PopupValue&, const PopupValue&) = default;
};

class SpacingModel final : public ThemeItem {
public:
    using SpacingValue = TNZelvoExtensions::TNThemeSpacingValue;
    enum class Side { top, bottom, left, right };

    SpacingModel() = default;

    Platform::PassthroughSubject<SpacingValue> spacingValueChanged;

    // Observable; assigning them publishes nothing.
    ItemField<std::shared_ptr<ZelvoTheme>> theme { *this, nullptr };
    ItemField<bool> allowNegatedValues { *this, false };

    // Observable; every assignment publishes.
    ItemField<bool> useCustomSpacing { *this, false };
    ItemField<std::optional<std::string>> topSpacingId { *this, std::nullopt };
    ItemField<std::optional<std::string>> bottomSpacingId { *this, std::nullopt };
    ItemField<std::optional<std::string>> leftSpacingId { *this, std::nullopt };
    ItemField<std::optional<std::string>> rightSpacingId { *this, std::nullopt };
    ItemField<std::int64_t> top { *this, 0 };
    ItemField<std::int64_t> bottom { *this, 0 };
    ItemField<std::int64_t> left { *this, 0 };
    ItemField<std::int64_t> right { *this, 0 };
    ItemField<bool> linkHorizontal { *this, false };
    ItemField<bool> linkVertical { *this, false };

    // Plain: neither observable nor publishing. Only top and left carry a negation.
    std::optional<bool> topSpacingNegated;
    std::optional<bool> leftSpacingNegated;

    /// Store the side, then, when its pair is linked, the same value on the opposite side (two publishes).
    void setTop(std::int64_t value);
    void setBottom(std::int64_t value);
    void setLeft(std::int64_t value);
    void setRight(std::int64_t value);
    void setTopSpacingId(std::optional<std::string> id);
    void setBottomSpacingId(std::optional<std::string> id);
    void setLeftSpacingId(std::optional<std::string> id);
    void setRightSpacingId(std::optional<std::string> id);
    void setNumber(Side side, std::int64_t value);
    void setSpacingId(Side side, std::optional<std::string> id);

    /// Flip the pair's link; when it is on afterwards, copy the number, then the id, from the tapped side to the
    /// opposite one (one publish each). Negation flags are never copied.
    void toggleLinkFromLeft();
    void toggleLinkFromRight();
    void toggleLinkFromTop();
    void toggleLinkFromBottom();
    void toggleLink(Side from);

    /// Sends the current value: ids and the two negation flags as stored, the four numbers and both links
    /// always present, single-value fields absent.
    void publishSpacingValue();
    SpacingValue currentValue() const;

    /// Built on every read: none without a theme; else the theme's sorted spacings, followed (negation allowed)
    /// by their negated twins in the same order.
    std::vector<std::shared_ptr<Spacing>> availableSpacings() const;
    /// One entry per available spacing: the name as title; a standard name, else the id, as value; "-" in front
    /// of both for a negated twin.
    std::vector<PopupValue> popupItems() const;

    /// What a side's pop-up shows: the id, "md" when there is none; top and left with "-" in front when negated.
    std::string selection(Side side) const;
    /// A pop-up's choice. Top and left store the negation from a leading "-" first, then the rest as the id;
    /// bottom and right store the text as it is.
    void setSelection(Side side, const std::string& text);
    /// A number control's accessor: reads the side, writes through its linked setter.
    std::int64_t number(Side side) const;
    std::optional<std::string> spacingId(Side side) const;

    /// Sets every field to the empty value's (theme and allowNegatedValues stay), publishing as assignments do.
    void resetToEmpty();

    static Side opposite(Side side);

private:
    void fieldDidChange(const void* field) override;
    template <class Model>
    static auto& numberFieldOf(Model& model, Side side);
    template <class Model>
    static auto& idFieldOf(Model& model, Side side);
};

}

}
