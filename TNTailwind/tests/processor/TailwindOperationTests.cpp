#include "support/EngineFixture.h"
#include "support/ThemeTestSupport.h"

#include <Platform/JSONCoding.h>
#include <TNTailwind/TailwindConfig.h>
#include <TNTailwind/TailwindOperation.h>
#include <TNZelvoExtensions/OperationQueueSettings.h>
#include <TestSupport/Diagnostics.h>
#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace TNTailwind;
using TNTailwind::testing::ThemeEnvironment;

namespace {

Tailwind::Config decoded(const Platform::Data& data)
{
    return Platform::JSONDecoder().decode<Tailwind::Config>(data);
}

// Runs the operation on the shared transpile queue and waits; the result as it stood when it was seen finished.
std::optional<TailwindResult> runOnQueue(const std::shared_ptr<TailwindOperation>& operation, bool* settledAtFinish = nullptr)
{
    std::vector<Platform::AnyCancellable> tokens;
    // Atomic because the change notification can arrive on another thread than the one waiting
    // here.
    std::atomic<bool> settled = false;
    // The subscription has to exist before the operation is queued; a fast operation could
    // otherwise finish unobserved and leave settled false. The sink reads the result at the moment
    // of the isFinished change, which shows whether the result was stored before that change was
    // announced. The tokens keep the subscription alive until this function returns.
    operation->keyValueChanges
        .sink([&](const Platform::KeyValueChange& change) {
            if (change.key == Platform::OperationKey::isFinished && change.phase == Platform::KeyValueChange::Phase::didChange)
                settled = operation->result().has_value();
        })
        .store(tokens);
    TNZelvoExtensions::transpileQueue().addOperation(operation);
    operation->waitUntilFinished();
    if (settledAtFinish)
        *settledAtFinish = settled;
    return operation->result();
}

// Expects a failed result: rethrowing a null exception pointer is undefined. Errors of another
// kind or type come back as fixed texts, so they show up as a failed comparison instead of an
// exception that leaves the test.
std::string errorText(const TailwindResult& result)
{
    try {
        std::rethrow_exception(result.error);
    } catch (const TailwindError& error) {
        return error.kind() == TailwindError::Kind::parsingError ? error.text() : "(other kind)";
    } catch (...) {
        return "(other error)";
    }
}

}

TEST(TailwindOperation, ResolvesTheBaseConfigurationOfANewTheme)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    std::optional<Platform::Data> base = theme->createBaseTailwindConfig();
    ASSERT_TRUE(base);
    Tailwind::Config config = decoded(*base);
    EXPECT_EQ(config.theme.screens->size(), 0u) << "a new theme has no base screens";
    EXPECT_EQ(config.theme.extendSpacing->size(), 35u) << "the canonical steps";
    EXPECT_FALSE(config.darkMode);

    auto operation = std::make_shared<TailwindOperation>(config, TailwindScreens {}, "", "", false);
    bool settled = false;
    std::optional<TailwindResult> result = runOnQueue(operation, &settled);
    EXPECT_TRUE(settled) << "the result is set before the operation is seen finished";
    // Fatal, because the lines below dereference both; the ASSERT checks on spacing, colors and
    // fontSize guard their pointers in the same way.
    ASSERT_TRUE(result && result->output);
    EXPECT_FALSE(result->error);
    Tailwind::Config resolved = Platform::JSONDecoder().decode<Tailwind::Config>(*result->output);
    ASSERT_TRUE(resolved.theme.spacing);
    ASSERT_NE(resolved.theme.spacing->find("0.5"), nullptr);
    // Tailwind's own step 0.5 is 0.125rem, so the value 2px can only come from the extend entry.
    EXPECT_EQ(*resolved.theme.spacing->find("0.5"), "2px") << "the extend entry over Tailwind's own";
    ASSERT_TRUE(resolved.theme.colors);
    EXPECT_TRUE(resolved.theme.colors->empty()) << "the base configuration's empty colours replace Tailwind's";
    ASSERT_TRUE(resolved.theme.fontSize);
    EXPECT_NE(resolved.theme.fontSize->find("xl"), nullptr) << "sections it does not name keep Tailwind's defaults";
}

TEST(TailwindOperation, ScriptErrorsAndUnwritableConfigurations)
{
    TailwindTests::ScriptFolder scripts;
    // Adding getFullConfig to the message makes the flag visible from outside: a request without
    // it would not end in "true".
    scripts.writeBoth("tn.run = function (request) { request.errorDescription = 'broken, full: ' + request.getFullConfig; };");
    // The operations get a bare pointer to this pool, so it must outlive them. It does, since
    // runOnQueue returns only after each has finished.
    auto pool = TailwindTests::makePool(scripts, 1);

    auto failing = std::make_shared<TailwindOperation>(Tailwind::Config {}, TailwindScreens {}, "", "", false, pool.get());
    std::optional<TailwindResult> result = runOnQueue(failing);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->output);
    EXPECT_EQ(errorText(*result), "broken, full: true") << "the request always asks for the full configuration";

    Tailwind::Config unwritable;
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, so the configuration cannot be encoded
    // as JSON and the operation ends before it has anything to hand to a script.
    unwritable.darkMode = std::string("\xff\xfe");
    auto encoding = std::make_shared<TailwindOperation>(unwritable, TailwindScreens {}, "", "", true, pool.get());
    EXPECT_FALSE(runOnQueue(encoding)) << "no result when the configuration cannot be written";
    EXPECT_TRUE(encoding->isFinished());

    // The one context went back each time: another operation still runs.
    auto again = std::make_shared<TailwindOperation>(Tailwind::Config {}, TailwindScreens {}, "", "", true, pool.get());
    EXPECT_TRUE(runOnQueue(again));
}

TEST(TailwindOperation, ResolvingFromTranspileQueueWorkIsRefused)
{
    ThemeEnvironment environment;
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));
    auto base = decoded(*theme->createBaseTailwindConfig());
    auto strips = theme->baseColorStrips.value();

    TestSupport::CapturedLines captured;
    TestSupport::Event done;
    // Starts with a value so that an empty optional afterwards proves the resolver ran and
    // returned nothing, not merely that the block was skipped.
    std::optional<std::string> resolved = std::string("not asked");
    // The block runs as work of the queue that the resolver needs for its own operation; waiting
    // there for that operation could block for good. The captured output must name the queue, so
    // the refusal is also reported.
    TNZelvoExtensions::transpileQueue().execute([&] {
        resolved = TailwindOperationResolver().resolvedConfig(base);
        done.set();
    });
    ASSERT_TRUE(done.wait()) << "never waits for itself";
    EXPECT_FALSE(resolved);
    EXPECT_NE(captured.take().find("transpile queue"), std::string::npos);

    // The theme's update from such work ends as a failed run: only the configuration is stored.
    TestSupport::Event updated;
    TNZelvoExtensions::transpileQueue().execute([&] {
        theme->updateFromBaseConfig(base, {});
        updated.set();
    });
    ASSERT_TRUE(updated.wait());
    // The strips were copied before the update, so equality here shows that a refused resolve
    // leaves the colour layer as it was while the configuration itself is still replaced.
    EXPECT_EQ(*theme->baseTailwindConfig, base);
    EXPECT_EQ(theme->baseColorStrips.value(), strips);
}

TEST(TailwindOperation, ThemeTakesItsBaseLayerThroughTheRealOperation)
{
    ThemeEnvironment environment;
    auto source = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(source));
    auto theme = ZelvoTheme::make();
    ASSERT_TRUE(environment.waitUntilLoaded(theme));

    theme->updateFromBaseConfig(decoded(*source->createBaseTailwindConfig()), {});
    std::vector<std::string> names;
    for (const auto& spacing : theme->baseSpacings.value())
        names.push_back(spacing->name.value());
    // Also makes begin() + 4 below valid, which needs at least four names.
    ASSERT_GE(names.size(), 35u);
    // Names compare as text, not as numbers, so "10" would come before "2"; the first four agree
    // in both orders.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "text order";
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4), (std::vector<std::string> { "0", "0.5", "1", "1.5" }));
    EXPECT_NE(std::find(names.begin(), names.end(), "px"), names.end());
    EXPECT_FALSE(theme->baseFontStyles.value().empty());
    EXPECT_TRUE(environment.waitUntilLoaded(theme));
}
