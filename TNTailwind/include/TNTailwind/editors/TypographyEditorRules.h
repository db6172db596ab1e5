#pragma once
// The typography editor's rules without widgets: the text-style choice's labels, the style pane's sliders (the
// whole-step position of a stored value, the value a position writes, when it is stored absent, the value
// text), its pickers' items and stored texts, and the list pane's wiring of its spacing control to the list
// style's indent and item spacing. Interface thread only; no locks.

#include "TNTailwind/editors/SpacingModel.h"
#include "TNTailwind/editors/TailwindEditorUIModel.h"

#include <Platform/Cancellable.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNTailwind {

class FontFamily;
class FontStyle;
class Typography;
class TypographyListStyle;
class TypographyStyle;
class ZelvoTheme;

namespace TypographyEditor {

using StyleChoice = TailwindEditorUIModel::TypographyStyle;

/// "Paragraph", "H1" ... "H6", "Code", "Quote", "List".
std::string_view choiceTitle(StyleChoice choice);
/// The typography's text style of the choice; null for the list settings.
std::shared_ptr<TypographyStyle> styleOf(const Typography& typography, StyleChoice choice);

// MARK: - Sliders

/// Sliders move on whole steps: line height 8 ... 20 (tenths), letter spacing -3 ... 12 (twentieths), weight
/// 1 ... 9 (hundreds), so every position is a number with a short decimal form.
enum class SliderField { lineHeight, letterSpacing, fontWeight };

struct SliderRange {
    int minimum;
    int maximum;
    /// Where an absent value shows: 1.0, 0 and 400.
    int absentPosition;
};

SliderRange sliderRange(SliderField field);
/// The step nearest the stored value, kept in range; the absent position for none or NaN.
int sliderPosition(SliderField field, std::optional<double> stored);
/// The number a position stands for: position / 10, position / 20, position × 100.
double sliderValue(SliderField field, int position);
/// What writing `written` stores: none for 1.0 (line height) and 400 (weight); letter spacing rounded to the
/// nearest 0.05 with halves away from zero, none when that is 0.
std::optional<double> storedValue(SliderField field, double written);
/// "None" when absent; "%.2f" for line height and letter spacing; the weight's whole-number part (cut toward
/// zero, NaN as 0).
std::string valueText(SliderField field, std::optional<double> stored);

// MARK: - Pickers

/// One entry of a pop-up picker: a divider, or a title with the text it stores (none stores absent).
struct PickerItem {
    std::string title;
    std::optional<std::string> value;
    bool divider = false;
    friend bool operator==(const PickerItem&, const PickerItem&) = default;
};

/// The alignment segments: the symbol names as titles, "xmark" storing absent.
const std::vector<PickerItem>& alignmentItems();
/// "Normal" (absent), "Uppercase", "Lowercase", "Capitalize", "Small Caps".
const std::vector<PickerItem>& transformItems();
/// "None", a divider, the custom families, a divider, the base families.
std::vector<PickerItem> fontFamilyItems(const ZelvoTheme& theme);
/// "None", a divider, the custom font styles, a divider, the base font styles.
std::vector<PickerItem> fontSizeItems(const ZelvoTheme& theme);
/// A standard name (exact comparison) stores itself; any other name stores the item's id.
std::string storedText(const FontFamily& family);
std::string storedText(const FontStyle& style);
/// The first non-divider item storing `stored`; -1 when none does.
int pickerIndex(const std::vector<PickerItem>& items, const std::optional<std::string>& stored);

/// The list settings' option titles, in the order of their enumerations.
const std::vector<std::string>& unorderedTypeTitles();
const std::vector<std::string>& orderedTypeTitles();
const std::vector<std::string>& markerPositionTitles();

// MARK: - List spacing

/// The list pane's spacing control: left is the indent, top and bottom the spacing between items, right is not
/// stored. Wiring loads the control without writing; every later value the control sends (a repeat of the one
/// before is dropped) writes both the indent and the item spacing of the wired list style.
class ListSpacingWiring {
public:
    ListSpacingWiring();
    ListSpacingWiring(const ListSpacingWiring&) = delete;
    ListSpacingWiring& operator=(const ListSpacingWiring&) = delete;

    /// Drops the former wiring, loads the model from the list style and follows the model's values into it.
    void wire(std::shared_ptr<ZelvoTheme> theme, std::shared_ptr<TypographyListStyle> listStyle);
    const std::shared_ptr<TypographyListStyle>& listStyle() const { return listStyle_; }

    const std::shared_ptr<SpacingModel> spacingModel = std::make_shared<SpacingModel>();

    /// The two values a control value writes.
    static SpacingModel::SpacingValue indentOf(const SpacingModel::SpacingValue& value);
    static SpacingModel::SpacingValue itemSpacingOf(const SpacingModel::SpacingValue& value);

private:
    std::shared_ptr<TypographyListStyle> listStyle_;
    Platform::AnyCancellable sub_;
};

}

}
