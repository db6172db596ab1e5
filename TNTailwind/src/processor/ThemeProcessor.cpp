/*
 * Turns a theme and its page content into Tailwind output, moving between executors so that
 * encoding and the engine do not hold each other up. process() reads what it needs from the theme,
 * encodes the configuration on the serial encoding_ executor, runs the engine on the thread pool,
 * and returns to encoding_ to map the engine's result to its own type. The page HTML and the web
 * view batch are shared state under mutex_, set together by updatePageContent().
 */
#include "TNTailwind/ThemeProcessor.h"

#include "TNTailwind/TNTailwind.h"
#include "TNTailwind/TailwindConfig.h"
#include "TNTailwind/TailwindContentSlimmer.h"
#include "TNTailwind/TailwindPool.h"

#include <Platform/JSONCoding.h>
#include <Platform/ThreadPool.h>

#include <utility>

namespace TNTailwind {

ZelvoTheme::Processor::Processor(std::weak_ptr<ZelvoTheme> theme)
    : theme_(std::move(theme))
{
}

void ZelvoTheme::Processor::updatePageContent(std::string html, std::shared_ptr<WebViewBatch> webViewBatch)
{
    std::lock_guard lock(mutex_);
    pageContentHTML_ = std::move(html);
    webViewBatch_ = std::move(webViewBatch);
}

std::string ZelvoTheme::Processor::pageContentHTML() const
{
    std::lock_guard lock(mutex_);
    return pageContentHTML_;
}

std::shared_ptr<ZelvoTheme::Processor::WebViewBatch> ZelvoTheme::Processor::webViewBatch() const
{
    std::lock_guard lock(mutex_);
    return webViewBatch_;
}

PreparedConfig ZelvoTheme::Processor::prepareConfig(const Tailwind::Config& config, TailwindVersion version)
{
    // Made from the encoded tree: for v4 the engine would read the encoder's text back only to write it again
    // with sorted keys.
    Platform::JSON tree = Platform::JSONEncoder {}.encodeToJSON(config);
    // Only v3 gets the separate input style sheet here; for v4 prepareSorted() builds the whole
    // prepared value from text with sorted keys.
    if (version == TailwindVersion::v4)
        return prepareSorted(Platform::serializeJSON(tree, Platform::OutputFormatting::sortedKeys));
    return { Platform::serializeJSON(tree, Platform::OutputFormatting::escapedSlashes), "", std::string(v3InputStyleSheet) };
}

Platform::Task<std::optional<ZelvoTheme::Processor::TailwindResult>> ZelvoTheme::Processor::process(std::shared_ptr<ZelvoTheme> theme,
    std::string pageContentHTML)
{
    // Keeps the processor alive across the suspensions below, since the coroutine frame owns this
    // reference.
    auto self = shared_from_this();
    // The batch is taken out under the lock but released after it, so if this was the last
    // reference its destructor does not run with mutex_ held.
    std::shared_ptr<WebViewBatch> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped = std::exchange(webViewBatch_, nullptr);
    }
    dropped.reset();
    // Configuration, screens and version are taken before the first executor switch; the later
    // stages work on these copies and do not go back to the theme.
    Tailwind::Config config = Tailwind::Config::from(*theme);
    TailwindScreens screens = theme->getScreens();
    TailwindVersion version = theme->resolvedTailwindVersion();
    std::string content = TailwindContentSlimmer::slim(pageContentHTML);

    co_await Platform::resumeOn(encoding_);
    PreparedConfig prepared;
    // A handler cannot contain co_await, so the exception is kept and rethrown only after the
    // switch, which also means that it leaves the coroutine off the serial executor.
    std::exception_ptr failure;
    try {
        prepared = prepareConfig(config, version);
    } catch (...) {
        failure = std::current_exception();
    }
    // The engine runs off the serial executor, so other calls can encode meanwhile.
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    if (failure)
        std::rethrow_exception(failure);
    std::optional<TNTailwind::TailwindResult> result
        = co_await TNTailwind::process(std::move(prepared), std::move(screens), std::move(content), version, TailwindPool::shared());

    co_await Platform::resumeOn(encoding_);
    std::optional<TailwindResult> mapped;
    if (result) {
        mapped = TailwindResult { std::move(result->output), std::nullopt, nullptr };
        // An engine error becomes text beside whatever output there is. If the engine gave no
        // result, mapped stays empty, which callers can tell from a result with an error.
        if (result->error) {
            try {
                std::rethrow_exception(result->error);
            } catch (const std::exception& error) {
                mapped->error = error.what();
            } catch (...) {
                mapped->error = "Unknown error";
            }
        }
    }
    // Off the serial executor before the frame (and with it this processor, maybe) goes away.
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    co_return mapped;
}

}
