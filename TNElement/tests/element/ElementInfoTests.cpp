/*
 * Checks how ElementInfo is read from JSON, written back, and built from a DevElementInfo. Small
 * helpers decode JSON text into either type or catch the TNDevError that a build throws. The tests
 * then compare whole encoded strings, so key order and left-out keys count as much as the values.
 */
#include "TNElement/DevElementInfo.h"
#include "TNElement/ElementInfo.h"
#include "TNElement/TNDevError.h"

#include "../CodingOutcome.h"

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElementTests;

namespace {

// Members without the surrounding braces, so that a row can append more, each starting with a
// comma. An appended member may repeat a key: the row that adds "hidden": 1 relies on the later
// value being the one read, since the earlier false would decode without an error.
const std::string required = R"("identifier": "card", "title": "Card", "group": "Basics", "tags": [], "childOf": [],
    "javascriptClosure": true, "requiresPhp": false, "requiresPhpBuffer": false, "requiresPhpSession": false, "deprecated": false, "hidden": false)";

// The argument must be empty or start with a comma, because it is joined directly to the last
// required member before the closing brace.
std::shared_ptr<ElementInfo> infoFrom(const std::string& members)
{
    return Platform::JSONDecoder().decode<std::shared_ptr<ElementInfo>>("{" + required + members + "}");
}

Dev::DevElementInfo devInfo(std::string_view json)
{
    return Platform::JSONDecoder().decode<Dev::DevElementInfo>(json);
}

// Takes a pointer so that a test can also pass null. Only TNDevError is caught; another exception
// leaves the helper and fails the test. If nothing is thrown, the failure is recorded here, and
// the kind returned is one that no caller expects.
TNDevError::Kind devErrorOf(const Dev::DevElementInfo* info)
{
    try {
        ElementInfo::make(info, {});
    } catch (const TNDevError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return TNDevError::Kind::invalidDevPack;
}

}

TEST(ElementInfo, JSONTable)
{
    struct Row {
        const char* description;
        std::string json;
        std::string outcome;
    };
    // The encoder sets the key order, not the input: "childOf" stands before "javascriptClosure"
    // in the shared input but after "requiresPhpSession" here.
    const std::string minimal = R"({"identifier":"card","title":"Card","group":"Basics","tags":[],"javascriptClosure":true,"requiresPhp":false,"requiresPhpBuffer":false,"requiresPhpSession":false,"childOf":[],"deprecated":false,"hidden":false})";
    // An outcome is either the encoded JSON or the decoding error with the key path where it
    // arose.
    const Row rows[] {
        { "absent optionals stay absent", "{" + required + "}", minimal },
        { "nulls are absent, unknown keys ignored", "{" + required + R"(, "subTitle": null, "helpURL": null, "other": 1})", minimal },
        { "no tags", R"({"identifier": "card", "title": "Card", "group": "Basics", "childOf": [], "javascriptClosure": true, "requiresPhp": false,
            "requiresPhpBuffer": false, "requiresPhpSession": false, "deprecated": false, "hidden": false})", "keyNotFound at tags" },
        { "a flag of the wrong type", "{" + required + R"(, "hidden": 1})", "typeMismatch at hidden" },
        { "every optional, in field order", "{" + required + R"x(, "hasDynamicDropzones": true, "infoURL": "https://example.com/i", "helpURL": "https://example.com/h",
            "defaultDisplayMode": "hiddenInEditor", "javascriptLib": "lib", "bannerLayers": [{"filename": "bannerLayer-blue-500.png", "colorName": "blue", "shade": 500}],
            "copyright": "(c)", "author": "Ann", "subTitle": "Box"})x",
            R"x({"identifier":"card","title":"Card","subTitle":"Box","group":"Basics","tags":[],"author":"Ann","copyright":"(c)","bannerLayers":[{"filename":"bannerLayer-blue-500.png","colorName":"blue","shade":500}],"javascriptClosure":true,"javascriptLib":"lib","requiresPhp":false,"requiresPhpBuffer":false,"requiresPhpSession":false,"childOf":[],"deprecated":false,"hidden":false,"defaultDisplayMode":"hiddenInEditor","helpURL":"https://example.com/h","infoURL":"https://example.com/i","hasDynamicDropzones":true})x" },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(codingOutcome<std::shared_ptr<ElementInfo>>(row.json), row.outcome) << row.description;
        // This runs for each row, but the result is compared only when the outcome is JSON. Text
        // such as "keyNotFound at tags" cannot be decoded as an element, so what comes back for it
        // is ignored.
        auto written = codingOutcome<std::shared_ptr<ElementInfo>>(row.outcome);
        if (row.outcome.front() == '{')
            EXPECT_EQ(written, row.outcome) << row.description << ": a second round trip";
    }
}

TEST(ElementInfo, DisplayModeIsReadExactly)
{
    // An unknown mode is not an error. "HiddenInEditor" differs from the accepted "hiddenInEditor"
    // only in its capital H, yet it reads as visible, just as an absent key does.
    const std::pair<const char*, TNZelvoIL::NodeDisplayMode> rows[] {
        { R"(, "defaultDisplayMode": "excludedFromPublish")", TNZelvoIL::NodeDisplayMode::excludedFromPublish },
        { R"(, "defaultDisplayMode": "hiddenAndExcludedFromPublish")", TNZelvoIL::NodeDisplayMode::hiddenAndExcludedFromPublish },
        { R"(, "defaultDisplayMode": "HiddenInEditor")", TNZelvoIL::NodeDisplayMode::visible },
        { "", TNZelvoIL::NodeDisplayMode::visible },
    };
    for (const auto& [members, mode] : rows)
        EXPECT_EQ(infoFrom(members)->displayMode(), mode) << members;
}

TEST(ElementInfo, FromADevElementChecksTitleBeforeGroup)
{
    EXPECT_EQ(devErrorOf(nullptr), TNDevError::Kind::missingComponentInfo);
    // Both title and group are absent here, so getting the title error shows which check comes
    // first. The next input adds the title and so reaches the group check.
    auto neither = devInfo(R"({"identifier": "card"})");
    EXPECT_EQ(devErrorOf(&neither), TNDevError::Kind::missingComponentTitle);
    auto noGroup = devInfo(R"({"identifier": "card", "title": "Card"})");
    EXPECT_EQ(devErrorOf(&noGroup), TNDevError::Kind::missingComponentGroup);
}

TEST(ElementInfo, FromADevElementCarriesWhatThePreviewShows)
{
    auto full = devInfo(R"({"identifier": "card", "title": "Card", "group": "Basics", "author": "Ann", "subTitle": "Box", "tags": ["a"],
        "childOf": ["grid"], "deprecated": true, "hidden": false, "helpURL": "https://example.com/help", "requiresPhp": true,
        "javascriptClosure": false, "javascriptLib": "lib", "requiresPhpBuffer": true, "requiresPhpSession": true,
        "defaultDisplayMode": "excludedFromPublish", "deploy": false})");
    auto info = ElementInfo::make(&full, {});
    // "deploy" has no place in the written form. "bannerLayers" appears as an empty list although
    // the input names none, whereas an element decoded from JSON without that key leaves it out.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(info),
        R"({"identifier":"card","title":"Card","subTitle":"Box","group":"Basics","tags":["a"],"author":"Ann","bannerLayers":[],"javascriptClosure":false,"javascriptLib":"lib","requiresPhp":true,"requiresPhpBuffer":true,"requiresPhpSession":true,"childOf":["grid"],"deprecated":true,"hidden":false,"defaultDisplayMode":"excludedFromPublish","helpURL":"https://example.com/help"})");

    // What the dev information leaves out keeps the initial values.
    auto bare = devInfo(R"({"identifier": "card", "title": "Card", "group": "Basics"})");
    // The closure flag starts as true and the other flags as false. Texts that were not given,
    // such as the author, are left out rather than written as null.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(ElementInfo::make(&bare, {})),
        R"({"identifier":"card","title":"Card","group":"Basics","tags":[],"bannerLayers":[],"javascriptClosure":true,"requiresPhp":false,"requiresPhpBuffer":false,"requiresPhpSession":false,"childOf":[],"deprecated":false,"hidden":false})");
}
