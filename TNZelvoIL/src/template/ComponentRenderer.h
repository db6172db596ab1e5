#pragma once

// The render's fast paths of component and resource rendering: both append to the render's one buffer.

#include "TNZelvoIL/Component.h"
#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/Forward.h"

#include <cstdint>
#include <optional>
#include <string>

namespace TNZelvoIL {

void appendComponent(std::string& out, const std::string& identifier, const ComponentArgs& arguments, Context& context, TNTemplateFeedback& feedback,
    Component type);
/// Appends the resource's path and answers true, or appends nothing and answers false when the
/// dictionary describes no usable resource.
bool appendResource(std::string& out, const ContextValue::Dictionary& resource, std::optional<std::int64_t> maxSize, TNTemplateFeedback& feedback);

}
