#pragma once

// The packaged payloads of the 24 property kinds: what a packaged property carries under the JSON key of
// its kind. Plain values, never changed after decoding, read from any thread without locks.
//
// JSON: keys are read and written in declaration order. A required key that is missing is keyNotFound,
// null valueNotFound, of the wrong JSON type typeMismatch; an unknown enumeration text dataCorrupted; the
// error carries the coding path. Absent optionals are never written. Unknown keys are ignored.
//
// Each payload and entry has an adapter `Proxy` that answers its kind protocol from a copy of it (field
// `property`).

#include "TNElement/Forward.h"
#include "TNElement/PropertyKindProtocols.h"

#include <Platform/Forward.h>
#include <TNZelvoIL/TNElementValue.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TNElement::Payload {

// Choice kinds.

struct Button {
    std::string id;
    std::string propertyName;
    TNZelvoIL::TNElementValue falseValue;
    TNZelvoIL::TNElementValue trueValue;
    /// Carried, not exposed by the protocol.
    std::optional<TNZelvoIL::TNElementValue> value;
    /// Glyph code in the icon font; 0 for an unknown icon.
    std::int64_t fontAwesomeIcon = 0;
    std::optional<std::string> subtitle;
    std::optional<std::string> customProperty;

    /// All eight fields; values by TNElementValue's own equality (so a value wrapping nothing is equal to
    /// nothing, itself included).
    friend bool operator==(const Button&, const Button&);

    static Button decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Buttons {
    std::string propertyName;
    std::vector<Button> buttons;
    bool radio = false;
    TNElementPropertyButtonStyle style = TNElementPropertyButtonStyle::button;

    friend bool operator==(const Buttons&, const Buttons&) = default;
    static Buttons decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

/// "id" is never read or written: every decode gives a new UUID string.
struct SegmentedItem {
    std::string id;
    std::string icon;
    std::string title;
    TNZelvoIL::TNElementValue value;

    static SegmentedItem decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Segmented {
    std::string propertyName;
    std::vector<SegmentedItem> items;

    static Segmented decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

/// "id" is never read or written: every decode gives a new UUID string.
struct SelectItem {
    std::string id;
    std::string title;
    TNZelvoIL::TNElementValue value;

    static SelectItem decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Select {
    std::string propertyName;
    std::vector<SelectItem> items;

    static Select decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

// Colour, link and slider.

struct Color {
    std::string id;
    std::string propertyName;
    std::optional<std::string> subtitle;
    std::optional<std::string> customProperty;

    friend bool operator==(const Color&, const Color&) = default;
    static Color decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Colors {
    std::string propertyName;
    bool allowsOpacity = true;
    TNZelvoIL::TNElementValue prefix;
    std::vector<Color> colors;

    static Colors decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Link {
    std::string propertyName;
    std::optional<std::string> subtitle;
    std::optional<bool> absoluteURL;

    friend bool operator==(const Link&, const Link&) = default;
    static Link decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

/// A labelled stop of a slider; "value" is written before "title".
struct SliderContentValue {
    std::string value;
    std::string title;

    friend bool operator==(const SliderContentValue&, const SliderContentValue&) = default;
    static SliderContentValue decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// The six settings are dynamic values, converted when read through the protocol.
struct Slider {
    std::string propertyName;
    TNZelvoIL::TNElementValue min;
    TNZelvoIL::TNElementValue max;
    TNZelvoIL::TNElementValue round;
    TNZelvoIL::TNElementValue ticks;
    TNZelvoIL::TNElementValue units;
    TNZelvoIL::TNElementValue snap;
    std::optional<std::vector<SliderContentValue>> content;

    static Slider decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

// Number, text and layout kinds.

struct Number {
    std::string id;
    std::string propertyName;
    TNZelvoIL::TNElementValue min;
    TNZelvoIL::TNElementValue max;
    bool round = true;
    std::optional<std::string> subtitle;
    /// Coded as "customProperty".
    std::optional<std::string> customProperty;
    /// Overrides the property's format.
    std::optional<std::string> format;

    static Number decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Numbers {
    std::string propertyName;
    std::vector<Number> numbers;
    std::string units;

    static Numbers decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Input {
    std::string id;
    std::string propertyName;
    std::optional<std::string> subtitle;
    /// Coded as "property" (unlike a number's).
    std::optional<std::string> customProperty;
    std::optional<std::string> format;

    friend bool operator==(const Input&, const Input&) = default;
    static Input decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Inputs {
    std::string propertyName;
    std::vector<Input> inputs;

    friend bool operator==(const Inputs&, const Inputs&) = default;
    static Inputs decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Multi {
    std::string propertyName;
    /// An integer in JSON; nothing checks its range.
    std::int64_t size = 4;

    friend bool operator==(const Multi&, const Multi&) = default;
    static Multi decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Resource {
    std::string propertyName;
    /// The resource types of the older form of the accept rule.
    std::vector<std::string> types;
    std::optional<std::string> accepts;
    std::optional<std::string> excludes;

    TNZelvoExtensions::ResourceAcceptRule acceptRule() const;

    friend bool operator==(const Resource&, const Resource&) = default;
    static Resource decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Date {
    std::string propertyName;
    friend bool operator==(const Date&, const Date&) = default;
    static Date decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Detail {
    std::string propertyName;
    friend bool operator==(const Detail&, const Detail&) = default;
    static Detail decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

/// Names one of the element's collections; nothing checks the name here.
struct Collection {
    std::string identifier;
    friend bool operator==(const Collection&, const Collection&) = default;
    static Collection decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

/// Layout kinds: read from any object, every key ignored, written as {}.
struct Divider {
    friend bool operator==(const Divider&, const Divider&) = default;
    static Divider decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Heading {
    friend bool operator==(const Heading&, const Heading&) = default;
    static Heading decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct Information {
    friend bool operator==(const Information&, const Information&) = default;
    static Information decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

// Theme value kinds; every key required.

struct ThemeColor {
    std::string propertyName;
    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;
    static ThemeColor decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct ThemeFont {
    std::string propertyName;
    friend bool operator==(const ThemeFont&, const ThemeFont&) = default;
    static ThemeFont decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct ThemeTextStyle {
    std::string propertyName;
    friend bool operator==(const ThemeTextStyle&, const ThemeTextStyle&) = default;
    static ThemeTextStyle decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct ThemeTypography {
    std::string propertyName;
    friend bool operator==(const ThemeTypography&, const ThemeTypography&) = default;
    static ThemeTypography decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct ThemeBorderWidth {
    std::string propertyName;
    friend bool operator==(const ThemeBorderWidth&, const ThemeBorderWidth&) = default;
    static ThemeBorderWidth decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct ThemeBorderRadius {
    std::string propertyName;
    friend bool operator==(const ThemeBorderRadius&, const ThemeBorderRadius&) = default;
    static ThemeBorderRadius decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

/// `mode` is free text: "single", "padding", "margin", "gap", "translate"; any other reads as padding.
/// `allowNegative` is offered to the inspector and changes no computed class.
struct ThemeSpacing {
    std::string propertyName;
    std::string mode;
    bool allowNegative = false;

    friend bool operator==(const ThemeSpacing&, const ThemeSpacing&) = default;
    static ThemeSpacing decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

struct ThemeShadow {
    /// Coded as "box", "drop" or "text", matched exactly.
    enum class Mode { box, drop, text };

    std::string propertyName;
    Mode mode = Mode::box;

    friend bool operator==(const ThemeShadow&, const ThemeShadow&) = default;
    static ThemeShadow decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    class Proxy;
};

/// The text of a shadow mode.
const char* rawValue(ThemeShadow::Mode);

}
