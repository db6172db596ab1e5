#pragma once

#include <Platform/JavaScriptContext.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoILTranspiler::ScriptHost {

/// The library's script `name`, or `scriptFile` when given, read whole; the encoding follows a byte-order
/// mark (UTF-8 without one). Absent when the file can't be read.
std::optional<std::string> readScript(std::string_view name, const std::optional<std::filesystem::path>& scriptFile);

/// Records the text of each script exception through `record`; an exception without a value records
/// "Unknown exception while processing template".
using ExceptionRecorder = std::function<void(std::string text)>;

/// A fresh context prepared for a script: the exception handler, `console`, `exports`, `window` when
/// asked for, the `_consoleLog` bridge and the time limit, then the script itself (when there is one).
/// Absent when the engine gives no context. Made in `group` when one is given (its own group otherwise).
enum class WindowGlobal { without, with };
std::optional<Platform::JavaScriptContext> prepareContext(ExceptionRecorder record, WindowGlobal window,
    const std::optional<std::string>& script, std::string_view scriptName,
    const Platform::JavaScriptContextGroup* group = nullptr);

}
