/*
 * Connects the theme to its Tailwind configuration text, in both directions, and to the processor
 * it owns.
 */
#include "TNTailwind/ZelvoTheme.h"

#include "TNTailwind/TailwindConfig.h"
#include "TNTailwind/TailwindOperation.h"
#include "TNTailwind/ThemeProcessor.h"

#include <Platform/JSONCoding.h>
#include <Platform/ThreadPool.h>

namespace TNTailwind {

namespace {

// Takes the configuration by value so that the coroutine owns it; a reference would dangle once
// the caller's temporary is gone.
Platform::Task<std::optional<std::string>> encodeOnPool(Tailwind::Config config)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    co_return config.encodedText();
}

}

Tailwind::Config ZelvoTheme::generateTailwindConfig() const
{
    return Tailwind::Config::from(*this);
}

Platform::Task<std::optional<std::string>> ZelvoTheme::generateTailwindConfigAsync() const
{
    // Built now: the text is the theme as it is at the call, whenever the task runs.
    return encodeOnPool(generateTailwindConfig());
}

std::optional<Platform::Data> ZelvoTheme::createBaseTailwindConfig() const
{
    std::optional<std::string> text = Tailwind::Config::creatingBaseConfig(*this).encodedText();
    if (!text)
        return std::nullopt;
    return Platform::dataFromString(*text);
}

// Created on first use, under the lock so that concurrent callers share one. It gets a weak
// pointer because the theme owns it, and a strong one could keep both alive forever.
std::shared_ptr<ZelvoTheme::Processor> ZelvoTheme::processor()
{
    std::lock_guard lock(processorMutex_);
    if (!processor_)
        processor_ = std::make_shared<Processor>(weak_from_this());
    return processor_;
}

// Setting null makes the next processor() call create a new one.
void ZelvoTheme::setProcessor(std::shared_ptr<Processor> processor)
{
    std::lock_guard lock(processorMutex_);
    processor_ = std::move(processor);
}

void ZelvoTheme::updateFromBaseConfig(std::optional<Tailwind::Config> config, const std::vector<std::string>& googleFontNames)
{
    TailwindOperationResolver resolver;
    updateFromBaseConfig(std::move(config), googleFontNames, resolver);
}

}
