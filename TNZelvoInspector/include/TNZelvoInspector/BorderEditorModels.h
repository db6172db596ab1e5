#pragma once

#include "TNZelvoInspector/SelectContextModel.h"

#include <Platform/PassthroughSubject.h>
#include <TNTailwind/Forward.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoInspector {

/// One value a border editor sends, with the phase the host stores it in: a drag's steps are changing, its end
/// (sent also when the drag changed nothing) committed; every other edit is committed.
template <class Value>
struct BorderEdit {
    Value value;
    TNZelvoExtensions::EditPhase phase = TNZelvoExtensions::EditPhase::committed;
    friend bool operator==(const BorderEdit&, const BorderEdit&) = default;
};
using BorderWidthEdit = BorderEdit<TNZelvoExtensions::TNThemeBorderWidthValue>;
using BorderRadiusEdit = BorderEdit<TNZelvoExtensions::TNThemeBorderRadiusValue>;

/// What the border width and border radius editors share: theme steps or custom whole pixels for four slots
/// (sides or corners), no links between them. Every assignment of the mode, an id or a number publishes the
/// whole value, also when it equals the old one; `enabled` and `theme` only notify `changed`, which fires after
/// any change for the views to redraw. Main thread only.
class BorderEditorModel {
public:
    BorderEditorModel() = default;
    BorderEditorModel(const BorderEditorModel&) = delete;
    BorderEditorModel& operator=(const BorderEditorModel&) = delete;
    virtual ~BorderEditorModel() = default;

    Platform::PassthroughSubject<void> changed;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::shared_ptr<TNTailwind::ZelvoTheme>& theme() const { return theme_; }
    void setTheme(std::shared_ptr<TNTailwind::ZelvoTheme> theme);

    bool useCustom() const { return useCustom_; }
    void setUseCustom(bool custom);
    /// Slots 0 to 3 in the value's order (top, right, bottom, left; or top left, top right, bottom left, bottom right).
    const std::optional<std::string>& id(int slot) const { return ids_.at(std::size_t(slot)); }
    void setId(int slot, std::optional<std::string> id);
    std::int64_t number(int slot) const { return numbers_.at(std::size_t(slot)); }
    void setNumber(int slot, std::int64_t number);

    /// The slot's pop-up selection: its id lower-cased, "0" without one. Writing stores the text as it is.
    std::string selection(int slot) const;
    void setSelection(int slot, const std::string& selection);

    /// The pop-up entries: the theme's steps sorted by size (name, standardized name); none without a theme.
    virtual std::vector<SelectOption> entries() const = 0;

    /// A drag of a number box: every value until `endDrag` is changing; the end sends the value once more,
    /// committed, even when the drag changed nothing.
    void beginDrag() { dragging_ = true; }
    void endDrag();
    bool isDragging() const { return dragging_; }

protected:
    /// Sends the current value with `phase`.
    virtual void sendValue(TNZelvoExtensions::EditPhase phase) = 0;
    void publish();

    bool enabled_ = true;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme_;
    bool useCustom_ = false;
    std::array<std::optional<std::string>, 4> ids_;
    std::array<std::int64_t, 4> numbers_ { 0, 0, 0, 0 };
    bool dragging_ = false;
};

/// The border width editor's state: per side a step of the theme's border width scale or whole pixels.
class BorderWidthModel final : public BorderEditorModel {
public:
    enum class Side { top, right, bottom, left };

    Platform::PassthroughSubject<BorderWidthEdit> borderWidthValueChanged;

    bool useCustomBorderWidth() const { return useCustom(); }
    void setUseCustomBorderWidth(bool custom) { setUseCustom(custom); }
    const std::optional<std::string>& borderWidthId(Side side) const { return id(int(side)); }
    void setBorderWidthId(Side side, std::optional<std::string> value) { setId(int(side), std::move(value)); }
    std::int64_t width(Side side) const { return number(int(side)); }
    void setWidth(Side side, std::int64_t value) { setNumber(int(side), value); }

    /// The theme's border widths sorted by size: name, standardized name.
    std::vector<SelectOption> popupItems() const;
    std::vector<SelectOption> entries() const override { return popupItems(); }

    /// The current value; the four numbers always present.
    TNZelvoExtensions::TNThemeBorderWidthValue currentValue() const;
    /// Sends the current value (committed, unless a drag is open).
    void sendBorderWidthValue() { publish(); }

private:
    void sendValue(TNZelvoExtensions::EditPhase phase) override;
};

/// The border radius editor's state: per corner a step of the theme's border radius scale or whole pixels.
class BorderRadiusModel final : public BorderEditorModel {
public:
    enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

    Platform::PassthroughSubject<BorderRadiusEdit> borderRadiusValueChanged;

    bool useCustomBorderRadius() const { return useCustom(); }
    void setUseCustomBorderRadius(bool custom) { setUseCustom(custom); }
    const std::optional<std::string>& borderRadiusId(Corner corner) const { return id(int(corner)); }
    void setBorderRadiusId(Corner corner, std::optional<std::string> value) { setId(int(corner), std::move(value)); }
    std::int64_t radius(Corner corner) const { return number(int(corner)); }
    void setRadius(Corner corner, std::int64_t value) { setNumber(int(corner), value); }

    /// The theme's border radii sorted by size: name, standardized name.
    std::vector<SelectOption> items() const;
    std::vector<SelectOption> entries() const override { return items(); }

    /// The current value; the four numbers always present.
    TNZelvoExtensions::TNThemeBorderRadiusValue currentValue() const;
    /// Sends the current value (committed, unless a drag is open).
    void publishBorderRadiusValue() { publish(); }

private:
    void sendValue(TNZelvoExtensions::EditPhase phase) override;
};

}
