// The hook runtime's preamble, wrapper and host object, run by Node's vm against a plain object, report the
// same console lines and the same props identity as the engine's runtime on a real context.

#include "TNElement/HooksJS.h"

#include "render/RenderTestSupport.h"

#include <Platform/AnyValue.h>
#include <TNZelvoIL/Context.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace TNElement::HooksJS;

// Each script yields one JSON array of [kind, text] pairs per engine. The two lists are compared
// by index, so the scripts, the input cases and the engine's results have to stay in the same
// order.
TEST(HooksNodeCrossCheck, SameLinesAsNodeVm)
{
    // A braced list becomes a JSON object only when all its items are pairs starting with a
    // string, so tags is the array ["a","b"] and nested the object {"k":"v"}.
    const nlohmann::ordered_json props = { { "title", "Hi" }, { "count", 3 }, { "ratio", 2.5 }, { "tags", { "a", "b" } },
        { "nested", { { "k", "v" } } } };
    const std::vector<std::string> scripts {
        "exports.transformHook = function (tn) { console.log(tn.props.title, tn.props.count, tn.props.ratio); };",
        "exports.transformHook = function (tn) { console.warn('a', 1); console.log(); console.info(true, null, undefined); };",
        "exports.transformHook = function (tn) { console.error(tn.props.tags, tn.props.nested, [1, 'x', false]); };",
        "exports.transformHook = function (tn) { var p = tn.props; p.title = 'changed'; console.log(tn.props === p, tn.props.title); };",
        "exports.transformHook = function (tn) { tn.setProps({ count: 9 }); console.log(tn.props.count); };",
        "console.log('top level');\ntransformHook = function (tn) { console.log(typeof tn.setProps); };",
        "function transformHook(tn) { console.log('never'); }",
        "exports.transformHook = function (tn) { console.log('before'); throw new Error('boom'); };",
        "exports.transformHook = function (tn) { console.debug('x'); };",
        "exports.transformHook = function (tn) { console.log(1e21, -0.5, 0.1 + 0.2, 'é'); };",
    };

    nlohmann::ordered_json input = { { "console", std::string(consoleBridgeScript) }, { "exports", std::string(exportsScript) },
        { "handler", std::string(exceptionHandlerScript) }, { "host", std::string(hostObjectScript) }, { "cases", nlohmann::ordered_json::array() } };
    nlohmann::ordered_json engine = nlohmann::ordered_json::array();
    for (const auto& script : scripts) {
        input["cases"].push_back({ { "wrapped", wrappedSource(script) }, { "props", props } });
        // A fresh context and runtime for each script keep a setProps or a global of one case from
        // reaching the next.
        auto context = TNZelvoIL::Context::fromDict(*Platform::AnyValue::fromJSON(props).as<Platform::AnyValue::Dictionary>());
        Runtime runtime;
        // A hook that throws still leaves its lines in the log, and those are what is compared, so
        // the error itself is dropped.
        try {
            runtime.transform(script, context);
        } catch (const Error&) {
        }
        nlohmann::ordered_json lines = nlohmann::ordered_json::array();
        for (const auto& item : runtime.log()) {
            std::string value = item.value;
            // The position and what follows it are not compared: "boom at line:1 ..." is cut to
            // "boom". Without the marker, find gives npos and substr keeps the whole text.
            if (item.kind == LogItem::Kind::exception)
                value = value.substr(0, value.find(" at line:"));
            lines.push_back({ std::string(rawValue(item.kind)), value });
        }
        engine.push_back(lines);
    }

    // The process id keeps test processes that run at the same time from sharing one file.
    auto path = std::filesystem::temp_directory_path() / ("hooks-vm-" + std::to_string(::getpid()) + ".json");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // node opens it.
    std::ofstream(path) << input.dump();
    std::string output = TNElementTests::commandOutput("node " ZELVO_SOURCE_DIR "/TNElement/tests/render/hooks_vm_check.js " + path.string());
    std::filesystem::remove(path);
    auto node = nlohmann::ordered_json::parse(output);
    // Fixed texts for three scripts, since two engines that agree could still both be wrong.
    EXPECT_EQ(engine[0].dump(), R"([["log","Hi, 3, 2.5"]])");
    EXPECT_EQ(engine[3].dump(), R"([["log","true, changed"]])");
    EXPECT_EQ(engine[5].dump(), R"([["log","top level"],["log","function"]])");
    ASSERT_EQ(node.size(), engine.size());
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (engine[i].size() && engine[i].back()[0] == "exception" && node[i].size() && node[i].back()[0] == "exception") {
            // The engines word their own type errors differently; the line and its place agree.
            if (scripts[i].find("boom") == std::string::npos) {
                // The text "boom" comes from the script itself, so it stays compared; other
                // exception texts are blanked on both sides.
                engine[i].back()[1] = "";
                node[i].back()[1] = "";
            }
        }
        EXPECT_EQ(engine[i], node[i]) << scripts[i];
    }
}
