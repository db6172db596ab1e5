/*
 * Checks the rules behind a font resource's preview, remove label and drop as tables of input and
 * result. The preview state follows from an optional validity and whether a font is there, and the
 * text then depends on that state alone.
 */
#include <TNTailwind/editors/FontResourceRules.h>

#include <gtest/gtest.h>

using namespace TNTailwind;

TEST(FontResourceRules, PreviewStatesAndTexts)
{
    struct Row {
        std::optional<bool> isValidFont;
        bool hasFont;
        FontResourcePreviewState state;
        std::optional<std::string> text;
    };
    // No verdict yet and valid without a font are separate states that share one text; the shown
    // state has none.
    const Row rows[] = {
        { std::nullopt, false, FontResourcePreviewState::waiting, "trying to load" },
        { false, false, FontResourcePreviewState::invalid, "Invalid font resource" },
        { true, false, FontResourcePreviewState::validWithoutFont, "trying to load" },
        { true, true, FontResourcePreviewState::shown, std::nullopt },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(fontResourcePreviewState(row.isValidFont, row.hasFont), row.state);
        EXPECT_EQ(fontResourcePreviewText(row.state), row.text);
    }
}

TEST(FontResourceRules, RemoveNamesAndDrops)
{
    // Covers three ways to have no usable name: an empty text, an info without a name and an
    // unknown id. Each falls back to "Remove font", as does a null lookup, which can't be called.
    FontResourceLookup lookup = [](const std::string& id) -> std::optional<FontResourceInfo> {
        if (id == "named")
            return FontResourceInfo { true, "DejaVu Sans", std::nullopt };
        if (id == "empty-name")
            return FontResourceInfo { true, "", std::nullopt };
        if (id == "no-name")
            return FontResourceInfo { false, std::nullopt, std::nullopt };
        return std::nullopt;
    };
    EXPECT_EQ(removeFontResourceName(lookup, "named"), "Remove DejaVu Sans");
    for (const char* id : { "empty-name", "no-name", "unknown" })
        EXPECT_EQ(removeFontResourceName(lookup, id), "Remove font") << id;
    EXPECT_EQ(removeFontResourceName(nullptr, "named"), "Remove font");

    struct Drop {
        std::string_view data;
        std::optional<std::string> identifier;
    };
    // The first line that isn't empty wins. In the third row "\n" and "\r\n" are skipped, and B
    // comes back without its "\r".
    const Drop drops[] = {
        { "A", "A" },
        { "A\nB\nC", "A" },
        { "\n\r\nB\r\nC", "B" },
        { "", std::nullopt },
        { "\n\n", std::nullopt },
    };
    for (const auto& drop : drops)
        EXPECT_EQ(droppedResourceIdentifier(drop.data), drop.identifier) << drop.data;
}
