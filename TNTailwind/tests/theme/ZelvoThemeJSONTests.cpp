/*
 * Checks the JSON form of a theme: defaults for missing keys, the order of keys, error paths and
 * round trips. Short decode and encode helpers drive the library's coder, and a Python run serves
 * as an independent reader and writer of the same text. Equality of themes is judged by encoding
 * them again and comparing the text, so it covers what is encoded and nothing else. Decoding also
 * starts a load, which some tests await before their environment goes away.
 */
#include "support/ThemeTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>

#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;

namespace {

// Throws Platform::DecodingError when the text does not fit, which the test of wrong types relies
// on.
std::shared_ptr<ZelvoTheme> decodeTheme(std::string_view json)
{
    return Platform::JSONDecoder().decode<std::shared_ptr<ZelvoTheme>>(json);
}

std::string encodeTheme(const std::shared_ptr<ZelvoTheme>& theme)
{
    return Platform::JSONEncoder().encodeToString(theme);
}

// Gives the keys in the order of the parsed object. That order has to be the written one for the
// comparison with themeKeys to mean anything, since themeKeys is not alphabetical.
std::vector<std::string> keys(const Platform::JSON& object)
{
    std::vector<std::string> result;
    for (const auto& [key, value] : object.items())
        result.push_back(key);
    return result;
}

// Runs Debian's Python on a script with the given standard input; gives its standard output.
std::string python(const std::string& script, const std::string& input)
{
    auto folder = std::filesystem::temp_directory_path();
    // The process id keeps test processes running side by side from overwriting each other's
    // files. Calls within one process reuse the same two names, so they must not overlap.
    auto scriptFile = folder / ("theme-check-" + std::to_string(::getpid()) + ".py");
    auto inputFile = folder / ("theme-check-" + std::to_string(::getpid()) + ".json");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(scriptFile) << script;
    std::ofstream(inputFile, std::ios::binary) << input;
    std::string command = "/usr/bin/python3 '" + scriptFile.string() + "' < '" + inputFile.string() + "'";
    // The deleter is pclose, so the pipe is closed and the child waited for on every way out of
    // the function.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    std::array<char, 4096> buffer;
    // Reading goes on until fread returns 0 at the end of the output; only then are the two files
    // removed, when the script has no more to print.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    std::filesystem::remove(scriptFile);
    std::filesystem::remove(inputFile);
    return output;
}

// The order in which a theme writes its keys. Adding or moving a key in the encoder means changing
// this list as well.
const std::vector<std::string> themeKeys { "baseThemeIdentifier", "screens", "page", "colors", "spacing", "fontStyle", "fontFamily",
    "shadows", "textShadows", "borderWidth", "borderRadius", "typographies" };

}

TEST(ZelvoThemeJSON, EmptyObject)
{
    ThemeEnvironment environment;
    auto theme = decodeTheme("{}");
    EXPECT_EQ(theme->screens.value().size(), 6u);
    EXPECT_EQ(theme->baseThemeIdentifier, std::nullopt);
    EXPECT_EQ(theme->baseSpacings.value().size(), 35u);
    // 35 canonical steps and one for auto make 36.
    EXPECT_EQ(theme->indexedSpacings.size(), 36u) << "rebuilt: the canonical steps and auto";
    EXPECT_FALSE(theme->themeIsLoaded);
    auto json = Platform::parseJSON(encodeTheme(theme));
    EXPECT_EQ(keys(json), themeKeys);
    EXPECT_TRUE(json.at("baseThemeIdentifier").is_null());
    EXPECT_EQ(json.at("screens").size(), 6u);
    EXPECT_EQ(json.at("colors"), Platform::JSON::array());
    // An empty screens list is treated like a missing one: the six defaults come back.
    EXPECT_EQ(decodeTheme(R"({"screens":[]})")->screens.value().size(), 6u);
    // An explicit null reads as no identifier, and the unknown key "darkMode" is ignored rather
    // than refused.
    EXPECT_EQ(decodeTheme(R"({"baseThemeIdentifier":null,"darkMode":"class"})")->baseThemeIdentifier, std::nullopt);
    environment.waitUntilLoaded(theme);
}

TEST(ZelvoThemeJSON, FontSizeIsReadBeforeFontStyle)
{
    ThemeEnvironment environment;
    // With both keys present, fontSize supplies the styles and fontStyle is not merged in, so "A"
    // is the sole entry.
    auto both = decodeTheme(R"({"fontSize":[{"id":"A","name":"lg","fontSize":1}],"fontStyle":[{"id":"B","name":"sm","fontSize":1}]})");
    ASSERT_EQ(both->fontStyles.value().size(), 1u);
    EXPECT_EQ(both->fontStyles.value()[0]->id, "A");
    // A null fontSize counts as absent, so reading falls through to fontStyle.
    auto nullSize = decodeTheme(R"({"fontSize":null,"fontStyle":[{"id":"B","name":"sm","fontSize":1}]})");
    EXPECT_EQ(nullSize->fontStyles.value()[0]->id, "B");
    EXPECT_EQ(Platform::parseJSON(encodeTheme(both)).at("fontStyle").size(), 1u);
    EXPECT_FALSE(Platform::parseJSON(encodeTheme(both)).contains("fontSize"));
}

TEST(ZelvoThemeJSON, WrongTypesFailWithTheirCodingPath)
{
    struct Row {
        const char* json;
        const char* path;
    };
    // In the colors row three empty objects come first and decode without complaint, so the path
    // must name index 3. The last row has an empty path, which find locates in any message; that
    // row therefore checks just that an array at the top level throws.
    const Row rows[] = {
        { R"({"colors":{}})", "colors" },
        { R"({"screens":"wide"})", "screens" },
        { R"({"baseThemeIdentifier":7})", "baseThemeIdentifier" },
        { R"({"colors":[{},{},{},{"brightness":450}]})", "colors[3].brightness" },
        { R"({"typographies":[{"id":"T","name":"A","list":{"id":"L","orderedType":"roman"}}]})", "typographies[0].list.orderedType" },
        { R"({"shadows":[{"id":"S","name":"s","shadows":[{"inner":true,"x":1,"y":2}]}]})", "shadows[0].shadows[0]" },
        { "[]", "" },
    };
    for (const auto& row : rows) {
        try {
            decodeTheme(row.json);
            ADD_FAILURE() << row.json;
        } catch (const Platform::DecodingError& error) {
            EXPECT_NE(std::string(error.what()).find(row.path), std::string::npos) << row.json << ": " << error.what();
        }
    }
}

TEST(ZelvoThemeJSON, RoundTripAndPythonBothWays)
{
    ThemeEnvironment environment;
    // A theme with every item kind, written by Python.
    std::string written = python(R"(
import json, sys
theme = {
  "baseThemeIdentifier": "pack.theme",
  "screens": [{"id": "S1", "name": "Tablet", "classPrefix": "tab", "sfIcon": "ipad", "description": "d", "units": "px",
               "pixels": 900, "enabled": True, "maxContainerWidth": 880}],
  "page": {"backgroundColor": {"colorStripId": "brand", "shade": 50, "darkColorStripId": "brand", "darkShade": 950}},
  "colors": [{"name": "Brand", "id": "C1", "useCustomSwatches": False, "customSwatches": {}, "swatches": {"500": "#336699"},
              "chosenColor": "0.2 0.4 0.6 1", "brightness": 500}],
  "spacing": [{"id": "P1", "name": "Gap", "remValue": 0.75}],
  "fontStyle": [{"id": "F1", "name": "lead", "fontSize": 1.25, "lineHeight": 1.5}],
  "fontFamily": [{"id": "A1", "name": "body", "kind": "names", "fontNames": "Inter, sans-serif", "resources": []}],
  "shadows": [{"id": "H1", "name": "soft", "shadows": [{"inner": False, "x": 0, "y": 1, "radius": 2, "color": "0 0 0 0.1"}]}],
  "textShadows": [{"id": "H2", "name": "glow", "shadows": []}],
  "borderWidth": [{"id": "W1", "name": "hair", "remValue": 0.0625}],
  "borderRadius": [{"id": "R1", "name": "lg", "remValue": 0.5}],
  "typographies": [{"id": "T1", "name": "article", "h1": {"id": "T1H1", "bold": True}}],
}
json.dump(theme, sys.stdout)
)",
        "");
    auto theme = decodeTheme(written);
    EXPECT_EQ(theme->baseThemeIdentifier, "pack.theme");
    EXPECT_EQ(theme->screens.value()[0]->maxContainerWidth.value(), 880);
    EXPECT_EQ(theme->colorStrips.value()[0]->name.value(), "Brand");
    EXPECT_EQ(theme->typographies.value()[0]->h1->bold.value(), true);

    // Decode, encode, decode gives an equal theme.
    std::string ours = encodeTheme(theme);
    // The text is compared with our own first encoding, not with Python's, because the two writers
    // differ in spacing and in the optional keys they write out.
    EXPECT_EQ(encodeTheme(decodeTheme(ours)), ours);

    // Python reads our output with the keys in their order.
    std::string order = python("import json, sys\nprint(','.join(json.load(sys.stdin).keys()))\n", ours);
    std::string expected;
    for (const auto& key : themeKeys)
        expected += (expected.empty() ? "" : ",") + key;
    EXPECT_EQ(order, expected + "\n");

    // Every level of the snapshot has sorted keys.
    theme->baseColorStrips = theme->colorStrips.value();
    theme->baseTypographies = theme->typographies.value();
    theme->baseShadows = theme->shadows.value();
    // The base lists have just been filled from the custom ones, so the snapshot has nested
    // objects and arrays whose key order can be checked.
    auto snapshot = theme->baseSettingsSnapshot();
    ASSERT_TRUE(snapshot);
    // The script walks dictionaries and lists recursively. Python dictionaries keep insertion
    // order, so list(value.keys()) is the order in the text.
    std::string sorted = python(R"(
import json, sys
def check(value):
    if isinstance(value, dict):
        keys = list(value.keys())
        if keys != sorted(keys): return False
        return all(check(v) for v in value.values())
    if isinstance(value, list):
        return all(check(v) for v in value)
    return True
print(check(json.loads(sys.stdin.read(), object_pairs_hook=lambda pairs: dict(pairs))))
)",
        *snapshot);
    EXPECT_EQ(sorted, "True\n");
    // Python wrote this strip with "name" first; in the snapshot "brightness" leads, as sorting
    // demands, and there is no space after the colon.
    EXPECT_NE(snapshot->find("\"colors\":[{\"brightness\":500"), std::string::npos) << *snapshot;

    // data() is pretty-printed and reads back.
    auto data = theme->data();
    ASSERT_TRUE(data);
    std::string text(data->begin(), data->end());
    EXPECT_NE(text.find('\n'), std::string::npos);
    // Line breaks and indentation are all that pretty-printing adds, so encoding the result again
    // gives the compact text.
    EXPECT_EQ(encodeTheme(decodeTheme(text)), ours);
    environment.waitUntilLoaded(theme);
}
