/*
 * Keeps the state of a four-slot border editor and turns it into theme values for width or radius.
 * Setters that touch the value store it and call publish, which signals the change and then sends
 * the value built by currentValue together with an edit phase. The slot number alone ties a stored
 * entry to its side or corner, so callers must use the order in the matching currentValue.
 */
#include "TNZelvoInspector/BorderEditorModels.h"

#include <Platform/TextCase.h>
#include <TNTailwind/ZelvoTheme.h>

namespace TNZelvoInspector {

using TNZelvoExtensions::EditPhase;

namespace {

template <class Steps>
std::vector<SelectOption> stepOptions(const Steps& steps)
{
    std::vector<SelectOption> entries;
    entries.reserve(steps.size());
    // Options keep the order of the sorted theme list; the raw step name goes first, the
    // standardized one second.
    for (const auto& step : steps)
        entries.push_back({ step->name.value(), step->standardizedName() });
    return entries;
}

}

void BorderEditorModel::setEnabled(bool enabled)
{
    // Enabling, like changing the theme, leaves the edited value alone, so only the change signal
    // goes out and no value is sent.
    enabled_ = enabled;
    changed.send();
}

void BorderEditorModel::setTheme(std::shared_ptr<TNTailwind::ZelvoTheme> theme)
{
    theme_ = std::move(theme);
    changed.send();
}

void BorderEditorModel::setUseCustom(bool custom)
{
    useCustom_ = custom;
    publish();
}

void BorderEditorModel::setId(int slot, std::optional<std::string> id)
{
    // A slot out of range makes at throw; a negative slot becomes a huge size_t and is rejected as
    // well.
    ids_.at(std::size_t(slot)) = std::move(id);
    publish();
}

void BorderEditorModel::setNumber(int slot, std::int64_t number)
{
    numbers_.at(std::size_t(slot)) = number;
    publish();
}

std::string BorderEditorModel::selection(int slot) const
{
    const auto& stored = id(slot);
    // An unset slot reads as "0". Case is folded only here: setSelection stores its text as given,
    // so "LG" is kept but reads back as "lg".
    return stored ? Platform::lowercased(*stored) : std::string("0");
}

void BorderEditorModel::setSelection(int slot, const std::string& selection) { setId(slot, selection); }

void BorderEditorModel::endDrag()
{
    if (!dragging_)
        return;
    // Cleared before publish, which would otherwise send the final value as changing instead of
    // committed.
    dragging_ = false;
    publish();
}

void BorderEditorModel::publish()
{
    changed.send();
    sendValue(dragging_ ? EditPhase::changing : EditPhase::committed);
}

std::vector<SelectOption> BorderWidthModel::popupItems() const
{
    return theme_ ? stepOptions(theme_->sortedAllBorderWidth()) : std::vector<SelectOption>();
}

TNZelvoExtensions::TNThemeBorderWidthValue BorderWidthModel::currentValue() const
{
    TNZelvoExtensions::TNThemeBorderWidthValue value;
    value.useCustomBorderWidth = useCustom_;
    // Slots run clockwise from the top: slot 1 is right, slot 3 is left.
    value.topBorderWidthId = ids_[0];
    value.rightBorderWidthId = ids_[1];
    value.bottomBorderWidthId = ids_[2];
    value.leftBorderWidthId = ids_[3];
    value.top = float(numbers_[0]);
    value.right = float(numbers_[1]);
    value.bottom = float(numbers_[2]);
    value.left = float(numbers_[3]);
    return value;
}

void BorderWidthModel::sendValue(EditPhase phase) { borderWidthValueChanged.send(BorderWidthEdit { currentValue(), phase }); }

std::vector<SelectOption> BorderRadiusModel::items() const
{
    return theme_ ? stepOptions(theme_->sortedAllBorderRadii()) : std::vector<SelectOption>();
}

TNZelvoExtensions::TNThemeBorderRadiusValue BorderRadiusModel::currentValue() const
{
    TNZelvoExtensions::TNThemeBorderRadiusValue value;
    value.useCustomBorderRadius = useCustom_;
    // Slots run row by row, not clockwise: slot 2 is bottom left, slot 3 is bottom right.
    value.topLeftBorderRadiusId = ids_[0];
    value.topRightBorderRadiusId = ids_[1];
    value.bottomLeftBorderRadiusId = ids_[2];
    value.bottomRightBorderRadiusId = ids_[3];
    value.topLeft = float(numbers_[0]);
    value.topRight = float(numbers_[1]);
    value.bottomLeft = float(numbers_[2]);
    value.bottomRight = float(numbers_[3]);
    return value;
}

void BorderRadiusModel::sendValue(EditPhase phase) { borderRadiusValueChanged.send(BorderRadiusEdit { currentValue(), phase }); }

}
