#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace QZOutlineView {

/// One problem a node recovered from while mirroring its item's children.
struct OutlineUpdateDiagnostic {
    enum class Reason { offsetOutOfRange, runawayQueue };

    std::optional<std::string> parentIdentifier;
    /// Children the model reports now; -1 when the item is gone or has no children.
    long modelCount = 0;
    long outlineCount = 0;
    /// Removal offsets (descending), then insertion offsets (ascending); empty for a runaway queue.
    std::vector<long> diffOffsets;
    long pendingUpdates = 0;
    Reason reason = Reason::offsetOutOfRange;

    friend bool operator==(const OutlineUpdateDiagnostic&, const OutlineUpdateDiagnostic&) = default;

    static const char* rawValue(Reason reason);
    /// "parentIdentifier" (empty text when absent), "modelCount", "outlineCount", "diffOffsets",
    /// "pendingUpdates" and "reason".
    nlohmann::json jsonObject() const;
};

/// The recent diagnostics of the process, newest last, at most 50. GUI thread only.
class OutlineUpdateDiagnostics {
public:
    OutlineUpdateDiagnostics() = delete;

    static constexpr std::size_t capacity = 50;
    static const std::vector<OutlineUpdateDiagnostic>& recent();
    /// Keeps the record and writes its line: "[TNOutline] parent=… model=… outline=… offsets=… pending=…
    /// reason=…" through the diagnostics sink.
    static void record(OutlineUpdateDiagnostic diagnostic);
    static void reset();
};

}
