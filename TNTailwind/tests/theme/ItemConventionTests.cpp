/*
 * Checks the conventions that the theme items share: the order of notifications around a write,
 * ids and names of copies, equality, tokens and keys, pixel rounding and the lists of standard
 * names. Where a rule differs between kinds, one table runs it over all of them, so that each
 * departure is a row of its own. The standard names belong to the type and not to an item. A test
 * that replaces them has to restore them before it ends, or later tests in the same process see
 * the wrong list.
 */
#include "support/ItemTestSupport.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNTailwind/theme/BorderStep.h>
#include <TNTailwind/theme/FontStyle.h>
#include <TNTailwind/theme/Screen.h>
#include <TNTailwind/theme/Shadow.h>
#include <TNTailwind/theme/Spacing.h>
#include <TNTailwind/theme/Typography.h>

#include <Platform/TextCase.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <Platform/UUID.h>
#include <thread>

using namespace TNTailwind;
using TNTailwind::testing::SendLog;
using TNTailwind::testing::decodeItem;

TEST(ThemeItem, EveryWriteNotifiesInOrderWillChangeStoreSubject)
{
    // Held by a shared pointer because the changed subject sends the item itself as one, and the
    // sink compares the two.
    auto step = std::make_shared<ZelvoTheme::Spacing>("Gap", 1.0);
    std::vector<std::string> order;
    // Both sinks read the value at the moment they are called. Writing 2.0 over 1.0 must log
    // 1.000000 here and 2.000000 below, which proves that the store happens between the two sends.
    auto willChange = step->objectWillChange.sink([&](const auto&) { order.push_back("will-change " + std::to_string(step->remValue.value())); });
    auto changed = step->spacingChanged.sink([&](const std::shared_ptr<Spacing>& sent) {
        EXPECT_EQ(sent, step);
        order.push_back("changed " + std::to_string(sent->remValue.value()));
    });
    step->remValue = 2.0;
    step->remValue = 2.0; // the current value notifies like a real change
    EXPECT_EQ(order, (std::vector<std::string> { "will-change 1.000000", "changed 2.000000", "will-change 2.000000", "changed 2.000000" }));

    order.clear();
    step->id = "other"; // a plain field: nothing
    EXPECT_TRUE(order.empty());
    // An in-place change counts as one write: one will-change and one changed for the step from 2
    // to 3.
    step->remValue.modify([](double& rem) { rem += 1; });
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(step->remValue.value(), 3.0);
}

TEST(ThemeItem, DecodingSendsNothingAndTheFirstWriteAfterSendsOnce)
{
    // The decoding factories could only be observed by a subscriber made inside them; the flag shows the state
    // instead, and a decoded item is ready (not decoding) when handed back.
    auto style = decodeItem<FontStyle>(R"({"id":"A","name":"lg","fontSize":1.125})");
    EXPECT_FALSE(style->isDecoding());
    SendLog log;
    // Subscribed after decoding, so the single send counted below can only come from the write to
    // fontSize.
    log.watch(style->fontStyleChanged, "fontStyleChanged");
    style->fontSize = 2;
    EXPECT_EQ(log.sends.size(), 1u);
}

TEST(ThemeItem, CopiesGetFreshIdsAndCopyNames)
{
    ZelvoTheme::FontStyle large("Large", 1.5);
    ZelvoTheme::FontStyle copy(large, RetainingName::no);
    // The suffix is appended to whatever name the source has. It is not numbered or merged, hence
    // "Large Copy Copy".
    ZelvoTheme::FontStyle copyOfCopy(copy, RetainingName::no);
    ZelvoTheme::FontStyle kept(large, RetainingName::yes);
    EXPECT_EQ(copy.name.value(), "Large Copy");
    EXPECT_EQ(copyOfCopy.name.value(), "Large Copy Copy");
    EXPECT_EQ(kept.name.value(), "Large");
    EXPECT_FALSE(copy == large);
    // Even a copy that keeps name and size is unequal, because equality looks at the id and each
    // copy gets a new one.
    EXPECT_FALSE(kept == large);
    EXPECT_NE(kept.id, large.id);
}

TEST(ThemeItem, IdsAreUpperCaseUUIDs)
{
    // Parsing alone may accept other spellings. Formatting the parsed value again and comparing it
    // with the input also demands the canonical upper-case form. An id that does not parse gives
    // false.
    auto isUpperCaseUUID = [](const std::string& id) {
        auto uuid = Platform::UUID::parse(id);
        return uuid && uuid->uuidString() == id;
    };
    EXPECT_TRUE(isUpperCaseUUID(ZelvoTheme::Spacing("a", 1).id));
    EXPECT_TRUE(isUpperCaseUUID(ZelvoTheme::Shadow("a", {}).id));
    // The id looked at is that of the list inside the typography, which has to follow the same
    // form.
    EXPECT_TRUE(isUpperCaseUUID(Typography::make("a")->list->id));
}

TEST(ThemeItem, EqualityAndHashFollowTheIdAlone)
{
    ZelvoTheme::BorderWidth a("a", 1), b("b", 2);
    // Name and width still differ after this, so only the id can make the two equal. The hashes
    // must then agree as well, or unordered containers would treat equal items as different.
    b.id = a.id;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(std::hash<BorderWidth>()(a), std::hash<BorderWidth>()(b));
}

TEST(ThemeItem, TokensAndKeysPerKind)
{
    // A std::function lets rows for different item types share one table, although each lambda
    // builds its own type.
    struct Row {
        const char* description;
        std::function<std::pair<std::string, std::string>(const std::string& name)> tokenAndKey; // key "=id" stands for the id
        const char* name;
        const char* token;
        const char* key;
    };
    // Every call makes an item with a new id, so a key equal to that id is reported as "=id" to
    // keep the expected texts constant. Font styles, spacings and typographies return the id
    // unchanged.
    auto fontStyle = [](const std::string& name) {
        FontStyle s(name, 1);
        auto key = s.standardizedName();
        return std::pair { s.tailwindName(), key == s.id ? "=id" : key };
    };
    auto spacing = [](const std::string& name) {
        Spacing s(name, 1);
        auto key = s.standardizedName();
        return std::pair { s.tailwindName(), key == s.id ? "=id" : key };
    };
    // Border widths, border radii and shadows lower-case their key, including the id used as a
    // fallback. The comparison must therefore lower-case the id too, or no custom name would be
    // reported as "=id".
    auto borderWidth = [](const std::string& name) {
        BorderWidth s(name, 1);
        auto key = s.standardizedName();
        return std::pair { s.tailwindName(), key == Platform::lowercased(s.id) ? "=id" : key };
    };
    auto borderRadius = [](const std::string& name) {
        BorderRadius s(name, 1);
        auto key = s.standardizedName();
        return std::pair { s.tailwindName(), key == Platform::lowercased(s.id) ? "=id" : key };
    };
    auto shadow = [](const std::string& name) {
        Shadow s(name, {});
        auto key = s.standardizedName();
        return std::pair { s.tailwindName(), key == Platform::lowercased(s.id) ? "=id" : key };
    };
    auto typography = [](const std::string& name) {
        auto t = Typography::make(name);
        auto key = t->standardizedName();
        return std::pair { t->tailwindName(), key == t->id ? "=id" : key };
    };
    // Tokens are lower-cased, with blanks and dots turned into hyphens, but spacing keeps its dot:
    // "1.25" stays, while border width "0.5" becomes "0-5". "default" in any case becomes DEFAULT,
    // except for typography. Keys of font styles, spacings and typographies need an exact standard
    // name, so "LG" falls back to the id; borders and shadows ignore case, so "SM" gives "sm". A
    // name such as "%%%" leaves an empty token, but its key is still the id.
    const Row rows[] = {
        { "font style DEFAULT is standard", fontStyle, "DEFAULT", "DEFAULT", "DEFAULT" },
        { "font style Default: token only", fontStyle, "Default", "DEFAULT", "=id" },
        { "font style default: token only", fontStyle, "default", "DEFAULT", "=id" },
        { "font style LG is not standard", fontStyle, "LG", "lg", "=id" },
        { "font style lg is standard", fontStyle, "lg", "lg", "lg" },
        { "font style 2xl", fontStyle, "2xl", "2xl", "2xl" },
        { "font style Hero Title", fontStyle, "Hero Title", "hero-title", "=id" },
        { "font style text.big", fontStyle, "text.big", "text-big", "=id" },
        { "font style of unsafe characters only", fontStyle, "%%%", "", "=id" },
        { "spacing default", spacing, "default", "DEFAULT", "=id" },
        { "spacing DEFAULT is standard", spacing, "DEFAULT", "DEFAULT", "DEFAULT" },
        { "spacing Large Gap", spacing, "Large Gap", "large-gap", "=id" },
        { "spacing 1.25 keeps its dot", spacing, "1.25", "1.25", "=id" },
        { "spacing 4 standard", spacing, "4", "4", "4" },
        { "border width Default", borderWidth, "Default", "DEFAULT", "default" },
        { "border width SM", borderWidth, "SM", "sm", "sm" },
        { "border width Hairline", borderWidth, "Hairline", "hairline", "=id" },
        { "border width 0.5", borderWidth, "0.5", "0-5", "=id" },
        { "border width full is custom", borderWidth, "full", "full", "=id" },
        { "border radius full", borderRadius, "full", "full", "full" },
        { "border radius 2XL", borderRadius, "2XL", "2xl", "2xl" },
        { "shadow Default", shadow, "Default", "DEFAULT", "default" },
        { "shadow LG", shadow, "LG", "lg", "lg" },
        { "shadow My Shadow", shadow, "My Shadow", "my-shadow", "=id" },
        { "typography article", typography, "article", "article", "article" },
        { "typography Article", typography, "Article", "article", "=id" },
        { "typography Blog Text", typography, "Blog Text", "blog-text", "=id" },
        { "typography Text.Small", typography, "Text.Small", "text-small", "=id" },
        { "typography default has no DEFAULT rule", typography, "Default", "default", "=id" },
        { "typography Footer", typography, "Footer", "footer", "=id" },
    };
    for (const auto& row : rows) {
        auto [token, key] = row.tokenAndKey(row.name);
        EXPECT_EQ(token, row.token) << row.description;
        EXPECT_EQ(key, row.key) << row.description;
    }
}

TEST(ThemeItem, PixelValueRoundsHalfAwayFromZeroAndSaturates)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // One rem is 16 pixels, and halves round away from zero: 0.09375 * 16 = 1.5 gives 2, and
    // -0.03125 * 16 = -0.5 gives -1. These inputs are exact binary fractions, so the halves really
    // are halves. Infinities and huge values stop at the integer limits and NaN gives 0, since
    // converting such a double to an integer directly is undefined in C++.
    const std::pair<double, std::int64_t> rows[] = {
        { 0.0625, 1 },
        { 0.03125, 1 }, // 0.5 px
        { -0.03125, -1 },
        { 0.375, 6 },
        { 0.09375, 2 }, // 1.5 px
        { 1.0, 16 },
        { 0.125, 2 },
        { std::numeric_limits<double>::infinity(), max },
        { -std::numeric_limits<double>::infinity(), min },
        { std::nan(""), 0 },
        { 1e300, max },
        { -1e300, min },
    };
    for (auto [rem, pixels] : rows) {
        EXPECT_EQ(pixelValue(rem), pixels) << rem;
        // The member function on a step has to agree with the free function for every row.
        EXPECT_EQ(BorderRadius("r", rem).pixelValue(), pixels) << rem;
    }
}

TEST(ThemeItem, StandardNamesAreReplaceableAsAWhole)
{
    // Kept for the restore below. The size is asserted before anything is replaced, so a failure
    // here leaves the shared list as it was.
    auto saved = BorderWidth::standardNames().names();
    ASSERT_EQ(saved.size(), 14u);
    BorderWidth::standardNames().replace({ "hairline" });
    BorderWidth hairline("Hairline", 0.01);
    // "Hairline" matches the new entry because border widths compare without regard to case.
    EXPECT_EQ(hairline.standardizedName(), "hairline");
    BorderWidth::standardNames().replace(saved);
    // The same object now gives another key, so the list is consulted on each call and the result
    // is not stored at construction.
    EXPECT_NE(hairline.standardizedName(), "hairline");

    // First use from several threads at once gives one list.
    std::vector<std::thread> threads;
    std::vector<std::size_t> counts(4);
    // The index is captured by value because the loop goes on changing it. Each thread then writes
    // its own slot.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { counts[i] = Shadow::standardNames().names().size(); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counts, std::vector<std::size_t>(4, 16));
    // These sizes pin the built-in lists, so adding or removing a standard name means changing the
    // number here too.
    EXPECT_EQ(FontStyle::standardNames().names().size(), 24u);
    EXPECT_EQ(Spacing::standardNames().names().size(), 48u);
    EXPECT_EQ(BorderRadius::standardNames().names().size(), 16u);
    EXPECT_EQ(Screen::standardNames().names().size(), 6u);
    EXPECT_EQ(Typography::standardNames().names().size(), 4u);
}
