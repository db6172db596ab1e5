#pragma once

#include "model/EditorScripts.h"

#include "Platform/Geometry.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace TNCodeEditor {

/// A value handed to a page function: text, Boolean or number. It travels as a script literal, never as text
/// spliced into the script.
using ScriptValue = std::variant<std::string, bool, double>;

struct ScriptArgument {
    std::string name;
    ScriptValue value;
    friend bool operator==(const ScriptArgument&, const ScriptArgument&) = default;
};
/// Named arguments, in the order the function names them.
using ScriptArguments = std::vector<ScriptArgument>;

/// What happens with the outcome of a script.
enum class Completion {
    none,
    /// A failure shows the script error alert naming the script.
    scriptErrorAlert,
    /// The outcome goes through CodeEditorModel::scrollPosition to the caller's completion.
    scrollPosition,
};

/// One script to run in the page. A call is the body of an asynchronous function whose named parameters are
/// the arguments; an evaluation is a script run as it stands.
struct ScriptCall {
    enum class Kind { call, evaluation };
    Kind kind = Kind::call;
    std::string script;
    ScriptArguments arguments;
    Completion completion = Completion::none;
    friend bool operator==(const ScriptCall&, const ScriptCall&) = default;
};

/// How a script ended: its settled value as JSON text ("null" for undefined), or the error's message.
struct ScriptOutcome {
    bool succeeded = false;
    std::string text;
};

/// The code editor controller's rules, toolkit-free: it remembers what the host asked before the page had
/// loaded and yields the calls to run, in order. The view runs them and feeds back the outcomes.
class CodeEditorModel {
public:
    bool webViewHasLoaded() const { return webViewHasLoaded_; }
    const std::optional<std::string>& cachedUpdateJavascript() const { return cachedUpdateJavascript_; }
    const std::optional<ScriptArguments>& cachedUpdateArgs() const { return cachedUpdateArgs_; }
    std::optional<bool> cachedReadOnly() const { return cachedReadOnly_; }

    /// The page finished loading: the set-up script, then the last content given before load, then the
    /// read-only state if one was given. A second load runs them all again; the content cache is kept.
    std::vector<ScriptCall> pageDidFinishLoading(const EditorSettings& settings, Theme theme);

    /// Shows a text; before load only the last call is kept, to be sent at load.
    std::optional<ScriptCall> updateText(std::string text, std::string language, bool wordWrap);
    /// Remembered always; sent at once after load.
    std::optional<ScriptCall> setReadOnly(bool readOnly);
    std::optional<ScriptCall> applyCachedReadOnly() const;
    /// Runs whatever the state: before the editor exists the page's answer is a failure, read as (0, 0).
    ScriptCall getScrollPosition() const;
    /// Nothing without a point or before load, and nothing is remembered.
    std::optional<ScriptCall> setScrollPosition(std::optional<Platform::Point> point) const;
    /// At the caret without a point, at the point otherwise; nothing before load.
    std::optional<ScriptCall> insertText(std::string text, std::optional<Platform::Point> point) const;

    /// The scroll position from a getScrollPosition outcome: (0, 0) for a failure; x from "left" and y from
    /// "top" (0 when missing) for an object whose values are all numbers; absent for anything else, and then
    /// the caller's completion is not called.
    static std::optional<Platform::Point> scrollPosition(const ScriptOutcome& outcome);

private:
    bool webViewHasLoaded_ = false;
    std::optional<std::string> cachedUpdateJavascript_;
    std::optional<ScriptArguments> cachedUpdateArgs_;
    std::optional<bool> cachedReadOnly_;
};

/// The arguments as one script object literal: JSON, with U+2028 and U+2029 escaped (a script literal may
/// not hold them raw in older engines) and invalid UTF-8 replaced by U+FFFD. Not-finite numbers become null.
std::string argumentsLiteral(const ScriptArguments& arguments);

/// The script that runs `call` in the page and reports its outcome to the host under `id`, through the page's
/// host bridge (hostBridgeScript). Evaluates to true once the call has started; anything else (a script that
/// does not parse, a page without the bridge) means it never ran.
std::string bridgeScript(const ScriptCall& call, long long id);

/// Injected at document creation, after Qt's web channel script: the page's `zelvoHost` with `run`,
/// `evaluate` and `updateText`, which queue until the channel to the host is open.
const std::string& hostBridgeScript();

}
