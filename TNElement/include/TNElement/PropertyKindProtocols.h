#pragma once

// How the inspector, rendering and the host read a property's kind: one abstract class of const getters
// per kind and per list entry, requirements in their fixed order. Packaged payloads and dev kind objects
// both answer them through small adapters, handed out as new shared objects at every call; list getters
// give one new adapter per entry, in entry order. Every getter is safe to call from any thread and never
// fails.

#include "TNElement/Forward.h"

#include <TNZelvoIL/TNElementValue.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoExtensions {
struct ResourceAcceptRule;
}

namespace TNElement {

/// How a set of buttons is drawn; coded as its text ("radio", "button", "checkbox", "switch"), matched
/// exactly.
enum class TNElementPropertyButtonStyle { radio, button, checkbox, switch_ };

/// The text of a style.
const char* rawValue(TNElementPropertyButtonStyle);
/// The style of an exact text; nothing for any other text.
std::optional<TNElementPropertyButtonStyle> buttonStyleFromRawValue(std::string_view text);

template <typename Protocol>
using ProtocolList = std::vector<std::shared_ptr<const Protocol>>;

class TNElementPropertyButtonProtocol {
public:
    virtual ~TNElementPropertyButtonProtocol() = default;
    /// No conformer overrides it.
    virtual bool controlsGlobalOverride() const { return false; }
    virtual std::string propertyName() const = 0;
    virtual std::int64_t fontAwesomeIcon() const = 0;
    virtual std::optional<std::string> subtitle() const = 0;
    virtual TNZelvoIL::TNElementValue falseValue() const = 0;
    virtual TNZelvoIL::TNElementValue trueValue() const = 0;
};

class TNElementPropertyButtonsProtocol {
public:
    virtual ~TNElementPropertyButtonsProtocol() = default;
    virtual ProtocolList<TNElementPropertyButtonProtocol> buttons() const = 0;
    virtual bool radio() const = 0;
    virtual TNElementPropertyButtonStyle style() const = 0;
};

class TNElementPropertySegmentedItemProtocol {
public:
    virtual ~TNElementPropertySegmentedItemProtocol() = default;
    virtual std::string icon() const = 0;
    virtual std::string title() const = 0;
    /// The item's value as text.
    virtual std::string value() const = 0;
};

class TNElementPropertySegmentedProtocol {
public:
    virtual ~TNElementPropertySegmentedProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual ProtocolList<TNElementPropertySegmentedItemProtocol> items() const = 0;
};

class TNElementPropertySelectItemProtocol {
public:
    virtual ~TNElementPropertySelectItemProtocol() = default;
    virtual std::string title() const = 0;
    /// The entry's value as text.
    virtual std::string value() const = 0;
};

class TNElementPropertySelectProtocol {
public:
    virtual ~TNElementPropertySelectProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual ProtocolList<TNElementPropertySelectItemProtocol> items() const = 0;
};

class TNElementPropertyColorProtocol {
public:
    virtual ~TNElementPropertyColorProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual std::optional<std::string> subtitle() const = 0;
};

class TNElementPropertyColorsProtocol {
public:
    virtual ~TNElementPropertyColorsProtocol() = default;
    virtual ProtocolList<TNElementPropertyColorProtocol> colors() const = 0;
};

class TNElementPropertyLinkProtocol {
public:
    virtual ~TNElementPropertyLinkProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual std::optional<std::string> subtitle() const = 0;
    /// As stored: absent stays absent.
    virtual std::optional<bool> absoluteURL() const = 0;
};

class TNElementPropertySliderProtocol {
public:
    virtual ~TNElementPropertySliderProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual float min() const = 0;
    virtual float max() const = 0;
    virtual bool round() const = 0;
    virtual float ticks() const = 0;
    virtual std::string units() const = 0;
    virtual bool snap() const = 0;
    /// The stops' titles in order; absent without stops, empty for an empty list.
    virtual std::optional<std::vector<std::string>> contentTitles() const = 0;
    virtual std::optional<std::vector<std::string>> contentValues() const = 0;
};

class TNElementPropertyNumberProtocol {
public:
    virtual ~TNElementPropertyNumberProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual bool round() const = 0;
    virtual std::optional<std::string> subtitle() const = 0;
};

class TNElementPropertyNumbersProtocol {
public:
    virtual ~TNElementPropertyNumbersProtocol() = default;
    virtual ProtocolList<TNElementPropertyNumberProtocol> numbers() const = 0;
};

class TNElementPropertyInputProtocol {
public:
    virtual ~TNElementPropertyInputProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual std::optional<std::string> subtitle() const = 0;
};

class TNElementPropertyInputsProtocol {
public:
    virtual ~TNElementPropertyInputsProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual ProtocolList<TNElementPropertyInputProtocol> inputs() const = 0;
};

class TNElementPropertyMultiProtocol {
public:
    virtual ~TNElementPropertyMultiProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual std::int64_t size() const = 0;
};

class TNElementPropertyResourceProtocol {
public:
    virtual ~TNElementPropertyResourceProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual std::vector<std::string> types() const = 0;
    virtual std::optional<std::string> accepts() const = 0;
    virtual std::optional<std::string> excludes() const = 0;

    /// Which resources the property takes: accepts and excludes as the rule's strings, types as its
    /// older type list.
    TNZelvoExtensions::ResourceAcceptRule acceptRule() const;
};

/// The protocols of the kinds bound to one property and nothing else.
class TNElementPropertyNamedProtocol {
public:
    virtual ~TNElementPropertyNamedProtocol() = default;
    virtual std::string propertyName() const = 0;
};

class TNElementPropertyDateProtocol : public TNElementPropertyNamedProtocol { };
class TNElementPropertyDetailProtocol : public TNElementPropertyNamedProtocol { };
class TNElementPropertyThemeColorProtocol : public TNElementPropertyNamedProtocol { };
class TNElementPropertyThemeFontProtocol : public TNElementPropertyNamedProtocol { };
class TNElementPropertyThemeTextStyleProtocol : public TNElementPropertyNamedProtocol { };
class TNElementPropertyThemeTypographyProtocol : public TNElementPropertyNamedProtocol { };
/// The shadow mode is not part of it.
class TNElementPropertyThemeShadowProtocol : public TNElementPropertyNamedProtocol { };
class TNElementPropertyThemeBorderWidthProtocol : public TNElementPropertyNamedProtocol { };
class TNElementPropertyThemeBorderRadiusProtocol : public TNElementPropertyNamedProtocol { };

class TNElementPropertyThemeSpacingProtocol {
public:
    virtual ~TNElementPropertyThemeSpacingProtocol() = default;
    virtual std::string propertyName() const = 0;
    virtual std::string mode() const = 0;
    virtual bool allowNegative() const = 0;
};

class TNElementPropertyCollectionProtocol {
public:
    virtual ~TNElementPropertyCollectionProtocol() = default;
    virtual std::string identifier() const = 0;
};

/// Layout kinds: an adapter's presence is the whole answer.
class TNElementPropertyDividerProtocol {
public:
    virtual ~TNElementPropertyDividerProtocol() = default;
};
class TNElementPropertyHeadingProtocol {
public:
    virtual ~TNElementPropertyHeadingProtocol() = default;
};
class TNElementPropertyInformationProtocol {
public:
    virtual ~TNElementPropertyInformationProtocol() = default;
};

}
