// The real processor scripts in the engine, compared byte for byte with the official command-line tools.
#include "support/EngineFixture.h"
#include "support/TailwindCLI.h"

#include <TNTailwind/TailwindRequest.h>
#include <TNTailwind/TailwindResources.h>

#include <gtest/gtest.h>

#include <TestSupport/Files.h>

#include <fstream>
#include <condition_variable>
#include <mutex>
#include <regex>

using TNTailwind::TailwindVersion;
using TailwindTests::CLIRequest;
using TailwindTests::Outcome;

namespace {

// Sets the number of contexts and leaves the other settings at their defaults, so the pool loads
// the real scripts and not a stub folder. The default of one context makes successive requests of
// a version share it.
std::shared_ptr<TNTailwind::TailwindPool> realPool(int contexts = 1)
{
    TNTailwind::TailwindPool::Settings settings;
    settings.contextCount = contexts;
    return TNTailwind::TailwindPool::make(settings);
}

// Sends one request through the pool and waits for it. Result and exception both end up in the
// Outcome, so callers can print the failure text without a try block of their own.
Outcome process(TNTailwind::TailwindPool& pool, const CLIRequest& request, TailwindVersion version)
{
    // The request is taken by value into the coroutine's frame. The pool is passed by reference,
    // which holds because syncWait does not return before the coroutine has finished.
    return Platform::syncWait([](TNTailwind::TailwindPool& pool, CLIRequest request, TailwindVersion version) -> Platform::Task<Outcome> {
        Outcome outcome;
        try {
            outcome.result = co_await TNTailwind::process(request.config, request.screens, request.content, version, pool);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    }(pool, request, version));
}

using TestSupport::readFile;

const TNTailwind::TailwindScreens noScreens;
// The same breakpoints as the last configuration below, 768 and 1024. The minimum width is a bare
// number, while the container width carries its unit.
const TNTailwind::TailwindScreens twoScreens { { "md", { { "screenMinWidth", "768" }, { "containerMaxWidth", "720px" } } },
    { "lg", { { "screenMinWidth", "1024" }, { "containerMaxWidth", "960px" } } } };

// The screens travel beside the configuration text and not inside it, so one text can be paired
// with different screens.
struct Configuration {
    const char* description;
    std::string config;
    TNTailwind::TailwindScreens screens;
};

// Spliced into larger configurations as the value of `typography`, so it has to remain one
// complete JSON object. Its @apply lists use bracketed values such as `leading-[1.5]` and
// `font-[600.0]`, whose resulting CSS is checked further down.
const std::string typographyBlock = R"({"DEFAULT":"","article":{"css":{":not(blockquote) > p":{"@apply leading-[1.5] tracking-[0.05rem] font-[600.0]":{},"a":{"@apply underline":{},"&:hover":{"@apply no-underline":{}}}}}},"content":{"css":{"h1":{"@apply leading-[1.0]":{},"a":{"@apply no-underline":{},"&:hover":{"@apply no-underline":{}},"&:visited":{"@apply no-underline":{}}}},"ul":{"@apply list-disc list-inside":{}},"li":{"@apply mt-2 mb-2":{}}}}})";

// Other tests pick entries by position: 1 for the brand shades, 4 for typography, 8 for the
// screens with containers. A new entry belongs at the end, or those positions have to be changed
// with it.
std::vector<Configuration> configurations()
{
    return {
        { "empty theme", R"j({"theme":{"extend":{}}})j", noScreens },
        { "brand shades and md", R"j({"theme":{"screens":{"md":"768px"},"extend":{"colors":{"brand":{"DEFAULT":"#445566","500":"#112233"}}}}})j", noScreens },
        { "dark mode class", R"j({"theme":{"extend":{"colors":{"brand":"#112233"}}},"darkMode":"class"})j", noScreens },
        { "hover on touch", R"j({"theme":{"extend":{}},"darkMode":"class","legacyV3HoverOnTouch":true})j", noScreens },
        { "typography", R"j({"theme":{"extend":{"typography":)j" + typographyBlock + "}}}", noScreens },
        { "shadows", R"j({"theme":{"extend":{"boxShadow":{"card":"0 1px 2px rgb(0 0 0 \/ 0.05)"},"dropShadow":{"glow":["0 0 2px #fff","0 0 4px #000"]},"textShadow":{"soft":"0 1px 2px rgb(0 0 0 \/ 0.2)","DEFAULT":"0 1px 1px #000"}}}})j", noScreens },
        { "whole-pixel spacing", R"j({"theme":{"extend":{"spacing":{"18":"4.5rem","gutter":"24px","px3":"3px"}}}})j", noScreens },
        { "list styles", R"j({"theme":{"listStyleType":{"none":"none","disc":"disc","decimal":"decimal","circle":"circle","square":"square","decimal-leading-zero":"decimal-leading-zero","lower-alpha":"lower-alpha","upper-alpha":"upper-alpha","lower-roman":"lower-roman","upper-roman":"upper-roman"},"extend":{}}})j", noScreens },
        { "two screens with containers", R"j({"theme":{"screens":{"md":"768px","lg":"1024px"},"extend":{}}})j", twoScreens },
    };
}

// Each page exercises one group of features. Pages 0, 2 and 4 are also picked by position
// elsewhere. The last one carries backticks, `${` and a closing script tag inside a string, which
// must pass as ordinary content.
std::vector<std::string> featurePages()
{
    return {
        R"(<div class="dark:bg-brand-500 dark:text-white md:p-4 hover:underline container mx-auto">dark and screens</div>)",
        R"(<p class="w-[37px] bg-[#abcdef] text-[13px] grid-cols-[1fr_2fr] p-18 m-gutter mt-px3 before:content-['x']">arbitrary</p>)",
        R"(<article class="prose prose-article prose-content"><p>Text <a href="#">link</a></p><h1>Head <a href="#">l</a></h1><ul><li>i</li></ul></article>)",
        R"(<ul class="list-disc list-inside list-decimal-leading-zero list-upper-roman list-none"><li>a</li></ul>)",
        R"(<div class="shadow-card shadow-sm drop-shadow-glow text-shadow-soft text-shadow text-shadow-[0_1px_2px_red]">shadows</div>)",
        "<script>const t = `${a} </script>`; let s = '${b}';</script><div class=\"p-[3px] `m-2` ${x}\">script text</div>",
    };
}

// Reads `output.html` from those corpus folders that have one.
std::vector<std::string> corpusPages()
{
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(ZELVO_SOURCE_DIR "/TNZelvoILTranspiler/tests/corpus")) {
        if (std::filesystem::exists(entry.path() / "output.html"))
            pages.push_back(readFile(entry.path() / "output.html"));
    }
    // Directory iteration has no defined order. Sorting by content gives the same sequence of
    // requests on each machine, which matters because the pages share a context.
    std::sort(pages.begin(), pages.end());
    return pages;
}

// The requests run in turn on one context; each must give what the tool gives for that page alone.
void expectSameAsTheTool(TailwindVersion version, const std::vector<CLIRequest>& requests, const std::vector<std::string>& descriptions)
{
    // The tool reads the configuration the script receives: for version 4 the text with its keys sorted.
    std::vector<CLIRequest> toolRequests = requests;
    for (CLIRequest& request : toolRequests)
        request.config = TNTailwind::prepare(request.config, version).config;
    // The tool's answers are matched to the requests by position alone, so the list must come back
    // in the order it was given.
    std::vector<std::string> expected = TailwindTests::cliCSS(version, toolRequests);
    // A new pool for each call, with one context: the first request meets an unused context and
    // the later ones meet what their predecessors left.
    auto pool = realPool();
    for (std::size_t index = 0; index < requests.size(); ++index) {
        Outcome outcome = process(*pool, requests[index], version);
        // A request without output ends the comparison, whereas a difference in the CSS below is
        // recorded and the remaining pages are still compared.
        ASSERT_TRUE(outcome.output()) << descriptions[index] << ": " << outcome.failure().value_or("");
        const std::string& css = *outcome.output();
        if (css == expected[index])
            continue;
        // With both ends given, mismatch stops at the end of the shorter text. If one text is a
        // prefix of the other, `at` is the shorter length and still a valid position in both.
        std::size_t at = std::mismatch(css.begin(), css.end(), expected[index].begin(), expected[index].end()).first - css.begin();
        // Shows up to 240 bytes starting 80 before the difference: for byte 100 the excerpt starts
        // at 20, for byte 50 at 0. The check keeps the unsigned subtraction from wrapping around.
        ADD_FAILURE() << descriptions[index] << ": differs from the tool's CSS at byte " << at << ": engine \""
                      << css.substr(at > 80 ? at - 80 : 0, 240) << "\" tool \"" << expected[index].substr(at > 80 ? at - 80 : 0, 240) << "\"";
    }
}

// Every configuration with the feature pages in turn, then the corpus pages.
void expectSameAsTheTool(TailwindVersion version)
{
    std::vector<CLIRequest> requests;
    std::vector<std::string> descriptions;
    // Nine configurations with six pages each make 54 requests. The pages of one configuration
    // follow each other, so its compiled form can be reused before the next one comes.
    for (const Configuration& configuration : configurations()) {
        for (const std::string& page : featurePages()) {
            requests.push_back({ configuration.config, configuration.screens, page });
            descriptions.push_back(std::string(configuration.description) + " / " + page.substr(0, 60));
        }
    }
    for (const std::string& page : corpusPages()) {
        // The corpus pages run under the brand configuration, which brings both a custom colour
        // and a custom screen.
        requests.push_back({ configurations()[1].config, noScreens, page });
        descriptions.push_back("corpus page / " + page.substr(0, 60));
    }
    expectSameAsTheTool(version, requests, descriptions);
}

}

TEST(TailwindScripts, Version3GivesTheToolsCSSPageByPage)
{
    expectSameAsTheTool(TailwindVersion::v3);
}

TEST(TailwindScripts, Version4GivesTheToolsCSSPageByPage)
{
    expectSameAsTheTool(TailwindVersion::v4);
}

TEST(TailwindScripts, ReusedCompilersGiveEachPageAlone)
{
    // A context keeps compiled configurations: a page after a richer one, after other configurations and after
    // the same configuration with other screens gets nothing of theirs (classes, theme variables, media rules),
    // nor a page after one with as many utilities, nor after a page naming a theme variable itself.
    const std::vector<Configuration> all = configurations();
    const Configuration& brand = all[1];
    const Configuration& containers = all[8];
    // Joins the dark-mode, typography and shadow pages, so that the small pages later in the list
    // have many classes they must not inherit.
    const std::string rich = featurePages()[0] + featurePages()[2] + featurePages()[4];
    const std::string small = R"(<p class="p-4">)";
    // The order is the test. The third request has far fewer classes than the first under the same
    // configuration, the fourth as many as the third but a different one, and the sixth repeats
    // the second without its screens. The last equals the first and shows that nothing was lost in
    // between either.
    const std::vector<CLIRequest> requests {
        { brand.config, noScreens, rich },
        { containers.config, containers.screens, featurePages()[0] },
        { brand.config, noScreens, small },
        { brand.config, noScreens, R"(<p class="m-4">)" },
        { brand.config, noScreens, R"(<p class="--color-red-500 text-sm">)" },
        { containers.config, noScreens, featurePages()[0] },
        { brand.config, noScreens, "<p>no classes</p>" },
        { containers.config, containers.screens, small },
        { brand.config, noScreens, rich },
    };
    // One text per request, in the same order: the comparison looks them up by index, so a request
    // added above needs its description here.
    const std::vector<std::string> descriptions { "brand, rich page", "containers, screens", "brand, small page after the rich one",
        "brand, as many utilities as the page before", "brand, a theme variable as a class", "containers without screens", "brand, no classes", "containers, small page", "brand, rich page again" };
    for (TailwindVersion version : { TailwindVersion::v3, TailwindVersion::v4 })
        expectSameAsTheTool(version, requests, descriptions);
}

TEST(TailwindScripts, AReusedContextGivesWhatAFreshOneGives)
{
    // Pages A, B, A on one context, each against the same page on a context of its own and against the tool.
    // The pages share classes and arbitrary variants named in another order (sort bits are handed out as
    // variants are met), carry arbitrary properties, a utility with an invalid theme value (marked as no class
    // while the page is built) and @apply through typography; the configuration has a safelist and a blocklist.
    const std::string config = R"({"theme":{"extend":{"typography":)" + typographyBlock + R"(}},"safelist":["m-8"],"blocklist":["p-4"]})";
    // This page and the next name `[&_p]` and `[&>*]` in opposite order, and the blocked `p-4`
    // stands in this one alone.
    const std::string a = R"(<div class="[&_p]:m-1 [color:red] md:[&>*]:p-2 p-4 p-2 w-[theme(spacing.nope)] hover:bg-[#123456] prose prose-article underline">a</div>)";
    const std::string b = R"(<div class="[&>*]:p-2 [&_p]:m-1 [background:blue] [color:red] group-hover:[&_a]:underline p-2 m-1 prose-content">b</div>)";
    // B runs between two identical requests, so the third shows whether B, or the first run of A
    // itself, left something behind.
    const std::vector<CLIRequest> requests { { config, noScreens, a }, { config, noScreens, b }, { config, noScreens, a } };
    for (TailwindVersion version : { TailwindVersion::v3, TailwindVersion::v4 }) {
        // Lives across the three requests, whereas `fresh` below is made anew for each one.
        auto reused = realPool();
        for (std::size_t index = 0; index < requests.size(); ++index) {
            auto fresh = realPool();
            Outcome alone = process(*fresh, requests[index], version);
            Outcome again = process(*reused, requests[index], version);
            ASSERT_TRUE(alone.output()) << alone.failure().value_or("");
            ASSERT_TRUE(again.output()) << again.failure().value_or("");
            // Comparing with a fresh context shows effects of reuse by themselves. An error that
            // fresh and reused contexts have in common would pass here, which is why the tool is
            // asked as well.
            EXPECT_EQ(*again.output(), *alone.output()) << TNTailwind::rawValue(version) << ", request " << index;
        }
        expectSameAsTheTool(version, requests, { "A", "B after A", "A after B" });
    }
}

TEST(TailwindScripts, BrandShadesAndScreens)
{
    // One pool serves both passes of the loop, as it keeps separate contexts for each version.
    auto pool = realPool();
    for (TailwindVersion version : { TailwindVersion::v3, TailwindVersion::v4 }) {
        Outcome outcome = process(*pool, { configurations()[1].config, noScreens, R"(<div class="bg-brand-500 md:p-4">)" }, version);
        ASSERT_TRUE(outcome.output()) << outcome.failure().value_or("");
        const std::string css = *outcome.output();
        std::smatch match;
        // The pattern runs to the first closing brace, so the colour is looked for in this one
        // rule and not elsewhere in the sheet.
        ASSERT_TRUE(std::regex_search(css, match, std::regex(R"(\.bg-brand-500 \{[^}]*\})"))) << css;
        const std::string rule = match.str();
        // The 500 shade is #112233, in decimal 17 34 51. Either spelling is accepted; the DEFAULT
        // shade #445566 would match neither.
        EXPECT_TRUE(rule.find("rgb(17 34 51") != std::string::npos || rule.find("#112233") != std::string::npos) << rule;
        // The two versions may write the same breakpoint differently, as a min-width or as a
        // range, so the second form is tried when the first is not found.
        std::size_t media = css.find("@media (min-width: 768px)");
        if (media == std::string::npos)
            media = css.find("@media (width >= 768px)");
        ASSERT_NE(media, std::string::npos) << css;
        // The colon of a class name is escaped with a backslash in CSS, doubled here for the C++
        // string. Searching from the media query onwards makes sure the rule comes after it.
        EXPECT_NE(css.find(".md\\:p-4", media), std::string::npos);
    }
}

TEST(TailwindScripts, TypographyBlocksApplyTheirClasses)
{
    auto pool = realPool();
    for (TailwindVersion version : { TailwindVersion::v3, TailwindVersion::v4 }) {
        Outcome outcome = process(*pool, { configurations()[4].config, noScreens, R"(<article class="prose prose-article prose-content">)" }, version);
        ASSERT_TRUE(outcome.output()) << outcome.failure().value_or("");
        const std::string css = *outcome.output();
        std::smatch match;
        // The selector comes from the key `:not(blockquote) > p` in the typography block. Whatever
        // follows it up to the opening brace is skipped, and a miss prints the start of the CSS.
        ASSERT_TRUE(std::regex_search(css, match, std::regex(R"(\.prose-article :where\(:not\(blockquote\) > p\)[^{]*\{[^}]*\})"))) << css.substr(0, 2000);
        const std::string rule = match.str();
        // These three follow from `leading-[1.5]`, `tracking-[0.05rem]` and `font-[600.0]` in the
        // block's @apply. The weight is searched for as 600, so it matches with or without the
        // trailing zero.
        EXPECT_NE(rule.find("line-height: 1.5"), std::string::npos) << rule;
        EXPECT_NE(rule.find("letter-spacing: 0.05rem"), std::string::npos) << rule;
        EXPECT_NE(rule.find("font-weight: 600"), std::string::npos) << rule;
        // `leading-[1.0]` may come out as 1 or as 1.0, and both count.
        EXPECT_TRUE(std::regex_search(css, std::regex(R"(\.prose-content :where\(h1\)[^{]*\{[^}]*line-height: 1(\.0)?;)"))) << "leading-[1.0]";
        // The link rule is nested under h1 in the configuration, so its selector must name both.
        EXPECT_TRUE(std::regex_search(css, std::regex(R"(\.prose-content :where\(h1\)[^{]*a[^{]*\{[^}]*text-decoration-line: none;)"))) << "no-underline links";
    }
}

TEST(TailwindScripts, AFailedApplyLeavesTheContextServing)
{
    auto pool = realPool();
    for (TailwindVersion version : { TailwindVersion::v3, TailwindVersion::v4 }) {
        // The @apply names a class that does not exist, and the page below uses `prose-x`, the
        // block it stands in.
        const std::string broken = R"({"theme":{"extend":{"typography":{"DEFAULT":"","x":{"css":{"p":{"@apply not-a-class-anywhere":{}}}}}}}})";
        Outcome failed = process(*pool, { broken, noScreens, R"(<div class="prose-x">)" }, version);
        ASSERT_TRUE(failed.failure()) << TNTailwind::rawValue(version);
        // The failure has to name the missing class, as that is what lets the author of a
        // configuration find the mistake.
        EXPECT_NE(failed.failure()->find("not-a-class-anywhere"), std::string::npos) << *failed.failure();
        // Sent to the same context under a sound configuration: the failed build must not have
        // left half-finished state behind.
        Outcome next = process(*pool, { R"({"theme":{"extend":{}}})", noScreens, R"(<div class="p-4">)" }, version);
        ASSERT_TRUE(next.output()) << next.failure().value_or("");
        EXPECT_NE(next.output()->find(".p-4"), std::string::npos);
    }
}

TEST(TailwindScripts, TheVersionFileNamesTheBundledRelease)
{
    // The version in the installed package is compared with the one the version file reports, so
    // updating the package without the file fails here.
    std::string package = readFile(ZELVO_SOURCE_DIR "/TNTailwind/scripts/tailwind-v4/node_modules/tailwindcss/package.json");
    EXPECT_EQ(TNTailwind::Tailwind::v4Version(), Platform::parseJSON(package).at("version").get<std::string>());
}

TEST(TailwindScripts, TheFullConfigurationIsPlainJSON)
{
    auto pool = realPool();
    std::shared_ptr<TNTailwind::TailwindJS> context = Platform::syncWait(pool->acquire(TailwindVersion::v3));
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::pair<std::optional<std::string>, std::optional<std::string>>> answer;
    // The `true` asks for the full configuration instead of CSS, and the content and style sheet
    // stay empty. The answer arrives as the request's output through the same handler.
    auto request = std::make_shared<TNTailwind::TailwindRequest>(R"({"theme":{"extend":{"colors":{"brand":"#112233"}}},"darkMode":"class"})", "", "", "", true,
        TNTailwind::TailwindScreens {}, [&](std::optional<std::string> output, std::optional<std::string> error) {
            std::lock_guard lock(mutex);
            answer.emplace(std::move(output), std::move(error));
            changed.notify_all();
        });
    context->process(request);
    {
        // The lock lives in a block of its own, so it is released before the context goes back to
        // the pool.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return answer.has_value(); }));
    }
    // Given back before the answer is examined, since the assertions below may leave the test
    // early.
    pool->checkIn(context);
    ASSERT_TRUE(answer->first) << answer->second.value_or("");
    Platform::JSON config = Platform::parseJSON(*answer->first);
    ASSERT_TRUE(config.contains("theme"));
    // Uses a default, so a missing key fails this comparison instead of throwing.
    EXPECT_EQ(config.value("darkMode", ""), "class");
    const Platform::JSON& colors = config["theme"].at("colors");
    EXPECT_EQ(colors.at("brand"), "#112233");
    // These old colour names must be left out of the palette that the configuration is merged
    // with.
    for (const char* deprecated : { "lightBlue", "warmGray", "trueGray", "coolGray", "blueGray" })
        EXPECT_FALSE(colors.contains(deprecated)) << deprecated;
    // A colour is either a text, like `brand`, or one level of shades that are texts. Anything
    // deeper, such as a function turned into an object, would fail.
    for (const auto& [name, color] : colors.items()) {
        ASSERT_TRUE(color.is_string() || color.is_object()) << name;
        if (color.is_object())
            for (const auto& [shade, value] : color.items())
                EXPECT_TRUE(value.is_string()) << name << "." << shade;
    }
    // The request extends colours alone, so these steps can come only from the defaults: the
    // answer is the merged configuration and not the input. The steps are keys, hence the texts
    // "0.5" and "px".
    for (const char* step : { "0", "0.5", "px" })
        EXPECT_TRUE(config["theme"].at("spacing").contains(step)) << step;
    // Searches the raw text, which covers nested values that the checks above do not visit.
    EXPECT_EQ(answer->first->find("null"), std::string::npos) << "no null anywhere";
}
