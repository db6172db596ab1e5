#pragma once

// Templates and contexts for render tests, written as JSON: the IL segments and the property values in
// their persisted form ({"S": "text"}, {"I": 7}, {"ARRAY": [...]}, ...).

#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/PageContextData.h"
#include "TNZelvoIL/TNTemplate.h"
#include "TNZelvoIL/TNTemplateFeedback.h"

#include <Platform/JSONCoding.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoIL::testing {

inline TNTemplate templateFrom(std::string_view segments)
{
    return Platform::JSONDecoder().decode<TNTemplate>(R"({"converter": {"version": "1"}, "segments": )" + std::string(segments) + "}");
}

inline Context::Values valuesFrom(std::string_view values)
{
    return Platform::JSONDecoder().decode<Context::Values>(values);
}

/// A context with the values, the render mode in its page data (none: no page data) and node data for
/// the node "node-1" of the element "com.example.card".
inline std::shared_ptr<Context> contextFrom(std::string_view values, std::optional<std::string> mode = "publish")
{
    auto context = Context::make(valuesFrom(values));
    if (mode) {
        PageContextData page;
        page.project["mode"] = Platform::AnyValue(*mode);
        context->setPageContextData(page);
    }
    NodeContextData node;
    node.node.id = "node-1";
    node.component.id = "com.example.card";
    context->setNodeContextData(node);
    return context;
}

struct Rendered {
    std::string html;
    std::shared_ptr<TNTemplateFeedback> feedback;
};

inline Rendered render(const TNTemplate& compiled, Context& context, TNTemplate::Includes* includes = nullptr)
{
    auto feedback = TNTemplateFeedback::create();
    std::string html = compiled.process(context, includes, *feedback);
    return { std::move(html), feedback };
}

inline Rendered render(std::string_view segments, std::string_view values = "{}", std::optional<std::string> mode = "publish")
{
    auto context = contextFrom(values, std::move(mode));
    return render(templateFrom(segments), *context);
}

}
