/*
 * Turns requests to the editor into script calls and turns those calls into text the page can run.
 * Before the page has loaded, the latest content and read-only state are kept, and
 * pageDidFinishLoading replays them after the set-up script; scroll and insert requests made that
 * early are dropped or left to fail. bridgeScript wraps a call with an id and its arguments as a
 * literal, and the injected host bridge runs it and sends back a settle message with the same id.
 * scrollPosition then reads the answer to the scroll query.
 */
#include "model/CodeEditorModel.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace TNCodeEditor {

namespace {

ScriptCall call(std::string script, ScriptArguments arguments = {}, Completion completion = Completion::none)
{
    return ScriptCall { ScriptCall::Kind::call, std::move(script), std::move(arguments), completion };
}

// The names in braces are parameters destructured from the arguments object, so they must match
// the argument names given in updateText and setReadOnly exactly.
const std::string contentScript = "editor.setContent({text, language, wordWrap});";
const std::string readOnlyScript = "editor.updateOptions({readOnly})";

}

std::vector<ScriptCall> CodeEditorModel::pageDidFinishLoading(const EditorSettings& settings, Theme theme)
{
    std::vector<ScriptCall> calls;
    calls.push_back(ScriptCall { ScriptCall::Kind::evaluation, setUpScript(settings, theme), {}, Completion::scriptErrorAlert });
    // Set before applyCachedReadOnly below, which yields nothing while the flag is false; set
    // later, a read-only state asked for before load would be lost.
    webViewHasLoaded_ = true;
    if (cachedUpdateJavascript_ && cachedUpdateArgs_)
        calls.push_back(call(*cachedUpdateJavascript_, *cachedUpdateArgs_));
    if (auto readOnly = applyCachedReadOnly())
        calls.push_back(std::move(*readOnly));
    return calls;
}

std::optional<ScriptCall> CodeEditorModel::updateText(std::string text, std::string language, bool wordWrap)
{
    // "on" or "off" is made a std::string explicitly so that the variant holds text; under older
    // conversion rules a bare character pointer could become a bool.
    ScriptArguments arguments { { "text", std::move(text) }, { "language", std::move(language) },
        { "wordWrap", std::string(wordWrap ? "on" : "off") } };
    if (!webViewHasLoaded_) {
        cachedUpdateJavascript_ = contentScript;
        cachedUpdateArgs_ = std::move(arguments);
        return std::nullopt;
    }
    return call(contentScript, std::move(arguments), Completion::scriptErrorAlert);
}

std::optional<ScriptCall> CodeEditorModel::setReadOnly(bool readOnly)
{
    // Stored after load as well, so a repeated pageDidFinishLoading sends the latest state.
    cachedReadOnly_ = readOnly;
    if (!webViewHasLoaded_)
        return std::nullopt;
    return call(readOnlyScript, { { "readOnly", readOnly } });
}

std::optional<ScriptCall> CodeEditorModel::applyCachedReadOnly() const
{
    // An unset cache differs from a stored false: with nothing asked for, no call is sent and the
    // editor keeps its own default.
    if (!webViewHasLoaded_ || !cachedReadOnly_)
        return std::nullopt;
    return call(readOnlyScript, { { "readOnly", *cachedReadOnly_ } });
}

ScriptCall CodeEditorModel::getScrollPosition() const
{
    // The script needs its own "return": without it the function settles as undefined, which
    // arrives as "null" and gives no position.
    return call("return editor.getScrollPosition({})", {}, Completion::scrollPosition);
}

std::optional<ScriptCall> CodeEditorModel::setScrollPosition(std::optional<Platform::Point> point) const
{
    if (!point || !webViewHasLoaded_)
        return std::nullopt;
    // Left and top are matched by name, so their order here need not follow the order in the
    // script.
    return call("return editor.setScrollPosition({top, left})", { { "left", point->x }, { "top", point->y } });
}

std::optional<ScriptCall> CodeEditorModel::insertText(std::string text, std::optional<Platform::Point> point) const
{
    if (!webViewHasLoaded_)
        return std::nullopt;
    if (!point)
        return call("editor.insertTextAtCursor({text})", { { "text", std::move(text) } });
    return call("editor.insertTextAtPoint({text, x, y})", { { "text", std::move(text) }, { "x", point->x }, { "y", point->y } });
}

std::optional<Platform::Point> CodeEditorModel::scrollPosition(const ScriptOutcome& outcome)
{
    if (!outcome.succeeded)
        return Platform::Point {};
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends as no position, like "null".
    auto value = nlohmann::json::parse(outcome.text, nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    Platform::Point point;
    for (auto& [key, number] : value.items()) {
        // Checked for every key, not just the two that are read: {"top": 5} gives (0, 5), while
        // {"top": 5, "mode": "x"} gives nothing.
        if (!number.is_number())
            return std::nullopt;
        if (key == "left")
            point.x = number.get<double>();
        else if (key == "top")
            point.y = number.get<double>();
    }
    return point;
}

std::string argumentsLiteral(const ScriptArguments& arguments)
{
    // Made an object explicitly: a default value would print as null when there are no arguments,
    // and destructuring null in the page function throws.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (auto& argument : arguments) {
        std::visit(
            [&](auto& value) {
                using Value = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<Value, double>) {
                    if (std::isfinite(value))
                        object[argument.name] = value;
                    else
                        object[argument.name] = nullptr;
                } else {
                    object[argument.name] = value;
                }
            },
            argument.value);
    }
    // Compact output that leaves non-ASCII characters raw, which is why the separators have to be
    // found by their UTF-8 bytes below.
    std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // JSON allows the two separators raw; script string literals before ES2019 do not.
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // JSON can hold these characters only inside strings, so a backslash escape is valid
        // wherever one is found. Near the end compare sees fewer than three bytes and does not
        // match.
        if (text.compare(i, 3, "\xE2\x80\xA8") == 0) {
            escaped += "\\u2028";
            i += 2;
        } else if (text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            escaped += "\\u2029";
            i += 2;
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

// For id 7 and one argument text = "hi" the result is window.zelvoHost.run(7, async
// function({text}) { script }, {"text":"hi"}). The line feed after the script keeps a trailing
// line comment in it from swallowing the closing brace.
std::string bridgeScript(const ScriptCall& call, long long id)
{
    std::string number = std::to_string(id);
    if (call.kind == ScriptCall::Kind::evaluation)
        return "window.zelvoHost.evaluate(" + number + ", function() {\n" + call.script + "\n})";
    std::string names;
    for (auto& argument : call.arguments)
        names += (names.empty() ? "" : ", ") + argument.name;
    return "window.zelvoHost.run(" + number + ", async function({" + names + "}) {\n" + call.script + "\n}, "
        + argumentsLiteral(call.arguments) + ")";
}

// A second injection into the same document returns early and keeps the first bridge with its
// queue. Both run and evaluate return true at once; the outcome follows as settle(id, succeeded,
// text). Values that JSON cannot express, such as functions or cyclic objects, are sent as "null".
// evaluate ignores what its body returns and reports only whether it threw.
const std::string& hostBridgeScript()
{
    // Promises do not cross runJavaScript, so outcomes come back as messages on the web channel. Until the
    // channel opens, messages wait in order.
    static const std::string script = R"JS((function() {
    if (window.zelvoHost)
        return;
    var host = null;
    var waiting = [];
    var connecting = false;
    // Qt's transport object may appear only after document creation: connect at the first chance.
    function connect() {
        if (connecting || typeof qt === "undefined" || !qt.webChannelTransport)
            return;
        connecting = true;
        new QWebChannel(qt.webChannelTransport, function(channel) {
            host = channel.objects.zelvoHost;
            var queued = waiting;
            waiting = [];
            queued.forEach(function(message) { send(message[0], message[1]); });
        });
    }
    function send(method, args) {
        if (host) {
            host[method].apply(host, args);
        } else {
            waiting.push([method, args]);
            connect();
        }
    }
    function describe(error) {
        try {
            return String(error);
        } catch (e) {
            return "an error that cannot be described";
        }
    }
    function encode(value) {
        try {
            var text = JSON.stringify(value === undefined ? null : value);
            return text === undefined ? "null" : text;
        } catch (e) {
            return "null";
        }
    }
    window.zelvoHost = Object.freeze({
        run: function(id, body, args) {
            body(args).then(function(value) { send("settle", [id, true, encode(value)]); },
                function(error) { send("settle", [id, false, describe(error)]); });
            return true;
        },
        evaluate: function(id, body) {
            try {
                body();
            } catch (error) {
                send("settle", [id, false, describe(error)]);
                return true;
            }
            send("settle", [id, true, "null"]);
            return true;
        },
        updateText: function(body) { send("updateText", [body]); }
    });
    connect();
    document.addEventListener("DOMContentLoaded", connect);
})();
)JS";
    return script;
}

}
