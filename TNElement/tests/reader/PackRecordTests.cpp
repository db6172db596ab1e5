/*
 * Checks the JSON forms of PackInfo and PackTheme, and the making of a PackTheme from a developer
 * theme folder. The JSON cases go through codingOutcome, which gives one string for either result:
 * the value written back as JSON, or the kind of decoding error with the path where it arose. The
 * last test needs a real folder on disk, because the theme takes its icon from there, and it goes
 * on to check which error each absent part leads to.
 */
#include "PackFixture.h"

#include "TNElement/TNDevError.h"

#include "../CodingOutcome.h"

#include <TestSupport/Files.h>

#include <gtest/gtest.h>

using namespace TNElement;
using namespace TNElementTests;

// Each row decodes one document and compares the outcome as exact text, so the spacing and key
// order of the expected JSON matter as much as the values.
TEST(PackInfo, JSONTable)
{
    // Nine keys without features, infoURL or missingHtml: absent optional values are left out when
    // written, not written as null.
    const std::string minimal = R"({"identifier":"p","author":"a","version":1,"build":2,"components":[],"assets":[],"templates":[],"themes":[],"groups":{}})";
    struct Row {
        const char* description;
        std::string json;
        std::string outcome;
    };
    // The first row shows that a null features counts as absent and that the unknown key "other"
    // is dropped. The failing rows show how paths are built: array positions in brackets, object
    // keys after a dot, as in themes[0].tags.
    const Row rows[] {
        { "the nine required keys, written back alone", R"({"identifier": "p", "author": "a", "version": 1, "build": 2, "components": [], "assets": [], "templates": [],
            "themes": [], "groups": {}, "features": null, "other": 1})", minimal },
        { "features and links", R"({"identifier": "p", "author": "a", "version": 1, "build": 2, "components": [], "assets": [], "templates": [], "themes": [],
            "groups": {"g": {"title": "G", "elementIdentifiers": ["x"]}}, "features": ["sass", "tailwind"], "infoURL": "https://example.com/info", "missingHtml": "<p>gone</p>"})",
            R"({"identifier":"p","author":"a","version":1,"build":2,"components":[],"assets":[],"templates":[],"themes":[],"groups":{"g":{"title":"G","elementIdentifiers":["x"]}},"features":["sass","tailwind"],"infoURL":"https://example.com/info","missingHtml":"<p>gone</p>"})" },
        { "an unknown feature", R"({"identifier": "p", "author": "a", "version": 1, "build": 2, "components": [], "assets": [], "templates": [], "themes": [], "groups": {}, "features": ["less"]})",
            "dataCorrupted at features[0]" },
        { "a group without its identifiers", R"({"identifier": "p", "author": "a", "version": 1, "build": 2, "components": [], "assets": [], "templates": [], "themes": [], "groups": {"g": {"title": "G"}}})",
            "keyNotFound at groups.g.elementIdentifiers" },
        { "no groups", R"({"identifier": "p", "author": "a", "version": 1, "build": 2, "components": [], "assets": [], "templates": [], "themes": []})", "keyNotFound at groups" },
        { "a theme without its tags", R"({"identifier": "p", "author": "a", "version": 1, "build": 2, "components": [], "assets": [], "templates": [],
            "themes": [{"identifier": "t", "title": "T", "googleFontNames": [], "deprecated": false}], "groups": {}})", "keyNotFound at themes[0].tags" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(codingOutcome<PackInfo>(row.json), row.outcome) << row.description;
}

// The input has tailwindVersion before subTitle, yet the output has them in the encoder's own
// order. The helpURL is no URL and still comes back unchanged.
TEST(PackTheme, JSONAndAnswers)
{
    EXPECT_EQ(codingOutcome<std::shared_ptr<PackTheme>>(R"({"identifier": "t", "title": "T", "tags": ["a"], "googleFontNames": ["Inter"], "deprecated": true,
        "tailwindVersion": "v3", "subTitle": "S", "helpURL": "not a url at all"})"),
        R"({"identifier":"t","title":"T","subTitle":"S","tags":["a"],"googleFontNames":["Inter"],"deprecated":true,"helpURL":"not a url at all","tailwindVersion":"v3"})");
    // With only the five required keys, icon and theme data are nullopt, while the subtitle
    // answers an empty string and uuid answers the identifier.
    auto theme = Platform::JSONDecoder().decode<std::shared_ptr<PackTheme>>(std::string_view(R"({"identifier": "t", "title": "T", "tags": [], "googleFontNames": [], "deprecated": false})"));
    EXPECT_EQ(theme->icon(), std::nullopt);
    EXPECT_EQ(theme->themeData(), std::nullopt);
    EXPECT_EQ(theme->subTitle(), "");
    EXPECT_EQ(theme->uuid(), "t");
    EXPECT_FALSE(theme->isTailwindV4());
}

TEST(PackTheme, FromADevTheme)
{
    // The folder has to exist for the whole test, since every successful make below needs
    // ocean/icon.png in it.
    TestSupport::ScratchFolder folder;
    auto themeURL = Platform::URL::fileURL(folder.makeFolder("ocean"));
    std::string png = text(pngPixel());
    folder.write("ocean/icon.png", png);
    Dev::Theme devTheme { themeURL, Dev::DevThemeInfo { .title = "Ocean" }, Platform::dataFromString(themeDocumentJSON) };

    auto theme = PackTheme::make("ocean", devTheme);
    // The icon and the theme data are carried by the object but do not appear in its JSON, so they
    // are checked separately below.
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(theme), R"({"identifier":"ocean","title":"Ocean","tags":[],"googleFontNames":[],"deprecated":false})");
    EXPECT_FALSE(theme->isTailwindV4());
    EXPECT_EQ(theme->subTitle(), "");
    EXPECT_EQ(theme->icon()->pixelWidth(), 1);
    EXPECT_EQ(theme->themeData(), Platform::dataFromString(themeDocumentJSON));

    // Only the exact lower-case "v4" counts; "V4" is treated like any other version.
    for (auto [version, v4] : { std::pair { "v4", true }, { "V4", false }, { "v3", false } }) {
        // A copy is changed, so devTheme keeps its info without a version for the last check.
        auto withVersion = devTheme;
        withVersion.info->tailwindVersion = version;
        EXPECT_EQ(PackTheme::make("ocean", withVersion)->isTailwindV4(), v4) << version;
    }

    // Turns the result of make into a value: the kind for a TNDevError, nullopt for a file system
    // error. A make that does not throw also gives nullopt, and only the ADD_FAILURE tells that
    // case apart.
    auto devErrorOf = [](const Dev::Theme& theme) {
        try {
            PackTheme::make("x", theme);
        } catch (const TNDevError& error) {
            return std::optional(error.kind());
        } catch (const std::filesystem::filesystem_error&) {
            return std::optional<TNDevError::Kind>();
        }
        ADD_FAILURE() << "no error";
        return std::optional<TNDevError::Kind>();
    };
    // The three calls fix the order of the checks: info first, then data, then title. The second
    // theme lacks both data and title and reports the data; the third has empty data, which counts
    // as present, so the title is reported.
    EXPECT_EQ(devErrorOf({ themeURL, std::nullopt, std::nullopt }), TNDevError::Kind::missingThemeInfo);
    EXPECT_EQ(devErrorOf({ themeURL, Dev::DevThemeInfo {}, std::nullopt }), TNDevError::Kind::missingThemeData);
    EXPECT_EQ(devErrorOf({ themeURL, Dev::DevThemeInfo {}, Platform::Data {} }), TNDevError::Kind::missingThemeTitle);
    // Comes last because the earlier successful calls need the icon. devTheme is otherwise
    // complete, so the icon is the one thing left to fail on.
    std::filesystem::remove(folder / "ocean/icon.png");
    EXPECT_EQ(devErrorOf(devTheme), std::nullopt) << "a folder without icon.png fails with the file system's error";
}
