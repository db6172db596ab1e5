#pragma once

// The kind objects of a dev element's property schema ("properties.json"): one record per kind with its
// items and default records, read leniently from the parsed JSON, written back into the object it came
// from, and turned into default context values, inspector adapters and packaged payloads.
//
// Reading: `read` takes the kind object and throws Platform::DecodingError when the kind object does not
// read (the property reader then treats the kind as absent). Keys are strict (a wrong type fails the
// object) or lenient (a wrong type counts as absent) as each record says. "default" keys of the kinds
// with per-breakpoint defaults are read twice: as one default and as a map from breakpoint name to
// default; when the map reads it decides.
//
// Writing: every record keeps the JSON object it was read from (`source`, shared with the parsed
// document, null for a record made in code). `written()` is that object with the record's own keys
// refreshed; unknown keys and keys whose field is absent stay as they were. Per-breakpoint defaults are
// written as the breakpoint map under "default".
//
// Records are plain values, read from any thread; copies share `source`.

#include "TNElement/Forward.h"
#include "TNElement/PropertyPayloads.h"

#include <Platform/Color.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/Brightness.h>
#include <TNZelvoExtensions/TNThemeBorderRadiusValue.h>
#include <TNZelvoExtensions/TNThemeBorderWidthValue.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>
#include <TNZelvoExtensions/TNThemeShadowValue.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/TNElementValue.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNElement {

/// What every dev kind record answers for default values.
class TNElementV1DevPropertyValues {
public:
    virtual ~TNElementV1DevPropertyValues() = default;
    /// Whether the kind's values may differ per breakpoint.
    virtual bool supportsResponsive() const = 0;
    /// The kind's default values by context name; callers pass the responsive conversion exactly when
    /// supportsResponsive() answers true. Never fails: a value that cannot be converted is left out.
    virtual std::map<std::string, TNZelvoIL::ContextValue> defaultValues(TNZelvoIL::ContextValue::Conversion) const = 0;
};

}

namespace TNElement::Dev {

/// The JSON object a record was read from; an aliasing pointer into the parsed document.
using SourceJSON = std::shared_ptr<const Platform::JSON>;
using DefaultValues = std::map<std::string, TNZelvoIL::ContextValue>;
using ValueMap = std::map<std::string, TNZelvoIL::TNElementValue>;

/// A child of a source object, sharing its owner.
SourceJSON childSource(const SourceJSON& owner, const Platform::JSON& child);
/// The JSON of a dynamic value as a document would hold it: texts, numbers, truth values, lists and
/// objects plainly; other kinds in their persisted context value form.
Platform::JSON plainJSON(const TNZelvoIL::TNElementValue&);

// Theme kinds.

struct ThemeColorDefault {
    std::string name;
    TNZelvoExtensions::Brightness brightness = TNZelvoExtensions::Brightness::fiveHunred;
    std::optional<std::string> darkName;
    std::optional<TNZelvoExtensions::Brightness> darkBrightness;

    friend bool operator==(const ThemeColorDefault&, const ThemeColorDefault&) = default;
};

/// Strict throughout; a shade outside the scale fails the object. Never responsive.
struct ThemeColor final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<ThemeColorDefault> defaultValue;
    SourceJSON source;

    static ThemeColor read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return false; }
    /// A plain theme colour value whatever the conversion asked for.
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    Payload::ThemeColor makePackaged() const { return { propertyName.value_or("") }; }
    class Proxy;
};

enum class ThemeItemFamily { font, textStyle, typography };

struct ThemeItemDefault {
    std::optional<std::string> name;
    friend bool operator==(const ThemeItemDefault&, const ThemeItemDefault&) = default;
};

/// Theme font, text style and typography: one named theme item, per breakpoint or not. Every key is
/// lenient; only a value that is no object fails.
template <ThemeItemFamily family>
struct ThemeItem final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<ThemeItemDefault> defaultValue;
    std::optional<std::map<std::string, ThemeItemDefault>> responsiveDefaultValues;
    SourceJSON source;

    /// "body" for fonts, "base" for text styles and typographies.
    static const char* fallbackName();
    static ThemeItem read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    class Proxy;
};

using ThemeFont = ThemeItem<ThemeItemFamily::font>;
using ThemeTextStyle = ThemeItem<ThemeItemFamily::textStyle>;
using ThemeTypography = ThemeItem<ThemeItemFamily::typography>;
using ThemeFontDefault = ThemeItemDefault;
using ThemeTextStyleDefault = ThemeItemDefault;
using ThemeTypographyDefault = ThemeItemDefault;

struct ThemeSpacingDefault {
    bool custom = false;
    bool linkVertical = false;
    bool linkHorizontal = false;
    std::string single = "md";
    std::string top = "md";
    std::string bottom = "md";
    std::string left = "md";
    std::string right = "md";
    bool negateSingle = false;
    bool negateTop = false;
    bool negateLeft = false;
    std::string singleValue;
    std::int64_t topValue = 0;
    std::int64_t bottomValue = 0;
    std::int64_t leftValue = 0;
    std::int64_t rightValue = 0;

    /// Every field of the spacing value set, whatever `custom` says.
    TNZelvoExtensions::TNThemeSpacingValue spacingValue() const;
    friend bool operator==(const ThemeSpacingDefault&, const ThemeSpacingDefault&) = default;
};

/// "mode" and "allowNegative" are strict; the defaults lenient.
struct ThemeSpacing final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::string> mode;
    std::optional<bool> allowNegative;
    std::optional<ThemeSpacingDefault> defaultValue;
    std::optional<std::map<std::string, ThemeSpacingDefault>> responsiveDefaultValues;
    SourceJSON source;

    static ThemeSpacing read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    Payload::ThemeSpacing makePackaged() const { return { propertyName.value_or(""), mode.value_or("padding"), allowNegative.value_or(false) }; }
    class Proxy;
};

struct ThemeShadowLayer {
    bool inner = false;
    double x = 0;
    double y = 0;
    double blur = 0;
    Platform::Color color { 0, 0, 0, 0.5 };
    friend bool operator==(const ThemeShadowLayer&, const ThemeShadowLayer&) = default;
};

struct ThemeShadowDefault {
    using Shadow = ThemeShadowLayer;
    std::optional<std::string> name;
    std::vector<Shadow> shadows;

    /// The shadow value: the named theme shadow with these layers, or one fallback layer (x 0, y 5,
    /// blur 10, black at 0.5) when there are none; every layer with a new identifier.
    TNZelvoExtensions::TNThemeShadowValue shadowValue() const;
    friend bool operator==(const ThemeShadowDefault&, const ThemeShadowDefault&) = default;
};

/// Every key lenient; a mode that is no known text reads as box.
struct ThemeShadow final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    Payload::ThemeShadow::Mode mode = Payload::ThemeShadow::Mode::box;
    std::optional<ThemeShadowDefault> defaultValue;
    std::optional<std::map<std::string, ThemeShadowDefault>> responsiveDefaultValues;
    SourceJSON source;

    static ThemeShadow read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    Payload::ThemeShadow makePackaged() const { return { propertyName.value_or(""), mode }; }
    class Proxy;
};

/// Four sides (top, bottom, left, right) or corners (topLeft, topRight, bottomLeft, bottomRight): a
/// theme step name or, in the custom form, a pixel number each.
struct ThemeBorderPartsDefault {
    bool custom = false;
    std::string names[4] = { "md", "md", "md", "md" };
    std::int64_t values[4] = { 0, 0, 0, 0 };
    friend bool operator==(const ThemeBorderPartsDefault&, const ThemeBorderPartsDefault&) = default;
};

struct ThemeBorderWidthDefault : ThemeBorderPartsDefault {
    static constexpr const char* keys[4] = { "top", "bottom", "left", "right" };
    /// Names or numbers, never both.
    TNZelvoExtensions::TNThemeBorderWidthValue value() const;
};

struct ThemeBorderRadiusDefault : ThemeBorderPartsDefault {
    static constexpr const char* keys[4] = { "topLeft", "topRight", "bottomLeft", "bottomRight" };
    /// Names and numbers both.
    TNZelvoExtensions::TNThemeBorderRadiusValue value() const;
};

/// Every key lenient; "mode" is kept and feeds only the schema fingerprint.
template <typename Default>
struct ThemeBorder final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::string> mode;
    std::optional<Default> defaultValue;
    std::optional<std::map<std::string, Default>> responsiveDefaultValues;
    SourceJSON source;

    static ThemeBorder read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    class Proxy;
};

using ThemeBorderWidth = ThemeBorder<ThemeBorderWidthDefault>;
using ThemeBorderRadius = ThemeBorder<ThemeBorderRadiusDefault>;

// Text input and date.

struct Input {
    std::optional<std::string> propertyName;
    std::optional<TNZelvoIL::TNElementValue> defaultValue;
    std::optional<std::string> subtitle;
    /// Coded as "property".
    std::optional<std::string> customProperty;
    std::optional<std::string> format;
    SourceJSON source;

    static Input read(const SourceJSON&);
    Platform::JSON written() const;
    class Proxy;
};

/// Strict throughout; a bad item fails the whole object.
struct Inputs final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::vector<Input>> items;
    SourceJSON source;

    static Inputs read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    /// Each named item's default, or the empty text; a later item of the same name wins.
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    /// Unnamed items dropped; new item ids at every call.
    Payload::Inputs makeElementInputs() const;
    /// With an item list: the record and a single item take the name, several items name[0], name[1]...
    void renameItems(const std::string& forProperty);
    class Proxy;
};

struct Date final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    SourceJSON source;

    static Date read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return false; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override { return {}; }
    Payload::Date makePackaged() const { return { propertyName.value_or("") }; }
    class Proxy;
};

// Select and segmented.

struct SelectItem {
    std::optional<std::string> title;
    std::optional<TNZelvoIL::TNElementValue> value;
    SourceJSON source;

    static SelectItem read(const SourceJSON&);
    Platform::JSON written() const;
    class Proxy;
};

/// "id" (else "propertyName") names it, leniently; items and the single default are strict.
struct Select final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::vector<SelectItem>> items;
    std::optional<TNZelvoIL::TNElementValue> defaultValue;
    std::optional<ValueMap> responsiveDefaultValues;
    SourceJSON source;

    static Select read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    Payload::Select makePackagedSelect() const;
    class Proxy;
};

struct SegmentedItem {
    std::optional<std::string> icon;
    std::optional<std::string> title;
    std::optional<TNZelvoIL::TNElementValue> value;
    SourceJSON source;

    static SegmentedItem read(const SourceJSON&);
    Platform::JSON written() const;
    class Proxy;
};

struct Segmented final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::vector<SegmentedItem>> items;
    std::optional<TNZelvoIL::TNElementValue> defaultValue;
    std::optional<ValueMap> responsiveDefaultValues;
    SourceJSON source;

    static Segmented read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    Payload::Segmented makePackagedSegmented() const;
    class Proxy;
};

// Colours.

struct Color {
    std::optional<std::string> propertyName;
    std::optional<std::string> subtitle;
    /// A CSS colour text.
    std::optional<std::string> defaultValue;
    /// Coded as "property".
    std::optional<std::string> customProperty;
    SourceJSON source;

    static Color read(const SourceJSON&);
    Platform::JSON written() const;
    class Proxy;
};

struct Colors final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<bool> allowsOpacity;
    std::optional<TNZelvoIL::TNElementValue> prefix;
    std::optional<std::vector<Color>> items;
    SourceJSON source;

    static Colors read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    /// Only named items with a readable colour contribute; no empty placeholder.
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    Payload::Colors makeElementColors() const;
    void renameItems(const std::string& forProperty);
    class Proxy;
};

// Numbers.

struct Number {
    std::optional<std::string> propertyName;
    std::optional<TNZelvoIL::TNElementValue> min;
    std::optional<TNZelvoIL::TNElementValue> max;
    std::optional<bool> round;
    std::optional<std::string> subtitle;
    std::optional<TNZelvoIL::TNElementValue> defaultValue;
    /// Coded as "id" (else "property"); an "id" that is no text fails the number.
    std::optional<std::string> customProperty;
    std::optional<std::string> format;
    SourceJSON source;

    static Number read(const SourceJSON&);
    Platform::JSON written() const;
    class Proxy;
};

struct Numbers final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::vector<Number>> items;
    std::optional<std::string> units;
    SourceJSON source;

    static Numbers read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    /// Each named item's default, or the integer 0.
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    /// Bounds 0 and 100 and rounding when unset; unnamed items dropped; new ids at every call.
    Payload::Numbers makeElementNumbers() const;
    void renameItems(const std::string& forProperty);
    class Proxy;
};

// Link and heading.

struct Link final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::string> subtitle;
    std::optional<bool> absoluteURL;
    SourceJSON source;

    static Link read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return false; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override { return {}; }
    Payload::Link makePackaged() const { return { propertyName.value_or(""), subtitle, absoluteURL }; }
    class Proxy;
};

/// Any value but null under "heading" is a heading; written as {}.
struct Heading final : TNElementV1DevPropertyValues {
    SourceJSON source;

    static Heading read(const SourceJSON&);
    Platform::JSON written() const { return Platform::JSON::object(); }
    bool supportsResponsive() const override { return false; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override { return {}; }
    class Proxy;
};

// Buttons.

struct Button {
    std::optional<std::string> propertyName;
    std::optional<TNZelvoIL::TNElementValue> falseValue;
    std::optional<TNZelvoIL::TNElementValue> trueValue;
    /// The on value in place of trueValue when present.
    std::optional<TNZelvoIL::TNElementValue> value;
    /// An icon font name.
    std::optional<std::string> icon;
    std::optional<std::string> subtitle;
    std::optional<TNZelvoIL::TNElementValue> defaultValue;
    /// No key reads or writes it.
    std::optional<ValueMap> responsiveDefaultValue;
    /// Coded as "id" (else "property"); neither key fails the button.
    std::optional<std::string> customProperty;
    /// An unknown text fails the button.
    std::optional<TNElementPropertyButtonStyle> style;
    SourceJSON source;

    static Button read(const SourceJSON&);
    Platform::JSON written() const;
    /// value, else trueValue, else true.
    TNZelvoIL::TNElementValue onValue() const;
    std::int64_t fontAwesomeIcon() const;
    class Proxy;
};

/// An unknown "style" text is ignored here (the style stays empty), unlike on a single button.
struct Buttons final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::vector<Button>> items;
    std::optional<bool> radio;
    std::optional<TNElementPropertyButtonStyle> style;
    SourceJSON source;

    static Buttons read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    /// Each named button's default, or false.
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    /// Unnamed buttons dropped; radio false and style button when unset; a missing subtitle stays absent.
    Payload::Buttons makeElementButtons() const;
    void renameItems(const std::string& forProperty);
    class Proxy;
};

// Slider.

struct Slider final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<TNZelvoIL::TNElementValue> min;
    std::optional<TNZelvoIL::TNElementValue> max;
    std::optional<TNZelvoIL::TNElementValue> round;
    std::optional<TNZelvoIL::TNElementValue> ticks;
    std::optional<TNZelvoIL::TNElementValue> units;
    std::optional<TNZelvoIL::TNElementValue> snap;
    std::optional<std::vector<Payload::SliderContentValue>> items;
    std::optional<TNZelvoIL::TNElementValue> defaultValue;
    std::optional<ValueMap> responsiveDefaultValues;
    SourceJSON source;

    static Slider read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    /// Unset ticks become the truth value false, as stored schemas expect.
    Payload::Slider makePackagedSlider() const;
    class Proxy;
};

// Resource, multi-line text, collection and markers.

struct Resource final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::vector<std::string>> types;
    std::optional<std::string> accepts;
    std::optional<std::string> excludes;
    SourceJSON source;

    static Resource read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return false; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override { return {}; }
    Payload::Resource makePackagedResource() const { return { propertyName.value_or(""), types.value_or(std::vector<std::string>()), accepts, excludes }; }
    class Proxy;
};

struct Multi final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    std::optional<std::int64_t> size;
    std::optional<TNZelvoIL::TNElementValue> defaultValue;
    std::optional<ValueMap> responsiveDefaultValues;
    SourceJSON source;

    static Multi read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return true; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override;
    Payload::Multi makePackaged() const { return { propertyName.value_or(""), size.value_or(4) }; }
    class Proxy;
};

/// Fails only when no object; an "identifier" that is no text is ignored.
struct Collection final : TNElementV1DevPropertyValues {
    std::optional<std::string> identifier;
    SourceJSON source;

    static Collection read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return false; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override { return {}; }
    Payload::Collection makePackaged() const { return { identifier.value_or("") }; }
    class Proxy;
};

struct Information final : TNElementV1DevPropertyValues {
    std::optional<std::string> text;
    SourceJSON source;

    static Information read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return false; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override { return {}; }
    class Proxy;
};

/// No key of the document names it; handled all the same.
struct Detail final : TNElementV1DevPropertyValues {
    std::optional<std::string> propertyName;
    SourceJSON source;

    static Detail read(const SourceJSON&);
    Platform::JSON written() const;
    bool supportsResponsive() const override { return false; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override { return {}; }
    Payload::Detail makePackaged() const { return { propertyName.value_or("") }; }
    class Proxy;
};

/// Any value but null under "divider" is a divider; written as {}.
struct Divider final : TNElementV1DevPropertyValues {
    SourceJSON source;

    static Divider read(const SourceJSON&);
    Platform::JSON written() const { return Platform::JSON::object(); }
    bool supportsResponsive() const override { return false; }
    DefaultValues defaultValues(TNZelvoIL::ContextValue::Conversion) const override { return {}; }
    class Proxy;
};

}
