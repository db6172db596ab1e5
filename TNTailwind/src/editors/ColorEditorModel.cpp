/*
 * Holds the state and rules behind a colour editor: which strip and shade are marked, where colour
 * pickers stand, how a title is renamed and which colour groups can be changed. The free functions
 * read or write a ColorStrip directly, while ColorPaletteModel passes its changes on to the theme.
 * Title models share one ColorEditorModel, whose single titleEditorId means that starting a rename
 * on one strip ends it on another. A rename runs from click() through edit() to submit(), cancel()
 * or a second click().
 */
#include "TNTailwind/editors/ColorEditorModel.h"

#include "TNTailwind/ZelvoTheme.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace TNTailwind {

using Brightness = TNZelvoExtensions::Brightness;

ColorEditorModel::ColorEditorModel(ColorEditorStyle display)
    : style(*this, display)
{
}

// Strips are compared by standardized name and not by id, so strips whose names agree are selected
// together.
bool ColorEditorModel::isSelected(const ColorStrip& strip) const
{
    auto selected = selectedColorStrip.value();
    return selected && *selected == strip.standardizedColorName();
}

bool ColorEditorModel::isHovered(const ColorStrip& strip) const
{
    auto hovered = hoveredColorStrip.value();
    return hovered && *hovered == strip.standardizedColorName();
}

bool ColorEditorModel::drawsIndicator(const ColorStrip& strip, Brightness shade) const
{
    // Hover and selection are tested as separate pairs of strip and shade, so two shades can be
    // marked at once. The shade alone is not enough, since other strips have the same shades.
    return (isHovered(strip) && hoveredBrightness.value() == shade) || (isSelected(strip) && selectedBrightness.value() == shade);
}

void ColorEditorModel::chooserClicked(const ColorStrip& strip)
{
    const std::string name = strip.standardizedColorName();
    // The selection is stored before the callback runs, so a callback that reads the model finds
    // the new name. The callback is optional.
    selectedColorStrip = name;
    if (selectColorStrip)
        selectColorStrip(name);
}

void ColorEditorModel::chooserEntered(const ColorStrip& strip, Brightness shade)
{
    hoveredColorStrip = strip.standardizedColorName();
    hoveredBrightness = shade;
}

int colorEditorPadding(ColorEditorStyle display) { return display == ColorEditorStyle::inspector ? 10 : 12; }

int colorEditorGroupSpacing(ColorEditorStyle style) { return style == ColorEditorStyle::inspector ? 10 : 12; }

int colorSwatchRowHeight(ColorEditorStyle style) { return style == ColorEditorStyle::inspector ? 40 : 46; }

std::string capitalizedColorTitle(const std::string& name)
{
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    // The root locale keeps the result independent of the user's language. Letters after the first
    // of each word are lowered too: "sky BLUE" becomes "Sky Blue".
    text.toTitle(nullptr, icu::Locale::getRoot());
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Tries the custom swatch if the strip uses them, then the generated one, so a custom set with
// gaps is filled from the generated shades. If neither has the shade, the colour has all
// components 0. Each map is held in a local so that find and end refer to the same object.
ColorSwatch shownSwatch(const ColorStrip& strip, Brightness shade)
{
    if (strip.useCustomSwatches.value()) {
        const auto custom = strip.customSwatches.value();
        if (auto found = custom.find(shade); found != custom.end())
            return found->second;
    }
    const auto generated = strip.swatches.value();
    if (auto found = generated.find(shade); found != generated.end())
        return found->second;
    return ColorSwatch { "", Platform::Color { 0, 0, 0, 0 } };
}

int swatchSlot(Brightness shade)
{
    const auto& cases = Brightness::allCases;
    // The position in allCases is the column; a shade not found there would give the index one
    // past the last.
    return int(std::find(cases.begin(), cases.end(), shade.value) - cases.begin());
}

std::vector<ColorPickerSlot> colorPickerSlots(const ColorStrip& strip, double width)
{
    // The width is split into eleven equal columns and a picker sits at the centre of its column.
    // For a width of 220 a column is 20 wide, so index 0 lies at 10 and index 3 at 3 * 20 + 10 =
    // 70.
    const double slot = width / 11;
    auto at = [&](Brightness shade, bool base) { return ColorPickerSlot { shade, base, slot * 0.5 + swatchSlot(shade) * slot, 16 }; };
    // A generated strip has one picker, at its base shade; a custom strip has one for each shade.
    // The base flag tells pickerColor and writePickedColor which colour the slot stands for.
    if (!strip.useCustomSwatches.value())
        return { at(strip.brightness.value(), true) };
    std::vector<ColorPickerSlot> slots;
    for (Brightness shade : Brightness::allCases)
        slots.push_back(at(shade, false));
    return slots;
}

// Returns true when the base shade was written, even if it is the shade the strip already had.
// Custom strips refuse the click, as their pickers do not depend on a base shade.
bool shadeClicked(ColorStrip& strip, Brightness shade)
{
    if (strip.useCustomSwatches.value())
        return false;
    strip.brightness = shade;
    return true;
}

void writePickedColor(ColorStrip& strip, const ColorPickerSlot& slot, const Platform::Color& color)
{
    // Must branch the same way as pickerColor, or a picker would show one colour and change
    // another.
    if (slot.base)
        strip.color = color;
    else
        strip.customSwatchBinding(slot.shade).set(color);
}

Platform::Color pickerColor(const ColorStrip& strip, const ColorPickerSlot& slot)
{
    return slot.base ? strip.color.value() : strip.customSwatchColor(slot.shade);
}

// MARK: - Title

ColorStripTitleModel::ColorStripTitleModel(std::shared_ptr<ColorStrip> strip, std::shared_ptr<ColorEditorModel> model, bool canEdit)
    : strip_(std::move(strip))
    , model_(std::move(model))
    , canEdit_(canEdit)
{
}

bool ColorStripTitleModel::matches() const
{
    // Does not look at canEdit_, unlike isRenaming(), so the checkmark in icon() also appears on a
    // read-only title of the strip being renamed.
    auto id = model_->titleEditorId.value();
    return id && *id == strip_->id;
}

bool ColorStripTitleModel::isRenaming() const { return canEdit_ && matches(); }

ColorStripTitleModel::Icon ColorStripTitleModel::icon() const
{
    if (matches())
        return Icon::checkmark;
    return showEdit_ ? Icon::pencil : Icon::none;
}

void ColorStripTitleModel::hover(bool inside)
{
    if (canEdit_)
        showEdit_ = inside;
}

void ColorStripTitleModel::click()
{
    if (!canEdit_)
        return;
    if (isRenaming()) {
        // A second click finishes the rename and keeps the new name, since edit() has already
        // written it to the strip.
        model_->titleEditorId = std::nullopt;
        return;
    }
    // Saved before any edit() can overwrite the name, because cancel() has nothing else to restore
    // from.
    previousTitle_ = strip_->name.value();
    model_->titleEditorId = strip_->id;
}

void ColorStripTitleModel::edit(const std::string& text)
{
    if (isRenaming())
        strip_->name = text;
}

// Only closes the editor; the name was stored with each edit().
void ColorStripTitleModel::submit()
{
    showEdit_ = false;
    model_->titleEditorId = std::nullopt;
}

void ColorStripTitleModel::cancel()
{
    showEdit_ = false;
    model_->titleEditorId = std::nullopt;
    // Undoes the edits made since the click, so it relies on click() having saved the title first.
    strip_->name = previousTitle_;
}

// MARK: - Palette

ColorPaletteModel::ColorPaletteModel(std::shared_ptr<ZelvoTheme> theme)
    : theme_(std::move(theme))
{
    // Passes each change notice of the theme on to this model's observers. The callback captures
    // this, so the destructor has to cancel the subscription.
    themeSub_ = theme_->objectWillChange.sink([this] { willChange.send(); });
}

ColorPaletteModel::~ColorPaletteModel() { themeSub_.cancel(); }

std::vector<ColorStripGroup> ColorPaletteModel::groups() const
{
    return { group(ColorStripGroup::Kind::custom), group(ColorStripGroup::Kind::theme) };
}

ColorStripGroup ColorPaletteModel::group(ColorStripGroup::Kind kind) const
{
    ColorStripGroup group { kind, {}, {}, {}, false, {} };
    if (kind == ColorStripGroup::Kind::custom) {
        group.title = "Custom Colors";
        group.description = "Define unique color palettes to enhance and personalize your design aesthetics.";
        group.addTitle = "Add new color";
        group.canAdd = true;
        for (const auto& strip : theme_->colorStrips.value())
            group.rows.push_back({ strip, true, true });
    } else {
        // Custom rows can always be changed, whereas theme rows and their add button follow
        // canEditBaseSettings.
        const bool unlocked = theme_->canEditBaseSettings.value();
        group.title = "Theme Colors";
        group.description = "Standard colors inherited from the theme.";
        group.canAdd = unlocked;
        for (const auto& strip : theme_->baseColorStrips.value())
            group.rows.push_back({ strip, unlocked, unlocked });
    }
    return group;
}

// Checks the lock again instead of relying on canAdd, so adding a base colour to a locked theme
// does nothing.
void ColorPaletteModel::add(ColorStripGroup::Kind kind)
{
    if (kind == ColorStripGroup::Kind::custom)
        theme_->addColor();
    else if (theme_->canEditBaseSettings.value())
        theme_->addBaseColor();
}

void ColorPaletteModel::duplicate(const ColorStrip& strip) { theme_->duplicateColorStrip(strip); }

void ColorPaletteModel::remove(ColorStripGroup::Kind kind, const ColorStrip& strip)
{
    // Removing follows the same lock, and kind must describe where the strip comes from, since the
    // theme call gets only the strip.
    if (kind == ColorStripGroup::Kind::theme && !theme_->canEditBaseSettings.value())
        return;
    theme_->removeColorStrip(strip);
}

}
