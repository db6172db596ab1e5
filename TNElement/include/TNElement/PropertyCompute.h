#pragma once

// The value computation of a property: how the values stored in an element instance's context become the
// template values (class names, texts, numbers, link dictionaries) that the element's templates read.
//
// Every operation is a pure function of its payload fields and the parameters: synchronous on the calling
// thread, never failing (shortfalls give defaults or empty parts), reading the context only through its
// locked keyed reads. `valueFor` is called synchronously on the computing thread, so a host's resolver
// must be safe to call from any thread that computes.

#include "TNElement/ComputedContextValue.h"
#include "TNElement/Forward.h"
#include "TNElement/PropertyPayloads.h"

#include <Platform/AnyValue.h>
#include <TNZelvoExtensions/TNExportMode.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/Forward.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNElement::PropertyCompute {

/// The host's resolver of links, resources and theme item ids; nothing when it has no answer.
using ValueFor = std::function<std::optional<Platform::AnyValue>(const ComputedContextValue&)>;

/// Whether a computation goes through the result cache.
enum class CacheUse { on, off };

/// The parameters of one property's computation. Borrowed: valid for the duration of the call.
struct Params {
    const TNZelvoIL::Context& context;
    /// The page's breakpoints in emission order; absent computes "base" only.
    const std::optional<std::vector<std::string>>& breakpointNames;
    TNZelvoExtensions::TNExportMode mode;
    const ValueFor& valueFor;
    /// The property's format template.
    const std::optional<std::string>& format;
    bool responsive = false;
    /// The property's own name.
    const std::optional<std::string>& property;
};

/// What a property contributes: template values by name, and the stored per-breakpoint values it read.
struct ComputeResult {
    std::map<std::string, TNZelvoIL::ContextValue> result;
    std::optional<std::map<std::string, TNZelvoIL::ContextValue>> responsiveValues;
    std::optional<std::string> responsivePropertyName;

    friend bool operator==(const ComputeResult&, const ComputeResult&) = default;
};

// Class kinds.

/// Segmented and select: each breakpoint's stored text through the format, prefixed, joined.
ComputeResult computeFormattedClasses(const std::string& propertyName, const Params&);
/// "font-" and the resolved font name in lower case, per breakpoint.
ComputeResult computeThemeFontClasses(const std::string& propertyName, const Params&);
/// "text-" and the resolved text style name, per breakpoint.
ComputeResult computeThemeTextStyleClasses(const std::string& propertyName, const Params&);
/// "prose-" and the resolved typography name, per breakpoint; an empty name contributes nothing.
ComputeResult computeThemeTypographyClasses(const std::string& propertyName, const Params&);
/// Mode "single": one resolved step (or "[custom]") through the format with "{{negate}}"; other modes: the
/// spacing value's classes for the mode, the base breakpoint only unless responsive.
ComputeResult computeThemeSpacingClasses(const std::string& propertyName, const std::string& mode, const Params&);
/// The border width classes of the four resolved sides ("0" by default), base only unless responsive.
ComputeResult computeThemeBorderWidthClasses(const std::string& propertyName, const Params&);
/// The border radius classes of the four resolved corners ("md" by default), base only unless responsive.
ComputeResult computeThemeBorderRadiusClasses(const std::string& propertyName, const Params&);
/// The box, drop or text shadow classes of each breakpoint's value.
ComputeResult computeThemeShadowClasses(const std::string& propertyName, Payload::ThemeShadow::Mode mode, const Params&);
/// Light and, where the page allows dark mode, "dark:" classes of the stored theme colour; no breakpoints.
ComputeResult computeThemeColorClasses(const std::string& propertyName, const Params&);
/// Each breakpoint's stored value, rounded half away from zero when `round` reads as true. A rounded value
/// that is not finite or lies outside the 64-bit range contributes nothing at that breakpoint.
ComputeResult computeSliderClasses(const std::string& propertyName, const TNZelvoIL::TNElementValue& round, const Params&);

// List, link and resource kinds.

ComputeResult computeNumbersValues(const std::vector<Payload::Number>& numbers, const Params&);
ComputeResult computeInputsValues(const std::vector<Payload::Input>& inputs, const Params&);
/// One input with the property's format, applied once.
ComputeResult computeMultiClasses(const std::string& propertyName, const Params&);
ComputeResult computeButtonsValues(const std::vector<Payload::Button>& buttons, const Params&);
/// A dictionary of the link's attributes with "href", "target", "args" (attributes except title and href as
/// HTML-escaped key="value" pairs, in key order; names that are not valid attribute names left out) and
/// "attributes" ({"key", "value"} per such attribute).
ComputeResult computeLinkValues(const std::string& propertyName, bool absoluteURL, const Params&);
/// The host's value of the stored resource id (asked even for an empty id); empty without an answer.
ComputeResult computeResourceValues(const std::string& propertyName, const Params&);

/// The building block of the format templates: `format` (or "{{value}}") with "{{value}}" replaced by
/// `value` and "{{negate}}" by `negate`, appended to `out`.
void appendFormatted(std::string& out, const std::optional<std::string>& format, std::string_view value, std::string_view negate = {});

}
