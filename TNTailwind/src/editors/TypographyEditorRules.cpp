/*
 * Converts typography settings into what editor controls show, and control input back into what is
 * stored. An unset setting is an empty optional: sliders give it a resting position, pickers a row
 * without a value, and the slider defaults are stored as unset again. sliderValue followed by
 * storedValue leads from a position to a setting, and sliderPosition leads back. ListSpacingWiring
 * keeps changing state: it fills a spacing model from a list style, then splits later changes into
 * that style's indent and item spacing.
 */
#include "TNTailwind/editors/TypographyEditorRules.h"

#include "TNTailwind/ZelvoTheme.h"

#include <Platform/PublisherFilters.h>
#include <TNZelvoExtensions/IntegerConversion.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace TNTailwind::TypographyEditor {

std::string_view choiceTitle(StyleChoice choice)
{
    switch (choice) {
    case StyleChoice::body:
        return "Paragraph";
    case StyleChoice::h1:
        return "H1";
    case StyleChoice::h2:
        return "H2";
    case StyleChoice::h3:
        return "H3";
    case StyleChoice::h4:
        return "H4";
    case StyleChoice::h5:
        return "H5";
    case StyleChoice::h6:
        return "H6";
    case StyleChoice::code:
        return "Code";
    case StyleChoice::quote:
        return "Quote";
    case StyleChoice::list:
        break;
    }
    return "List";
}

// Null for the list choice, which has no TypographyStyle among these fields, so callers must test
// the result before using it.
std::shared_ptr<TypographyStyle> styleOf(const Typography& typography, StyleChoice choice)
{
    switch (choice) {
    case StyleChoice::body:
        return typography.body;
    case StyleChoice::h1:
        return typography.h1;
    case StyleChoice::h2:
        return typography.h2;
    case StyleChoice::h3:
        return typography.h3;
    case StyleChoice::h4:
        return typography.h4;
    case StyleChoice::h5:
        return typography.h5;
    case StyleChoice::h6:
        return typography.h6;
    case StyleChoice::code:
        return typography.code;
    case StyleChoice::quote:
        return typography.quote;
    case StyleChoice::list:
        break;
    }
    return nullptr;
}

// MARK: - Sliders

SliderRange sliderRange(SliderField field)
{
    // Positions are whole steps: 8 to 20 stands for line heights 0.8 to 2.0, and -3 to 12 for
    // letter spacing -0.15 to 0.6. The third number is the position for an unset value and has to
    // match the default that storedValue drops, so change both together.
    switch (field) {
    case SliderField::lineHeight:
        return { 8, 20, 10 };
    case SliderField::letterSpacing:
        return { -3, 12, 0 };
    case SliderField::fontWeight:
        break;
    }
    return { 1, 9, 4 };
}

// Scales the stored value to steps, limits it to the slider's range and rounds. A line height of
// 1.5 gives 15, a weight of 450 gives 4.5 and rounds to 5, and a weight of 950 stops at 9. The
// stored value itself is left alone.
int sliderPosition(SliderField field, std::optional<double> stored)
{
    const auto range = sliderRange(field);
    // NaN has to be caught here because clamping does not remove it, and converting NaN to int is
    // undefined.
    if (!stored || std::isnan(*stored))
        return range.absentPosition;
    double steps = *stored;
    switch (field) {
    case SliderField::lineHeight:
        steps *= 10;
        break;
    case SliderField::letterSpacing:
        steps *= 20;
        break;
    case SliderField::fontWeight:
        steps /= 100;
        break;
    }
    // Clamped as a double first, so infinities and huge values never reach the integer conversion.
    return int(std::round(std::clamp(steps, double(range.minimum), double(range.maximum))));
}

// Inverse of the scaling in sliderPosition. The divisors are doubles, since integer division would
// turn position 15 into a line height of 1 instead of 1.5.
double sliderValue(SliderField field, int position)
{
    switch (field) {
    case SliderField::lineHeight:
        return position / 10.0;
    case SliderField::letterSpacing:
        return position / 20.0;
    case SliderField::fontWeight:
        break;
    }
    return position * 100.0;
}

std::optional<double> storedValue(SliderField field, double written)
{
    switch (field) {
    case SliderField::lineHeight:
        // Exact comparison works for slider input, because position 10 divided by 10.0 is exactly
        // 1.0.
        return written == 1.0 ? std::nullopt : std::optional(written);
    case SliderField::letterSpacing: {
        // Divided by the rounded count of steps, so 0.15 is stored as 0.15 rather than 3 × 0.05.
        const double count = std::round(written / 0.05);
        // Anything that rounds to zero steps counts as unset: 0.02 is 0.4 of a step and is
        // dropped, while 0.03 becomes one step, 0.05.
        if (count == 0 || std::isnan(count))
            return std::nullopt;
        return count / 20.0;
    }
    case SliderField::fontWeight:
        break;
    }
    return written == 400.0 ? std::nullopt : std::optional(written);
}

std::string valueText(SliderField field, std::optional<double> stored)
{
    if (!stored)
        return "None";
    // Weights print as whole numbers, so 400 reads "400", whereas 1.5 in the other fields reads
    // "1.50".
    if (field == SliderField::fontWeight)
        return std::to_string(TNZelvoExtensions::truncatedInt64(*stored));
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", *stored);
    return text;
}

// MARK: - Pickers

const std::vector<PickerItem>& alignmentItems()
{
    static const std::vector<PickerItem> items { { "xmark", std::nullopt }, { "text.alignleft", "left" },
        { "text.aligncenter", "center" }, { "text.alignright", "right" }, { "text.justify", "justify" } };
    return items;
}

const std::vector<PickerItem>& transformItems()
{
    static const std::vector<PickerItem> items { { "Normal", std::nullopt }, { "Uppercase", "uppercase" },
        { "Lowercase", "lowercase" }, { "Capitalize", "capitalize" }, { "Small Caps", "small-caps" } };
    return items;
}

// A family with a standard name is stored by that name and others by id. The test looks at the
// name alone, not at which theme list holds the family. Picker rows take their values from here,
// so stored settings must use the same form to be found again.
std::string storedText(const FontFamily& family)
{
    const auto& name = family.name.value();
    return FontFamily::standardNames().contains(name) ? name : family.id;
}

std::string storedText(const FontStyle& style)
{
    const auto& name = style.name.value();
    return FontStyle::standardNames().contains(name) ? name : style.id;
}

namespace {

// Lays out the None row, a divider, the custom entries, a second divider and the base entries. The
// dividers are there even when a list is empty, hence the 3 extra places reserved. With two custom
// entries, the base entries start at index 5.
template <class T>
std::vector<PickerItem> itemsOf(const ZelvoTheme::List<T>& custom, const ZelvoTheme::List<T>& base)
{
    std::vector<PickerItem> items;
    items.reserve(custom.size() + base.size() + 3);
    items.push_back({ "None", std::nullopt });
    items.push_back({ {}, std::nullopt, true });
    for (const auto& item : custom)
        items.push_back({ item->name.value(), storedText(*item) });
    items.push_back({ {}, std::nullopt, true });
    for (const auto& item : base)
        items.push_back({ item->name.value(), storedText(*item) });
    return items;
}

}

std::vector<PickerItem> fontFamilyItems(const ZelvoTheme& theme)
{
    return itemsOf(theme.fontFamilies.value(), theme.baseFontFamilies.value());
}

std::vector<PickerItem> fontSizeItems(const ZelvoTheme& theme)
{
    return itemsOf(theme.fontStyles.value(), theme.baseFontStyles.value());
}

// The first matching row wins, and an empty stored value matches a row without a value. Dividers
// carry an empty value too, so they are skipped explicitly. The result is -1 when no row has the
// stored value, which callers must not use as an index.
int pickerIndex(const std::vector<PickerItem>& items, const std::optional<std::string>& stored)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].divider && items[i].value == stored)
            return int(i);
    return -1;
}

const std::vector<std::string>& unorderedTypeTitles()
{
    static const std::vector<std::string> titles { "Disc", "Circle", "Square", "None" };
    return titles;
}

const std::vector<std::string>& orderedTypeTitles()
{
    static const std::vector<std::string> titles { "Decimal", "Decimal (Leading Zero)", "Lower Alpha", "Upper Alpha",
        "Lower Roman", "Upper Roman" };
    return titles;
}

const std::vector<std::string>& markerPositionTitles()
{
    static const std::vector<std::string> titles { "Outside", "Inside" };
    return titles;
}

// MARK: - List spacing

ListSpacingWiring::ListSpacingWiring() = default;

void ListSpacingWiring::wire(std::shared_ptr<ZelvoTheme> theme, std::shared_ptr<TypographyListStyle> listStyle)
{
    // Cancelled before the model is touched; otherwise refilling it for the new list style could
    // write those numbers into the former one.
    sub_.cancel();
    listStyle_ = std::move(listStyle);
    auto& model = *spacingModel;
    model.theme = std::move(theme);
    model.allowNegatedValues = false;
    // A setting the new list style lacks must not keep the former list style's numbers: they would be stored
    // into this one at its first edit.
    model.resetToEmpty();
    // Without a list style the model stays empty and nothing is subscribed, so edits to it are not
    // stored here.
    if (!listStyle_)
        return;
    if (const auto& indent = listStyle_->indent.value()) {
        model.useCustomSpacing = indent->useCustomSpacing;
        model.left = indent->leftValue();
        model.leftSpacingId = indent->leftSpacingId;
    }
    if (const auto& spacing = listStyle_->itemSpacing.value()) {
        model.top = spacing->topValue();
        model.bottom = spacing->bottomValue();
        model.topSpacingId = spacing->topSpacingId;
        model.bottomSpacingId = spacing->bottomSpacingId;
        model.linkVertical = spacing->linkVertical.value_or(false);
    }
    // Neither list setting supplies a right value, and both conversions below write zero there, so
    // the model gets the same zero as number and as id.
    model.right = 0;
    model.rightSpacingId = std::string("0");
    model.linkHorizontal = false;
    // Subscribed last, so the assignments above are not taken for edits. The closure holds the
    // list style itself rather than this object, which keeps the style alive for as long as the
    // subscription does. Each change rewrites both settings, whichever side was edited.
    sub_ = Platform::removeDuplicates(model.spacingValueChanged.eraseToAnyPublisher())
               .sink([listStyle = listStyle_](const SpacingModel::SpacingValue& value) {
                   listStyle->indent = indentOf(value);
                   listStyle->itemSpacing = itemSpacingOf(value);
               });
}

// Keeps the left side and zeroes the rest. With left 16 and top and bottom 4, the indent gets 16
// on the left and zero elsewhere, while itemSpacingOf keeps the two 4s and zeroes the sides.
SpacingModel::SpacingValue ListSpacingWiring::indentOf(const SpacingModel::SpacingValue& value)
{
    SpacingModel::SpacingValue indent;
    indent.useCustomSpacing = value.useCustomSpacing;
    indent.left = value.left;
    indent.leftSpacingId = value.leftSpacingId;
    indent.top = indent.bottom = indent.right = 0.f;
    indent.topSpacingId = indent.bottomSpacingId = indent.rightSpacingId = std::string("0");
    return indent;
}

SpacingModel::SpacingValue ListSpacingWiring::itemSpacingOf(const SpacingModel::SpacingValue& value)
{
    SpacingModel::SpacingValue spacing;
    spacing.useCustomSpacing = value.useCustomSpacing;
    spacing.top = value.top;
    spacing.topSpacingId = value.topSpacingId;
    spacing.bottom = value.bottom;
    spacing.bottomSpacingId = value.bottomSpacingId;
    spacing.linkVertical = value.linkVertical;
    spacing.left = spacing.right = 0.f;
    spacing.leftSpacingId = spacing.rightSpacingId = std::string("0");
    return spacing;
}

}
