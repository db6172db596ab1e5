/*
 * Pins down how a theme font item derives its token and key, splits its comma-separated list into
 * names, and rewrites that list when the kind, the attached web font or the resources change.
 * Items are built directly or decoded from JSON, and a SendLog subscribed to their publishers
 * records what is sent. The reaction cases therefore check the resulting state together with the
 * notifications. Order matters in them, because a later write to the font, the resources or the
 * list replaces the text an earlier one left there.
 */
#include "support/ItemTestSupport.h"

#include <TNTailwind/theme/FontFamily.h>
#include <TNTailwind/theme/GoogleFonts.h>

#include <gtest/gtest.h>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::decodeItem;
using TNTailwind::testing::encodeItem;
using Kind = FontFamily::FontKind;

namespace {

// Only the family name is filled in, because that is what ends up in the list. The pointer is to
// const, the form in which a FontFamily takes its web font.
std::shared_ptr<const GoogleFont> font(std::string family)
{
    auto result = std::make_shared<GoogleFont>();
    result->family = std::move(family);
    return result;
}

}

TEST(FontFamily, TokensKeysAndFontNameList)
{
    FontFamily heading("heading", "Inter");
    EXPECT_EQ(heading.tailwindName(), "heading");
    EXPECT_EQ(heading.standardizedFontName(), "heading");
    FontFamily upper("Heading", "Inter");
    EXPECT_EQ(upper.tailwindName(), "heading");
    // The key needs an exact match: "Heading" gives the token "heading" but is not the standard
    // name itself, so its key falls back to the id.
    EXPECT_EQ(upper.standardizedFontName(), upper.id);
    EXPECT_EQ(FontFamily("My Font.Bold", "").tailwindName(), "my-font-bold");

    // Empty pieces are dropped before trimming, so "Arial,,serif" yields two names while the blank
    // piece in "Arial, , serif" survives as "". Trimming removes tabs, no-break and ideographic
    // spaces, but not line breaks, which is why "A\n" keeps its ending.
    const std::pair<const char*, std::vector<std::string>> rows[] = {
        { "Inter, system-ui , sans-serif", { "Inter", "system-ui", "sans-serif" } },
        { "Arial,,serif", { "Arial", "serif" } },
        { "Arial, , serif", { "Arial", "", "serif" } },
        { "", {} },
        { "\tA\u00A0,\u3000B", { "A", "B" } },
        { "A\n, B", { "A\n", "B" } },
    };
    for (const auto& [text, names] : rows)
        EXPECT_EQ(FontFamily("f", text).fontNameList(), names) << text;
}

TEST(FontFamily, KindReactions)
{
    auto family = std::make_shared<FontFamily>("body", font("Roboto"));
    family->addResource("R1");
    family->kind = Kind::google;
    // Attaching the font writes its family into the list, whatever the resource added earlier left
    // there. The checks below depend on this start, hence the ASSERT.
    family->googleFont = font("Roboto");
    ASSERT_EQ(family->fontNames(), "Roboto");
    // Subscribed after the setup, so that the setup's own writes are not counted.
    SendLog log;
    log.watch(family->fontFamilyChanged, "changed");
    log.watch(family->objectWillChange, "will-change");

    family->kind = Kind::google; // the same kind: will-change only (mended: the list survives)
    EXPECT_EQ(log.sends, (std::vector<std::string> { "will-change" }));
    EXPECT_EQ(family->fontNames(), "Roboto");
    EXPECT_NE(family->googleFont.value(), nullptr);

    log.sends.clear();
    // A real change away from google empties the list and detaches the font, with two sends in
    // all. The resources stay as they are.
    family->kind = Kind::names;
    EXPECT_EQ(family->fontNames(), "");
    EXPECT_EQ(family->googleFont.value(), nullptr);
    EXPECT_EQ(log.count("changed"), 2u);
    EXPECT_EQ(family->resourceIdentifiers(), (std::vector<std::string> { "R1" }));

    log.sends.clear();
    // The kind was last set to names, yet attaching a font still fills the list and detaching it
    // empties it. Each of the two writes sends once.
    family->googleFont = font("Roboto");
    EXPECT_EQ(family->fontNames(), "Roboto");
    family->googleFont = nullptr;
    EXPECT_EQ(family->fontNames(), "");
    EXPECT_EQ(log.count("changed"), 2u);
}

TEST(FontFamily, Resources)
{
    // The first of three arguments is the id. Fixing it makes the generated list text predictable:
    // "font-" plus "F".
    auto family = std::make_shared<FontFamily>("F", "body", "Arial");
    SendLog log;
    log.watch(family->fontFamilyChanged, "changed");
    family->addResource("R1");
    EXPECT_EQ(family->fontNames(), "font-F");
    // Duplicates are kept, and a removal takes out one occurrence only.
    family->addResource("R1");
    EXPECT_EQ(family->resourceIdentifiers(), (std::vector<std::string> { "R1", "R1" }));
    // Overwritten so that the next check proves the removal writes "font-F" again, not that the
    // text was merely left over.
    family->setFontNames("x");
    family->removeResource("R1");
    EXPECT_EQ(family->fontNames(), "font-F");
    EXPECT_EQ(family->resourceIdentifiers(), (std::vector<std::string> { "R1" }));
    // Removing an identifier that is not there must not touch the list, so the count may not move.
    auto sends = log.sends.size();
    family->removeResource("R9");
    EXPECT_EQ(log.sends.size(), sends);
    family->removeResource("R1");
    EXPECT_EQ(family->fontNames(), "font-F");
    EXPECT_TRUE(family->resourceIdentifiers().empty());
    family->setFontNames("font-F");
    // The six are two additions, two setFontNames calls and the two removals that found something.
    EXPECT_EQ(log.sends.size(), 6u) << "every write of the list sends, an unchanged one too";
}

TEST(FontFamily, JSON)
{
    // The fonts array is joined with ", " into the list and only counts when fontNames is absent,
    // as the "C" case shows. Encoding writes fontNames and no fonts key.
    auto fonts = decodeItem<FontFamily>(R"({"id":"F","name":"body","fonts":["A","B"]})");
    EXPECT_EQ(fonts->kind.value(), Kind::names);
    EXPECT_EQ(fonts->fontNames(), "A, B");
    EXPECT_EQ(encodeItem(fonts), R"({"id":"F","name":"body","kind":"names","fontNames":"A, B","resources":[]})");
    EXPECT_EQ(decodeItem<FontFamily>(R"({"id":"F","name":"body","fonts":["A"],"fontNames":"C"})")->fontNames(), "C");
    // Kind texts match exactly. An unknown one falls back to names instead of failing, and a fonts
    // value of the wrong type is ignored, whereas a wrongly typed fontNames throws.
    EXPECT_EQ(decodeItem<FontFamily>(R"({"id":"F","name":"body","kind":"Google"})")->kind.value(), Kind::names);
    EXPECT_EQ(decodeItem<FontFamily>(R"({"id":"F","name":"body","kind":"resources","fonts":"A"})")->kind.value(), Kind::resources);
    auto google = decodeItem<FontFamily>(R"({"id":"F","name":"body","kind":"google","fontNames":"Roboto","resources":["R"]})");
    // JSON carries only the list, so a decoded google item has a family name but no attached font
    // until one is assigned.
    EXPECT_EQ(google->googleFont.value(), nullptr);
    EXPECT_EQ(google->fontNames(), "Roboto");
    for (const char* bad : { R"({"name":"b"})", R"({"id":"F"})", R"({"id":"F","name":"b","fontNames":3})",
             R"({"id":"F","name":"b","resources":"R"})", R"({"id":"F","name":"b","resources":[1]})" })
        EXPECT_THROW(decodeItem<FontFamily>(bad), Platform::DecodingError) << bad;
}

TEST(FontFamily, Copies)
{
    // The typed null pointer selects the web font constructor, giving kind google with nothing
    // attached.
    FontFamily google("body", std::shared_ptr<const GoogleFont>());
    google.setFontNames("Lato");
    // A google copy takes its list from the attached font and not from the source's list, so
    // "Lato" is lost here while "Roboto" below is kept.
    FontFamily googleCopy(google, RetainingName::no);
    EXPECT_EQ(googleCopy.name.value(), "body Copy");
    EXPECT_EQ(googleCopy.kind.value(), Kind::google);
    EXPECT_EQ(googleCopy.fontNames(), "") << "no web font attached to the source";

    FontFamily withFont("body", font("Roboto"));
    EXPECT_EQ(FontFamily(withFont, RetainingName::yes).fontNames(), "Roboto");

    FontFamily names("F", "body", "Arial, serif");
    names.addResource("R");
    // Adding the resource replaced the list with "font-F", so it is written again. The copy must
    // keep both; running addResource last while copying would overwrite the names.
    names.setFontNames("Arial, serif");
    FontFamily namesCopy(names, RetainingName::yes);
    EXPECT_EQ(namesCopy.fontNames(), "Arial, serif");
    EXPECT_EQ(namesCopy.resourceIdentifiers(), (std::vector<std::string> { "R" }));
    EXPECT_NE(namesCopy.id, names.id);
}
