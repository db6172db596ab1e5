#pragma once

#include <TNElement/Forward.h>
#include "TNZelvoInspector/Forward.h"
#include <TNZelvoIL/Forward.h>

#include <optional>
#include <string>
#include <vector>

namespace TNZelvoInspector {

/// Whether numbers are compared after rounding to the nearest integer (halves away from zero).
enum class Rounding : bool { exact, rounded };

/// The context keys a property controls, in order: the sub-items' names for buttons, colours and numbers, the
/// kind's own name for the single-value kinds, none for collection, date, detail and layout kinds.
std::vector<std::string> propertyNames(const TNElement::TNElementPropertyProtocol& property);

/// True when a value the property controls differs between the element's context and the default context.
bool isPropertyModified(const TNZelvoIL::Context& context, const TNZelvoIL::Context& defaultContext,
    const TNElement::TNElementPropertyProtocol& property);

/// Value comparison of an element value `a` with a default `b`: a responsive `a` against a plain `b` compares
/// with `b` as its "base" entry; numbers of any kind compare as floats (NaN never equals); theme spacing and
/// shadows compare the fields the editors use.
bool contextValuesEqual(const std::optional<TNZelvoIL::ContextValue>& a, const std::optional<TNZelvoIL::ContextValue>& b,
    Rounding round);

}
