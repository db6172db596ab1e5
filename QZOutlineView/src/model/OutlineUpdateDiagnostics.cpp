/*
 * Keeps a bounded list of recent outline update problems and prints a line for each as it is
 * recorded. Everything goes through one list shared by the whole process, with no locking in this
 * code.
 */
#include "QZOutlineView/OutlineUpdateDiagnostics.h"

#include "Platform/Diagnostics.h"

#include <nlohmann/json.hpp>

namespace QZOutlineView {

const char* OutlineUpdateDiagnostic::rawValue(Reason reason)
{
    return reason == Reason::runawayQueue ? "runawayQueue" : "offsetOutOfRange";
}

nlohmann::json OutlineUpdateDiagnostic::jsonObject() const
{
    return nlohmann::json {
        { "parentIdentifier", parentIdentifier.value_or("") },
        { "modelCount", modelCount },
        { "outlineCount", outlineCount },
        { "diffOffsets", diffOffsets },
        { "pendingUpdates", pendingUpdates },
        { "reason", rawValue(reason) },
    };
}

// Created on first use, so it is ready even for a caller that runs during static initialization.
static std::vector<OutlineUpdateDiagnostic>& list()
{
    static std::vector<OutlineUpdateDiagnostic> recent;
    return recent;
}

const std::vector<OutlineUpdateDiagnostic>& OutlineUpdateDiagnostics::recent()
{
    return list();
}

void OutlineUpdateDiagnostics::record(OutlineUpdateDiagnostic diagnostic)
{
    std::string offsets;
    for (long offset : diagnostic.diffOffsets)
        offsets += (offsets.empty() ? "" : ",") + std::to_string(offset);
    // The line is put together before the diagnostic is moved into the list, after which its
    // fields could no longer be relied on.
    std::string line = "[TNOutline] parent=" + diagnostic.parentIdentifier.value_or("")
        + " model=" + std::to_string(diagnostic.modelCount) + " outline=" + std::to_string(diagnostic.outlineCount)
        + " offsets=" + offsets + " pending=" + std::to_string(diagnostic.pendingUpdates)
        + " reason=" + OutlineUpdateDiagnostic::rawValue(diagnostic.reason);
    auto& recent = list();
    recent.push_back(std::move(diagnostic));
    // Drops entries from the front, so the newest ones, capacity in number, remain. This shifts
    // the elements, so references into recent() do not survive a call.
    if (recent.size() > capacity)
        recent.erase(recent.begin(), recent.end() - long(capacity));
    Platform::printLine(line);
}

void OutlineUpdateDiagnostics::reset()
{
    list().clear();
}

}
