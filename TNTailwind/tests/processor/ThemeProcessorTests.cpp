// The theme's processor with the real processor scripts, compared with the official command-line tools.
#include "support/EngineFixture.h"
#include "support/TailwindCLI.h"
#include "support/ThemeTestSupport.h"

#include <Platform/CodingError.h>
#include <Platform/TaskHandle.h>
#include <TNTailwind/TNTailwind.h>
#include <TNTailwind/TailwindConfig.h>
#include <TNTailwind/TailwindContentSlimmer.h>
#include <TNTailwind/ThemeProcessor.h>
#include <TNZelvoExtensions/WebViewBatch.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;
using Brightness = TNZelvoExtensions::Brightness;
using Result = ZelvoTheme::Processor::TailwindResult;

namespace {

// Makes a strip whose only custom swatch sits at the 500 shade. With useCustomSwatches on, a class
// such as bg-brand-500 takes exactly the given hex value and not one worked out from the grey base
// colour.
std::shared_ptr<ColorStrip> customStrip(std::string name, std::string hex)
{
    auto strip = std::make_shared<ColorStrip>(std::move(name), "#808080");
    strip->useCustomSwatches = true;
    strip->customSwatches = ColorStrip::SwatchMap { { Brightness::fiveHunred, ColorSwatch { std::move(hex), {} } } };
    return strip;
}

// Drives the coroutine to its end on the calling thread. The page is moved into the call, so the
// processor owns its text for as long as the task runs.
std::optional<Result> run(const std::shared_ptr<ZelvoTheme>& theme, std::string page)
{
    return Platform::syncWait(theme->processor()->process(theme, std::move(page)));
}

// What the official tool gives for the configuration text, screens and content the processor hands the engine.
std::string toolCSS(const ZelvoTheme& theme, const std::string& page)
{
    // Follows the processor's own steps by another route: the same version, the encoded
    // configuration passed through prepare, the theme's screens and the slimmed page. The slimming
    // matters for the byte comparisons, because a tool fed the raw page could pick up further
    // class candidates from ordinary text.
    TailwindVersion version = theme.resolvedTailwindVersion();
    std::string config = prepare(theme.generateTailwindConfig().encodedText(), version).config;
    return TailwindTests::cliCSS(version, { { config, theme.getScreens(), TailwindContentSlimmer::slim(page) } }).at(0);
}

// One class needs the theme's colour and the other needs a screen, so the resulting CSS shows that
// both reached the engine.
const std::string brandPage = R"(<div class="bg-brand-500 md:p-4"></div>)";

}

TEST(ThemeProcessor, PageCSSFromATheme)
{
    for (TailwindVersion version : { TailwindVersion::v3, TailwindVersion::v4 }) {
        SCOPED_TRACE(std::string(rawValue(version)));
        // A new environment and theme for each version keep anything left over from the version 3
        // run out of the version 4 run.
        ThemeEnvironment environment;
        auto theme = ZelvoTheme::make();
        ASSERT_TRUE(environment.waitUntilLoaded(theme));
        theme->baseTailwindVersion = version;
        theme->colorStrips = { customStrip("brand", "#112233") };

        std::optional<Result> result = run(theme, brandPage);
        ASSERT_TRUE(result && result->output);
        const std::string& css = *result->output;
        EXPECT_FALSE(result->error);
        EXPECT_NE(css.find(".bg-brand-500"), std::string::npos);
        EXPECT_NE(css.find(".md\\:p-4"), std::string::npos);
        if (version == TailwindVersion::v3) {
            // 0x11, 0x22 and 0x33 are 17, 34 and 51. The closing bracket is left out because
            // version 3 normally writes an opacity part after the numbers.
            EXPECT_NE(css.find("rgb(17 34 51"), std::string::npos);
            std::size_t media = css.find("@media (min-width: 768px)");
            ASSERT_NE(media, std::string::npos);
            // Searching from the media query onwards shows that the rule comes after it; a match
            // anywhere would also accept a rule placed before the query.
            EXPECT_NE(css.find(".md\\:p-4", media), std::string::npos);
        } else {
            EXPECT_NE(css.find("#112233"), std::string::npos) << "version 4 keeps the colour in a theme variable";
        }
        EXPECT_EQ(css, toolCSS(*theme, brandPage)) << "the same bytes as the tool";
    }
}

TEST(ThemeProcessor, DarkModeAndTypographyFromTheTheme)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    // With dark mode not allowed the configuration says "class", so dark:hidden depends on a dark
    // class on the page and not on the system setting. The missing prefers-color-scheme below
    // confirms it.
    theme->allowDarkMode = false;
    auto article = Typography::make("article");
    article->body->bold = true;
    theme->typographies = { article };
    EXPECT_EQ(theme->generateTailwindConfig().darkMode, "class");

    const std::string page = R"(<div class="dark:hidden prose prose-article"><p>x</p></div>)";
    std::optional<Result> result = run(theme, page);
    ASSERT_TRUE(result && result->output);
    const std::string& css = *result->output;
    EXPECT_NE(css.find("dark\\:hidden"), std::string::npos);
    EXPECT_EQ(css.find("prefers-color-scheme"), std::string::npos) << "dark mode by class, version 3";
    std::size_t block = css.find(".prose-article :where(");
    ASSERT_NE(block, std::string::npos) << css;
    // The search starts at the article block, because the general prose rules contain font weights
    // of their own and could match earlier in the text.
    EXPECT_NE(css.find("font-weight: 700", block), std::string::npos);
    EXPECT_EQ(css, toolCSS(*theme, page));
}

TEST(ThemeProcessor, AStoredBatchIsDroppedByProcess)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    auto processor = theme->processor();
    auto batch = std::make_shared<TNZelvoExtensions::WebViewBatch>();
    // Stores a page and batch that differ from what process() gets below, so the result shows
    // which page was used and whether the old batch leaks into it.
    processor->updatePageContent("<p class=\"stored\"></p>", batch);
    EXPECT_EQ(processor->webViewBatch(), batch);
    EXPECT_EQ(processor->pageContentHTML(), "<p class=\"stored\"></p>");

    std::optional<Result> result = run(theme, R"(<p class="text-left"></p>)");
    ASSERT_TRUE(result && result->output);
    EXPECT_FALSE(result->webViewBatch);
    EXPECT_FALSE(processor->webViewBatch());
    EXPECT_NE(result->output->find(".text-left"), std::string::npos) << "the page handed in, not the stored one";
    EXPECT_EQ(result->output->find(".stored"), std::string::npos);
}

TEST(ThemeProcessor, OneProcessorPerThemeThatDoesNotKeepTheThemeAlive)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    auto processor = theme->processor();
    EXPECT_EQ(theme->processor(), processor);
    EXPECT_EQ(processor->theme(), theme);

    // Weak pointers are taken before the resets so that the test can watch both objects without
    // keeping them alive. The local processor pointer must go too, or it would hold the processor
    // after the theme is gone. A strong pointer from processor to theme would form a cycle, and
    // neither would expire.
    std::weak_ptr<ZelvoTheme::Processor> weakProcessor = processor;
    std::weak_ptr<ZelvoTheme> weakTheme = theme;
    processor.reset();
    theme.reset();
    // The web-font step lets go of the theme when its last main-loop job has run.
    EXPECT_TRUE(environment.loop().runUntil([&] { return weakTheme.expired(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(weakProcessor.expired()) << "dropping the theme frees its processor";
}

TEST(ThemeProcessor, PageUpdatesWhileProcessing)
{
    // Writers and process calls at once: the stored page and batch are guarded, and every call gets its page.
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    auto processor = theme->processor();
    std::atomic<bool> stop = false;
    std::vector<std::thread> writers;
    for (int i = 0; i < 2; ++i)
        writers.emplace_back([&, i] {
            for (int n = 0; !stop; ++n)
                processor->updatePageContent("<p class=\"w" + std::to_string(i) + "-" + std::to_string(n) + "\"></p>",
                    std::make_shared<TNZelvoExtensions::WebViewBatch>());
        });
    std::vector<Platform::TaskHandle<std::optional<Result>>> calls;
    // Each call gets its own class, p-0 to p-3, so a result built from a writer's page or from
    // another call's page would lack the expected rule.
    for (int i = 0; i < 4; ++i)
        calls.push_back(Platform::spawn(processor->process(theme, "<p class=\"p-" + std::to_string(i) + "\"></p>")));
    for (int i = 0; i < 4; ++i) {
        std::optional<Result> result = calls[i].wait();
        ASSERT_TRUE(result && result->output);
        EXPECT_NE(result->output->find(".p-" + std::to_string(i)), std::string::npos);
    }
    // Set only after the four results are in, so the writers keep changing the stored page during
    // all the calls.
    stop = true;
    for (auto& writer : writers)
        writer.join();
}

TEST(ThemeProcessor, StoredPageAndBatchAreGuardedAgainstProcessCalls)
{
    // Writers and readers of the stored page and batch against process() calls, which drop the batch at their
    // start. The calls stop at encoding (a font family that is not UTF-8), so this needs no engine and also runs
    // under ThreadSanitizer, which checks the locking.
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    // Encoding fails on these two bytes, so each call ends with EncodingError before any engine
    // work. A hex escape in C++ runs on over further hex digits, so the character after \xfe must
    // not be one; the comma ends it here.
    theme->fontFamilies = { std::make_shared<FontFamily>("broken", "Bad\xff\xfe, serif") };
    auto processor = theme->processor();
    std::atomic<bool> stop = false;
    std::vector<std::thread> writers;
    for (int i = 0; i < 2; ++i)
        writers.emplace_back([&, i] {
            for (int n = 0; !stop; ++n) {
                processor->updatePageContent("<p class=\"w" + std::to_string(i) + "-" + std::to_string(n) + "\"></p>",
                    std::make_shared<TNZelvoExtensions::WebViewBatch>());
                // rfind with position 0 only tests the prefix. Either writer may have stored last,
                // so the prefix they share is all that can be expected. It also shows that
                // process() does not store its own page, whose class begins with p.
                EXPECT_EQ(processor->pageContentHTML().rfind("<p class=\"w", 0), 0u);
                // The value is ignored because a process() call may have dropped the batch at any
                // moment, so neither outcome can be expected. The read is there to contend for the
                // lock.
                processor->webViewBatch();
            }
        });
    std::vector<Platform::TaskHandle<std::optional<Result>>> calls;
    for (int i = 0; i < 8; ++i)
        calls.push_back(Platform::spawn(processor->process(theme, "<p class=\"p-1\"></p>")));
    // Waiting on the handle hands the exception from the spawned task to this thread, so all eight
    // calls must fail in the same way.
    for (auto& call : calls)
        EXPECT_THROW(call.wait(), Platform::EncodingError);
    // Comes after the last call has ended, which keeps writers and calls overlapping. The threads
    // must then be joined before the vector is destroyed, since destroying a joinable std::thread
    // ends the program.
    stop = true;
    for (auto& writer : writers)
        writer.join();
}

TEST(ThemeProcessor, GenerateTailwindConfigAsyncWritesTheSameConfiguration)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    theme->shadows = { Shadow::fromCSS("soft", "0 1px 2px rgb(0 0 0 / 0.05)") };
    // The task is created here but awaited only after the shadows are cleared. A version that read
    // the theme when the task runs, not when it is called, would lose "soft" and differ from the
    // expected text.
    auto task = theme->generateTailwindConfigAsync();
    std::string expected = theme->generateTailwindConfig().encodedText().value();
    theme->shadows = {}; // after the call: the text is the theme as it was at the call
    std::optional<std::string> text = Platform::syncWait(std::move(task));
    EXPECT_EQ(text, expected);
    EXPECT_NE(text->find("\"soft\""), std::string::npos);
}

TEST(ThemeProcessor, PreparesWhatTheEngineMakesOfTheEncodedText)
{
    // The processor skips writing and reading back the text; the request must not tell (same text, same hash).
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    // The values are picked to stress writing and reading back: a slash and non-ASCII letters in a
    // name, quotes and commas in font lists, and fractions. Both 1.5 and 0.15625 (5/32) are exact
    // in binary, so their text can round-trip without rounding.
    theme->colorStrips = { customStrip("brand", "#112233"), std::make_shared<ColorStrip>("Accent / Ünïcode", "#0f766e") };
    theme->spacings = { std::make_shared<Spacing>("gutter", 1.5), std::make_shared<Spacing>("hair", 0.15625) };
    theme->fontFamilies = { std::make_shared<FontFamily>("sans", "\"Inter Var\", sans-serif"), std::make_shared<FontFamily>("mono", "Mono/Code, monospace") };
    theme->shadows = { Shadow::fromCSS("card", "0 1px 3px 0 rgb(0 0 0 / 0.1), 0 1px 2px -1px rgb(0 0 0 / 0.1)") };
    for (TailwindVersion version : { TailwindVersion::v3, TailwindVersion::v4 }) {
        SCOPED_TRACE(std::string(rawValue(version)));
        theme->baseTailwindVersion = version;
        // The expected side goes through the encoded text, while the prepared side starts from the
        // configuration object. Comparing text, hash and CSS shows the shortcut is invisible to
        // whatever uses them, such as a lookup by configHash.
        PreparedConfig expected = prepare(theme->generateTailwindConfig().encodedText(), version);
        PreparedConfig prepared = ZelvoTheme::Processor::prepareConfig(Tailwind::Config::from(*theme), version);
        EXPECT_EQ(prepared.config, expected.config);
        EXPECT_EQ(prepared.configHash, expected.configHash);
        EXPECT_EQ(prepared.tailwindCSS, expected.tailwindCSS);
        // v3 takes the encoder's text (slashes escaped), v4 the text written again.
        EXPECT_NE(expected.config.find(version == TailwindVersion::v3 ? "Mono\\/Code" : "Mono/Code"), std::string::npos);
    }
}
