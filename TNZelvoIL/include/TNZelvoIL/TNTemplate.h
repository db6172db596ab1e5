#pragma once

#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/Segment.h"

#include <Platform/AnyValue.h>
#include <Platform/Forward.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TNZelvoIL {

/// The header of a compiled template. Its version is carried along, never compared.
struct Converter {
    std::string version;

    friend bool operator==(const Converter&, const Converter&) = default;

    /// {"version": text}, "version" required. Throws Platform::DecodingError.
    static Converter decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// Where a segment lies in the template source: an offset and a length.
struct NSRange {
    std::int64_t location = 0;
    std::int64_t length = 0;

    friend bool operator==(const NSRange&, const NSRange&) = default;
};

/// A compiled template: a header and the segments it outputs, in order. A plain value that nothing
/// changes after it is built.
///
/// Its JSON form (the IL JSON) is {"converter": {"version": ...}, "segments": [segment objects]}.
class TNTemplate {
public:
    // The design's nested names, so that code reads TNTemplate::Segment as it is spelled there.
    using Converter = ::TNZelvoIL::Converter;
    using Segment = ::TNZelvoIL::Segment;
    using Condition = ::TNZelvoIL::Condition;
    using Include = ::TNZelvoIL::Include;
    using Component = ::TNZelvoIL::Component;
    using ComponentArg = ::TNZelvoIL::ComponentArg;
    using CalcOperator = ::TNZelvoIL::CalcOperator;
    using FormatOperator = ::TNZelvoIL::FormatOperator;
    using ContainerMeta = ::TNZelvoIL::ContainerMeta;
    using ContextValue = ::TNZelvoIL::ContextValue;
    using ResponsiveContextValue = ::TNZelvoIL::ResponsiveContextValue;
    using Context = ::TNZelvoIL::Context;

    /// The templates that include segments can name, by name. Inline template segments add to it.
    using Includes = std::map<std::string, TNTemplate>;

    TNTemplate(Converter converter, std::vector<Segment> segments);

    const Converter& converter() const { return converter_; }
    const std::vector<Segment>& segments() const { return segments_; }

    friend bool operator==(const TNTemplate&, const TNTemplate&) = default;

    /// Renders the segments against the context and returns the joined text. `includes` may be null
    /// (there are none); inline template segments register themselves in it. Anchors, images, portal
    /// content and dropzones go to `feedback`. Loop variables stay in the context afterwards. Never
    /// fails: missing values and includes render as the empty text, and nesting, include depth and loop
    /// counts past their limits (Evaluation.h) render as the empty text after one line on standard output.
    /// One context must not be rendered by two threads at once.
    std::string process(Context& context, Includes* includes, TNTemplateFeedback& feedback) const;

    /// True when processing can leave values in the context: a loop or repeat anywhere but inside an
    /// include. Known from the segments when the template is built.
    bool leavesValuesInContext() const { return leavesValuesInContext_; }
    /// The containers the components declare, in segment order; loops run as with an empty context.
    std::vector<ContainerMeta> containers() const;
    /// The dropzone identifiers for this context, each loop pass with its loop suffix. Runs the loops on
    /// the context: the loop variables stay in it, the loop index stack is restored.
    std::vector<std::string> dropzoneIds(Context& context) const;
    /// True when a dropzone lies inside a loop reached through conditions, inline templates, portals and
    /// loops only.
    bool hasDynamicDropzones() const;
    /// {identifier: default text} for each html, rich-text and Markdown component with a "default".
    std::vector<Platform::AnyValue::Dictionary> defaultValues() const;
    /// Source positions of conditions, calculations, property references and components, over the
    /// segments and what conditions and repeats hold (not loops over collections, inline templates,
    /// portals or operands). A segment without a position gives {0, 0}, except conditions, which give none.
    std::vector<NSRange> conditionRanges() const;
    std::vector<NSRange> funcRanges() const;
    std::vector<NSRange> varRanges() const;
    std::vector<NSRange> componentRanges() const;
    /// True for exactly one text segment.
    bool onlyContainsText() const;

    /// Reads the IL JSON root object. Throws the first Platform::DecodingError met; no partial template
    /// survives.
    static TNTemplate decode(const Platform::Decoder&);
    /// Writes "converter", then "segments".
    void encode(Platform::Encoder&) const;

private:
    Converter converter_;
    std::vector<Segment> segments_;
    bool leavesValuesInContext_ = false;
};

}
