/*
 * Supplies hooks that answer nothing, unpacks the type-erased answers of real hooks, and sends
 * asynchronous requests from the main executor. An empty or unexpected answer becomes null or
 * nullopt, so callers test one thing only.
 */
#include "TNZelvoInspector/InspectorHookAppKit.h"

#include <Platform/Image.h>
#include <Platform/MainExecutor.h>
#include <TNTailwind/ZelvoTheme.h>
#include <TNZelvoExtensions/TNResource.h>
#include <TNZelvoExtensions/TNResponsiveAppearancePublishers.h>

namespace TNZelvoInspector {

// With this hook themeAnswer gives null, so a rebuild that has a context and a page ends in
// noThemeOrPublishers.
Hook defaultHook()
{
    return [](const InspectorHookAppKit&) { return std::any(); };
}

AsyncHook defaultAsyncHook()
{
    return [](InspectorHookAppKit) -> Platform::Task<std::any> { co_return std::any(); };
}

std::shared_ptr<TNTailwind::ZelvoTheme> themeAnswer(const std::any& answer)
{
    // The pointer form of any_cast gives null on a mismatch instead of throwing. The type must
    // match exactly: a pointer to a const theme isn't found.
    if (auto theme = std::any_cast<std::shared_ptr<TNTailwind::ZelvoTheme>>(&answer))
        return *theme;
    return nullptr;
}

std::optional<TNZelvoExtensions::TNResponsiveAppearancePublishers> appearancePublishersAnswer(const std::any& answer)
{
    if (auto publishers = std::any_cast<TNZelvoExtensions::TNResponsiveAppearancePublishers>(&answer))
        return *publishers;
    return std::nullopt;
}

std::optional<Platform::Image> imageAnswer(const std::any& answer)
{
    if (auto image = std::any_cast<Platform::Image>(&answer))
        return *image;
    return std::nullopt;
}

std::shared_ptr<TNZelvoExtensions::TNResource> resourceAnswer(const std::any& answer)
{
    if (auto resource = std::any_cast<std::shared_ptr<TNZelvoExtensions::TNResource>>(&answer))
        return *resource;
    return nullptr;
}

std::optional<std::string> stringAnswer(const std::any& answer)
{
    // An answer stored as a bare string literal is a const char*, not a std::string, and yields
    // nullopt.
    if (auto text = std::any_cast<std::string>(&answer))
        return *text;
    return std::nullopt;
}

// Both parameters are taken by value because they must outlive the suspension. Without an
// installed main executor the hook is called where the coroutine already runs.
Platform::Task<std::any> sendOnMain(AsyncHook asyncHook, InspectorHookAppKit request)
{
    if (auto main = Platform::installedMainExecutor())
        co_await Platform::resumeOn(*main);
    // The call is its own statement: its argument temporaries must not live across the suspension.
    Platform::Task<std::any> answer = asyncHook(std::move(request));
    co_return co_await std::move(answer);
}

Platform::Task<void> sendOnMainIgnoringErrors(AsyncHook asyncHook, InspectorHookAppKit request)
{
    try {
        Platform::Task<std::any> answer = sendOnMain(std::move(asyncHook), std::move(request));
        co_await std::move(answer);
    } catch (...) {
        // The host answers invalidations for itself; its error is no concern of the sender.
    }
}

}
