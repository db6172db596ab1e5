#pragma once

#include "TNSlate/Forward.h"
#include "TNSlate/TNSlateResult.h"

#include <TNZelvoExtensions/AsyncOperation.h>
#include <TNZelvoExtensions/TNValueMappings.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {
template <typename T>
class Task;
}

namespace TNSlate {

/// What a queued render returns: the operation (to wait for, observe or cancel) and its result.
class SlateOperationResult {
public:
    virtual ~SlateOperationResult() = default;
    /// Absent until the operation has run, and for ever when it was cancelled before it started.
    virtual std::optional<TNSlateResult> result() const = 0;
    virtual Platform::Operation& operation() = 0;
};

/// A render of one document on the transpile queue. Created by TNSlate::process only.
class TNSlateOperation final : public TNZelvoExtensions::AsyncOperation, public SlateOperationResult {
    struct Key {
        explicit Key() = default;
    };
    friend class TNSlate;

public:
    TNSlateOperation(Key, std::optional<SlateDocument> source, std::optional<TNZelvoExtensions::TNValueMappings> valueMapping);

    const std::optional<SlateDocument>& source() const { return source_; }
    const std::optional<TNZelvoExtensions::TNValueMappings>& valueMapping() const { return valueMapping_; }

    std::optional<TNSlateResult> result() const override;
    Platform::Operation& operation() override { return *this; }

    /// Renders the source (absent reads as the empty document), stores the result, then finishes.
    void execute() override;

private:
    const std::optional<SlateDocument> source_;
    const std::optional<TNZelvoExtensions::TNValueMappings> valueMapping_;
    TNSlateResult result_;
    // Set after result_ is written, so readers racing with the render see either nothing or the whole result.
    std::atomic<bool> hasResult_ = false;
};

/// Offered to users of the library; no operation of the library raises it.
class TNSlateError : public std::runtime_error {
public:
    enum class Kind { parsingError };

    static TNSlateError parsingError(std::string description) { return TNSlateError(Kind::parsingError, std::move(description)); }

    Kind kind() const { return kind_; }
    const std::string& description() const { return description_; }

private:
    TNSlateError(Kind kind, std::string description)
        : std::runtime_error("Rich-text parsing error: " + description)
        , kind_(kind)
        , description_(std::move(description))
    {
    }

    Kind kind_;
    std::string description_;
};

/// The front door of rich-text rendering (inside namespace TNSlate, this class hides the namespace's
/// name, so it is declared only here; the library's other headers never see it): a document and the project's value mappings in, HTML and anchors
/// out. All three entry points give the same result; none fails.
class TNSlate {
public:
    TNSlate() = delete;

    /// Queues the render on the shared transpile queue and returns the operation at once.
    static std::shared_ptr<SlateOperationResult> process(SlateDocument document, std::optional<TNZelvoExtensions::TNValueMappings> valueMapping);
    /// Renders on the calling thread, reading the mappings in place.
    static TNSlateResult render(const SlateDocument& document, const std::optional<TNZelvoExtensions::TNValueMappings>& valueMapping);
    /// Renders on the shared transpile queue, within the limit its operations share, never on the
    /// awaiting task's executor; the awaiting task continues on its own executor.
    static Platform::Task<TNSlateResult> processAsync(SlateDocument document, std::optional<TNZelvoExtensions::TNValueMappings> valueMapping);
};

}
