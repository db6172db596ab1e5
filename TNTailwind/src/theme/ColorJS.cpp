/*
 * Computes a scale of colour texts from one base colour by running a script in a JavaScript
 * context. The constructor loads the script, sets up the console and tn globals it may use, and
 * keeps the context together with the function found at tn.color. scale() calls that function with
 * a request object and reads the answer back from the same object. Failures to load, set up or
 * compute come out as ColorJS::Error with a code.
 */
#include "TNTailwind/theme/ColorJS.h"

#include <Platform/Diagnostics.h>
#include <Platform/JavaScriptContext.h>
#include <Platform/ResourceFolder.h>
#include <TNZelvoExtensions/StringHelpers.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace TNTailwind {

namespace {

// Bounds how long a script may run in the context; reaching it is caught below and turned into the
// error code of the current stage.
constexpr std::chrono::seconds scriptTimeLimit { 1 };

const char* errorName(ColorJS::ColorJSError code)
{
    switch (code) {
    case ColorJS::ColorJSError::failedToLoadJS: return "failedToLoadJS";
    case ColorJS::ColorJSError::failedToCreateJSContext: return "failedToCreateJSContext";
    case ColorJS::ColorJSError::failedToGetJSFunction: return "failedToGetJSFunction";
    case ColorJS::ColorJSError::failedToGenerateColors: return "failedToGenerateColors";
    }
    return "failedToGenerateColors";
}

}

ColorJS::Error::Error(ColorJSError code)
    : std::runtime_error(errorName(code))
    , code_(code)
{
}

// Members are destroyed in reverse order, so the function value is released before the context it
// belongs to.
struct ColorJS::State {
    Platform::JavaScriptContext context;
    Platform::JavaScriptValue run;
};

std::optional<std::filesystem::path> ColorJS::colorProcessorScriptURL()
{
    static const int anchor = 0;
    auto folder = Platform::resourceFolder("TNTailwind", &anchor);
    if (!folder)
        return std::nullopt;
    return *folder / "color-processor.js";
}

// With a source given, the new object shares its state, so the script is not read or evaluated
// again and both use the same context. Otherwise the whole set-up runs, and state_ is assigned
// only once everything has succeeded.
ColorJS::ColorJS(const ColorJS* copying)
{
    if (copying) {
        state_ = copying->state_;
        return;
    }
    auto url = colorProcessorScriptURL();
    if (!url)
        throw Error(ColorJSError::failedToLoadJS);
    std::ifstream file(*url, std::ios::binary);
    if (!file)
        throw Error(ColorJSError::failedToLoadJS);
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        throw Error(ColorJSError::failedToLoadJS);

    auto context = Platform::JavaScriptContext::create();
    if (!context)
        throw Error(ColorJSError::failedToCreateJSContext);
    // An exception inside the script is printed rather than passed on as a C++ error, so failures
    // have to be noticed from what is missing afterwards, such as tn.color here or colors in
    // scale().
    context->setExceptionHandler([](Platform::JavaScriptContext&, const Platform::JavaScriptValue& exception) {
        std::optional<std::string> description = exception ? exception.toString() : std::nullopt;
        Platform::printLine(description ? *description : "Unknown exception while processing colors");
    });
    context->setExecutionTimeLimit(scriptTimeLimit);
    try {
        // The body looks up _consoleLog only when log is called, so the native function can be set
        // after this line, but it must be there before the script itself is evaluated.
        context->evaluate("var console = { log: function(message) { _consoleLog(message) } }");
        context->evaluate("var tn = { }");
        context->setGlobal("_consoleLog", context->function("_consoleLog", [](Platform::JavaScriptContext&, std::span<const Platform::JavaScriptValue> arguments) {
            std::string message = "undefined";
            if (!arguments.empty())
                message = arguments[0].toString().value_or("");
            Platform::printLine(TNZelvoExtensions::timestamp() + " " + message);
            return Platform::JavaScriptValue();
        }));
        context->evaluate(text.str(), "color-processor.js");
    } catch (const Platform::JavaScriptTimeLimitError&) {
        throw Error(ColorJSError::failedToGetJSFunction);
    }
    auto tn = context->global("tn");
    if (!tn)
        throw Error(ColorJSError::failedToGetJSFunction);
    auto run = tn.property("color");
    if (!run)
        throw Error(ColorJSError::failedToGetJSFunction);
    state_ = std::make_shared<State>(State { std::move(*context), std::move(run) });
}

ColorJS::~ColorJS() = default;

// The request object carries data both ways: color and brightness go in, and the function is
// expected to put an array named colors on it. The return value of the call is not used.
std::vector<std::string> ColorJS::scale(std::string_view color, std::int64_t brightness) const
{
    auto& context = state_->context;
    std::string colorText(color);
    auto request = context.nativeObject({
        { "color", [colorText](Platform::JavaScriptContext& c) { return c.string(colorText); } },
        { "brightness", [brightness](Platform::JavaScriptContext& c) { return c.number(double(brightness)); } },
    });
    try {
        state_->run.call({ request });
    } catch (const Platform::JavaScriptTimeLimitError&) {
        throw Error(ColorJSError::failedToGenerateColors);
    }
    auto colors = request.property("colors");
    if (!colors || !colors.isArray())
        throw Error(ColorJSError::failedToGenerateColors);
    auto length = colors.property("length");
    std::vector<std::string> result;
    // A missing or non-numeric length makes the loop run zero times and gives an empty list, so
    // callers must check the size. One element that is not a string rejects the whole scale.
    double count = length ? length.toNumber() : 0;
    for (unsigned i = 0; i < count; ++i) {
        auto element = colors.property(i);
        if (!element.isString())
            throw Error(ColorJSError::failedToGenerateColors);
        result.push_back(element.toString().value_or(""));
    }
    return result;
}

}
