/*
 * Loads a host's script from disk and builds the JavaScript context it runs in. readScript finds
 * the file and turns its bytes into UTF-8 text; prepareContext sets the time limit, handler and
 * globals before evaluating that text, so exceptions thrown while the script loads already reach
 * the recorder. The time limit is one process-wide value, copied into each context as it is
 * prepared, so changing it leaves contexts that already exist as they were.
 */
#include "host/ScriptHost.h"

#include "TNZelvoILTranspiler/ProcessorProtocol.h"

#include <Platform/Diagnostics.h>
#include <Platform/ResourceFolder.h>
#include <TNZelvoExtensions/StringHelpers.h>

#include <unicode/unistr.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace TNZelvoILTranspiler {

namespace {
// Atomic because hosts on several threads may read it while another thread sets it.
std::atomic<double> timeLimitSeconds = 20;
}

std::chrono::duration<double> scriptTimeLimit()
{
    return std::chrono::duration<double>(timeLimitSeconds.load());
}

void setScriptTimeLimit(std::chrono::duration<double> limit)
{
    timeLimitSeconds = limit.count();
}

namespace ScriptHost {

namespace {

// The library's own binary holds this function; its resource folder lies beside it.
void bundleFinder() { }

// Bytes without a known mark are returned unchanged, with no check that they are valid UTF-8.
std::optional<std::string> decode(std::string bytes)
{
    auto starts = [&](std::string_view mark) { return std::string_view(bytes).starts_with(mark); };
    if (starts("\xEF\xBB\xBF"))
        return bytes.substr(3);
    const bool little = starts("\xFF\xFE");
    if (!little && !starts("\xFE\xFF"))
        return bytes;
    std::u16string units;
    // Starts after the two-byte mark and drops an odd last byte: for FF FE 61 00 62 00 63 it reads
    // the pairs at 2 and 4, stops at 6 and gives "ab".
    for (std::size_t index = 2; index + 1 < bytes.size(); index += 2) {
        // Plain char may be signed; without the cast a byte such as E9 would sign-extend and spoil
        // the combined unit.
        auto first = static_cast<unsigned char>(bytes[index]);
        auto second = static_cast<unsigned char>(bytes[index + 1]);
        units.push_back(static_cast<char16_t>(little ? (second << 8 | first) : (first << 8 | second)));
    }
    std::string text;
    // `false` says the units have no terminating zero; the string borrows their buffer, so `units`
    // must outlive it.
    icu::UnicodeString(false, units.data(), static_cast<int32_t>(units.size())).toUTF8String(text);
    return text;
}

}

std::optional<std::string> readScript(std::string_view name, const std::optional<std::filesystem::path>& scriptFile)
{
    std::filesystem::path path;
    if (scriptFile) {
        path = *scriptFile;
    } else {
        std::optional<std::filesystem::path> folder = Platform::resourceFolder("TNZelvoILTranspiler", reinterpret_cast<const void*>(&bundleFinder));
        if (!folder)
            return std::nullopt;
        path = *folder / std::string(name);
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return decode(std::move(bytes));
}

std::optional<Platform::JavaScriptContext> prepareContext(ExceptionRecorder record, WindowGlobal window,
    const std::optional<std::string>& script, std::string_view scriptName, const Platform::JavaScriptContextGroup* group)
{
    std::optional<Platform::JavaScriptContext> context = group ? Platform::JavaScriptContext::create(*group) : Platform::JavaScriptContext::create();
    if (!context)
        return std::nullopt;
    context->setExecutionTimeLimit(scriptTimeLimit());
    // The handler lives as long as the context, so whatever `record` captures must outlive the
    // context or the handler must be detached first.
    context->setExceptionHandler([record = std::move(record)](Platform::JavaScriptContext&, const Platform::JavaScriptValue& exception) {
        std::optional<std::string> text = exception ? exception.toString() : std::nullopt;
        record(text ? std::move(*text) : std::string("Unknown exception while processing template"));
    });
    // `_consoleLog` is looked up only when `log` is called, so the bridge may be installed later,
    // as long as that happens before the script runs.
    context->evaluate("var console = { log: function(message) { _consoleLog(message) } }");
    context->evaluate("var exports = { }");
    if (window == WindowGlobal::with)
        context->evaluate("var window = { }");
    context->setGlobal("_consoleLog", context->function("_consoleLog", [](Platform::JavaScriptContext& context, std::span<const Platform::JavaScriptValue> arguments) {
        std::string message = arguments.empty() ? "undefined" : arguments[0].toString().value_or("undefined");
        Platform::printLine(TNZelvoExtensions::timestamp() + " " + message);
        return context.undefined();
    }));
    // Without a script the context is still returned, but its `exports` stays empty.
    if (script)
        context->evaluate(*script, scriptName);
    return context;
}

}

}
