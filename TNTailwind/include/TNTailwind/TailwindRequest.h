#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Platform {
class JavaScriptContext;
class JavaScriptValue;
}

namespace TNTailwind {

/// Screen key to its entries ("screenMinWidth", "containerMaxWidth").
using TailwindScreens = std::map<std::string, std::map<std::string, std::string>>;

/// One request to a processor script: what the script reads, and the fields whose setting completes it.
/// Setting `output` or `errorDescription` stores the value and then completes the request; only the first
/// completion reaches `completion`, later ones only store. Fields may be read and set from any thread.
class TailwindRequest {
public:
    using Completion = std::function<void(std::optional<std::string> output, std::optional<std::string> errorDescription)>;

    TailwindRequest(std::string config, std::string configHash, std::string tailwindCSS, std::string content,
        bool getFullConfig, TailwindScreens screens, Completion completion);

    TailwindRequest(const TailwindRequest&) = delete;
    TailwindRequest& operator=(const TailwindRequest&) = delete;

    const std::string& config() const { return config_; }
    const std::string& configHash() const { return configHash_; }
    const std::string& content() const { return content_; }
    bool getFullConfig() const { return getFullConfig_; }
    const TailwindScreens& screens() const { return screens_; }

    std::string tailwindCSS() const;
    std::optional<std::string> output() const;
    std::optional<std::string> errorDescription() const;

    /// Only stores.
    void setTailwindCSS(std::string value);
    /// Stores, then completes with `value` as output.
    void setOutput(std::optional<std::string> value);
    /// Stores, then completes with `value` as error text.
    void setErrorDescription(std::optional<std::string> value);

    /// True once a completion took effect.
    bool isCompleted() const { return completed_.load(std::memory_order_acquire); }

    /// Replaces the completion with one that runs `after` right after the current one. Before the request
    /// is handed to a script only.
    void chainCompletion(std::function<void()> after);

    /// The request as the script sees it: a native object of the request's fields, `tailwindCSS`,
    /// `errorDescription` and `output` writable (null and undefined set them absent). The object holds
    /// the request.
    Platform::JavaScriptValue scriptObject(Platform::JavaScriptContext& context, const std::shared_ptr<TailwindRequest>& self);

private:
    void complete(std::optional<std::string> output, std::optional<std::string> errorDescription);

    const std::string config_;
    const std::string configHash_;
    const std::string content_;
    const bool getFullConfig_;
    const TailwindScreens screens_;

    mutable std::mutex mutex_;
    std::string tailwindCSS_;
    std::optional<std::string> output_;
    std::optional<std::string> errorDescription_;
    Completion completion_;
    std::atomic<bool> completed_ = false;
};

}
