/*
 * Turns display modes and attribute records into their stored form and back, and answers a
 * context's questions about title, lock and visibility. A mode combines two independent facts,
 * hidden in the editor and excluded from publishing, so hiding or showing changes one half and
 * keeps the other. Reads look to the top-level context's record first and fall back on the
 * context's own. Writes go through changeTopRecord, which edits the top-level record in place and
 * then sends it to subscribers.
 */
#include "TNZelvoIL/Context.h"

#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>

#include <cstdio>

namespace TNZelvoIL {

std::string rawValue(NodeDisplayMode mode)
{
    switch (mode) {
    case NodeDisplayMode::visible:
        return "visible";
    case NodeDisplayMode::hiddenInEditor:
        return "hiddenInEditor";
    case NodeDisplayMode::excludedFromPublish:
        return "excludedFromPublish";
    case NodeDisplayMode::hiddenAndExcludedFromPublish:
        return "hiddenAndExcludedFromPublish";
    }
    // Reached only by a value outside the four modes above, such as one cast from an integer.
    return "visible";
}

std::optional<NodeDisplayMode> nodeDisplayModeFromRawValue(std::string_view text)
{
    // Comparing against rawValue keeps the spellings in one place, but a new mode must join this
    // list too, or its own text would read back as nullopt.
    for (auto mode : { NodeDisplayMode::visible, NodeDisplayMode::hiddenInEditor, NodeDisplayMode::excludedFromPublish,
             NodeDisplayMode::hiddenAndExcludedFromPublish }) {
        if (rawValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

bool isHiddenInEditor(NodeDisplayMode mode)
{
    return mode == NodeDisplayMode::hiddenInEditor || mode == NodeDisplayMode::hiddenAndExcludedFromPublish;
}

bool isExcludedFromPublish(NodeDisplayMode mode)
{
    return mode == NodeDisplayMode::excludedFromPublish || mode == NodeDisplayMode::hiddenAndExcludedFromPublish;
}

NodeDisplayMode settingHiddenInEditor(NodeDisplayMode mode, bool hidden)
{
    // The publishing half survives: showing a hiddenAndExcludedFromPublish node gives
    // excludedFromPublish, not visible.
    if (isExcludedFromPublish(mode))
        return hidden ? NodeDisplayMode::hiddenAndExcludedFromPublish : NodeDisplayMode::excludedFromPublish;
    return hidden ? NodeDisplayMode::hiddenInEditor : NodeDisplayMode::visible;
}

// A field added to the record must be listed here, or copies would silently hold its default.
ContextAttributes::ContextAttributes(const ContextAttributes& other)
    : userTitle(other.userTitle)
    , locked(other.locked)
    , displayMode(other.displayMode)
{
}

ContextAttributes ContextAttributes::decode(const Platform::Decoder& decoder)
{
    auto container = decoder.container();
    ContextAttributes attributes;
    attributes.userTitle = container.decodeIfPresent<std::string>("userTitle");
    attributes.locked = container.decodeIfPresent<bool>("locked").value_or(false);
    if (auto mode = container.decodeIfPresent<std::string>("displayMode")) {
        // Unknown text falls back to visible, so an unfamiliar mode does not fail the whole
        // record; the Coding specialisation below throws instead.
        attributes.displayMode = nodeDisplayModeFromRawValue(*mode).value_or(NodeDisplayMode::visible);
        if (attributes.displayMode == NodeDisplayMode::excludedFromPublish
            && container.decodeIfPresent<bool>("hiddenWhileExcludedFromPublish").value_or(false))
            attributes.displayMode = NodeDisplayMode::hiddenAndExcludedFromPublish;
    } else {
        // Only a record without displayMode is judged by its hidden flag; when both are there,
        // displayMode wins.
        attributes.displayMode = container.decodeIfPresent<bool>("hidden").value_or(false) ? NodeDisplayMode::hiddenInEditor : NodeDisplayMode::visible;
    }
    return attributes;
}

// Context::appendJSON writes the same members itself (ContextCoding.cpp): keep the two alike.
void ContextAttributes::encode(Platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encodeIfPresent("userTitle", userTitle);
    container.encode("locked", locked);
    // The combined mode is written as its publishing half plus a flag, which older readers ignore.
    bool combined = displayMode == NodeDisplayMode::hiddenAndExcludedFromPublish;
    container.encode("displayMode", rawValue(combined ? NodeDisplayMode::excludedFromPublish : displayMode));
    if (combined)
        container.encode("hiddenWhileExcludedFromPublish", true);
    // Derived from the full mode: the combined one gives displayMode excludedFromPublish,
    // hiddenWhileExcludedFromPublish true and hidden true, and decode rebuilds it from the first
    // two.
    container.encode("hidden", isHiddenInEditor(displayMode));
}

std::string Context::elementId() const
{
    if (!renderState.nodeContextData) {
        Platform::printLine("Context " + id + ": elementId read without node data");
        return {};
    }
    return renderState.nodeContextData->node.id;
}

std::string Context::tnMode() const
{
    if (renderState.pageContextData) {
        auto mode = renderState.pageContextData->project.find("mode");
        if (mode != renderState.pageContextData->project.end()) {
            if (const auto* text = mode->second.as<std::string>())
                return *text;
        }
    }
    // Also reached when there is page data but the project has no mode entry, or one that is not a
    // string.
    return "edit";
}

std::optional<Context::Values> Context::tnElementWrapper() const
{
    return rootElement_;
}

std::optional<std::vector<std::string>> Context::getBreakpointNames() const
{
    if (!renderState.pageContextData)
        return std::nullopt;
    return renderState.pageContextData->theme.breakpoints.names;
}

namespace {

// The record whose locked flag and mode are in force: the top-level context's when it has one.
std::shared_ptr<ContextAttributes> recordInForce(const Context& context)
{
    // The result is null when neither context has a record; locked() then reads as false and
    // displayMode() as visible.
    auto top = context.topLevelContext();
    return top->attributes ? top->attributes : context.attributes;
}

// Writes go to the top-level context's record (when it has one), which is then republished to the chain.
template <typename F>
void changeTopRecord(const Context& context, F&& change)
{
    auto top = context.topLevelContext();
    if (top->attributes)
        change(*top->attributes);
    // Sent after the change, since subscribers get the shared record itself and linked children
    // pass it on down the chain.
    top->currentAttributes.send(top->attributes);
    top->notePersistableChange();
}

}

// Falls back per field, unlike recordInForce: a top-level record without a title still lets the
// context's own title through.
std::optional<std::string> Context::userTitle() const
{
    auto top = topLevelContext();
    if (top->attributes && top->attributes->userTitle)
        return top->attributes->userTitle;
    if (attributes && attributes->userTitle)
        return attributes->userTitle;
    return std::nullopt;
}

void Context::setUserTitle(std::optional<std::string> title)
{
    // An empty title is stored as no title, which lets the fallback in userTitle() apply.
    if (title && title->empty())
        title.reset();
    changeTopRecord(*this, [&](ContextAttributes& record) { record.userTitle = std::move(title); });
}

bool Context::hasUserTitle() const
{
    return userTitle().has_value();
}

bool Context::locked() const
{
    auto record = recordInForce(*this);
    return record && record->locked;
}

void Context::setLocked(bool locked)
{
    changeTopRecord(*this, [&](ContextAttributes& record) { record.locked = locked; });
}

Context::NodeDisplayMode Context::displayMode() const
{
    auto record = recordInForce(*this);
    return record ? record->displayMode : NodeDisplayMode::visible;
}

void Context::setDisplayMode(NodeDisplayMode mode)
{
    changeTopRecord(*this, [&](ContextAttributes& record) { record.displayMode = mode; });
}

bool Context::hidden() const
{
    return isHiddenInEditor(displayMode());
}

void Context::setHidden(bool hidden)
{
    // Starts from the mode in force, so excludedFromPublish with hidden true becomes
    // hiddenAndExcludedFromPublish.
    setDisplayMode(settingHiddenInEditor(displayMode(), hidden));
}

}

namespace Platform {

TNZelvoIL::NodeDisplayMode Coding<TNZelvoIL::NodeDisplayMode>::decode(const Decoder& decoder)
{
    auto text = decoder.decode<std::string>();
    if (auto mode = TNZelvoIL::nodeDisplayModeFromRawValue(text))
        return *mode;
    throw decoder.dataCorrupted("Cannot initialize NodeDisplayMode from invalid String value " + text);
}

void Coding<TNZelvoIL::NodeDisplayMode>::encode(Encoder& encoder, TNZelvoIL::NodeDisplayMode mode)
{
    encoder.encode(TNZelvoIL::rawValue(mode));
}

}
