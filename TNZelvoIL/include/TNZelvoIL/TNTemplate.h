#pragma once

#include "TNZelvoIL/Forward.h"
#include "TNZelvoIL/Segment.h"

#include <Platform/Forward.h>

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

    TNTemplate(Converter converter, std::vector<Segment> segments);

    const Converter& converter() const { return converter_; }
    const std::vector<Segment>& segments() const { return segments_; }

    friend bool operator==(const TNTemplate&, const TNTemplate&) = default;

    /// Reads the IL JSON root object. Throws the first Platform::DecodingError met; no partial template
    /// survives.
    static TNTemplate decode(const Platform::Decoder&);
    /// Writes "converter", then "segments".
    void encode(Platform::Encoder&) const;

private:
    Converter converter_;
    std::vector<Segment> segments_;
};

}
