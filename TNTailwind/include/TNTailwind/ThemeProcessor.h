#pragma once

#include "TNTailwind/TNTailwind.h"
#include "TNTailwind/ZelvoTheme.h"

#include <Platform/SerialExecutor.h>
#include <Platform/Task.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace TNZelvoExtensions {
class WebViewBatch;
}

namespace TNTailwind {

/// A theme's page CSS: builds the theme's configuration, slims the page to what Tailwind must see and runs the
/// engine with the theme's screens and Tailwind version. Made by the theme (ZelvoTheme::processor()), which owns
/// it; the processor refers back to the theme without keeping it alive.
class ZelvoTheme::Processor : public std::enable_shared_from_this<Processor> {
public:
    using WebViewBatch = TNZelvoExtensions::WebViewBatch;

    struct TailwindResult {
        std::optional<std::string> output;
        /// The text of the engine result's error, when it carries one.
        std::optional<std::string> error;
        /// Always absent in results of process().
        std::shared_ptr<WebViewBatch> webViewBatch;
    };

    explicit Processor(std::weak_ptr<ZelvoTheme> theme);
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    /// Stores the page and batch; starts nothing. Safe from any thread, also while process() runs.
    void updatePageContent(std::string html, std::shared_ptr<WebViewBatch> webViewBatch);
    std::string pageContentHTML() const;
    std::shared_ptr<WebViewBatch> webViewBatch() const;
    /// The theme it was made for, while that theme lives.
    std::shared_ptr<ZelvoTheme> theme() const { return theme_.lock(); }

    /// The CSS of `pageContentHTML` under `theme` (not the stored page or theme). Drops the stored batch first.
    /// Encoding runs on this processor's serial executor, so one processor's encodings never overlap; engine
    /// calls run side by side. Throws Platform::EncodingError when the configuration cannot be written and the
    /// engine's ProcessorError unchanged. Absent when the engine gave no result.
    Platform::Task<std::optional<TailwindResult>> process(std::shared_ptr<ZelvoTheme> theme, std::string pageContentHTML);

    /// What the engine's prepare() gives for the text the platform's JSON encoder writes of `config` (slashes
    /// escaped), without writing and reading back that text. Throws Platform::EncodingError.
    static PreparedConfig prepareConfig(const Tailwind::Config& config, TailwindVersion version);

private:
    mutable std::mutex mutex_;
    std::string pageContentHTML_;
    std::shared_ptr<WebViewBatch> webViewBatch_;
    const std::weak_ptr<ZelvoTheme> theme_;
    Platform::SerialExecutor encoding_;
};

}
