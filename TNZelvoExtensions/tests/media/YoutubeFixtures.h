// YouTube answers shared by the catalogue tests, kept in one JSON file that a script also checks against the
// service's typed schema (youtube-fixtures.test.mjs).
#pragma once

#include <TestSupport/Files.h>

#include <nlohmann/json.hpp>

#include <string>

namespace YoutubeFixtures {

/// The fixture's document as compact JSON, fields in file order, every "{base}" replaced by `base`.
/// Throws when the file or the fixture is missing.
inline std::string answer(const std::string& name, const std::string& base = {})
{
    static const nlohmann::ordered_json fixtures = nlohmann::ordered_json::parse(
        TestSupport::readFile(std::string(ZELVO_SOURCE_DIR) + "/TNZelvoExtensions/tests/fixtures/youtube/answers.json"));
    std::string text = fixtures.at(name).at("body").dump();
    for (size_t at = text.find("{base}"); at != std::string::npos; at = text.find("{base}", at + base.size()))
        text.replace(at, 6, base);
    return text;
}

}
