#pragma once

#include <Platform/Forward.h>

#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoIL {

/// Editor and publishing visibility of an element instance: the four combinations of two flags, hidden in
/// the editor and excluded from the published site. On its own it is coded as its raw string.
enum class NodeDisplayMode {
    visible,
    hiddenInEditor,
    excludedFromPublish,
    hiddenAndExcludedFromPublish,
};

/// "visible", "hiddenInEditor", "excludedFromPublish" or "hiddenAndExcludedFromPublish".
std::string rawValue(NodeDisplayMode);
/// Exact, case-sensitive match of the four raw values; nothing for any other text.
std::optional<NodeDisplayMode> nodeDisplayModeFromRawValue(std::string_view);
bool isHiddenInEditor(NodeDisplayMode);
bool isExcludedFromPublish(NodeDisplayMode);
/// The mode with the excluded-from-publish flag of `mode` and the given hidden-in-editor flag.
NodeDisplayMode settingHiddenInEditor(NodeDisplayMode mode, bool hidden);

/// The editor attributes of an element instance: the user's title, the lock and the display mode.
/// Shared by reference (std::shared_ptr) and changed in place; copies are made explicitly.
///
/// JSON: {"userTitle"?: text, "locked": bool, "displayMode": raw value, "hiddenWhileExcludedFromPublish"?:
/// true, "hidden": bool}. The combined mode is written as "excludedFromPublish" plus
/// "hiddenWhileExcludedFromPublish"; "hidden" is read only when "displayMode" is absent.
class ContextAttributes {
public:
    std::optional<std::string> userTitle;
    bool locked = false;
    NodeDisplayMode displayMode = NodeDisplayMode::visible;

    ContextAttributes() = default;
    /// A copy of the title, lock and mode of `other`.
    ContextAttributes(const ContextAttributes& other);
    ContextAttributes& operator=(const ContextAttributes&) = delete;

    /// Every key is optional and null counts as absent; an unknown mode text reads as visible. Throws
    /// Platform::DecodingError when a present key holds another JSON type.
    static ContextAttributes decode(const Platform::Decoder&);
    /// "hidden" is always written from the mode, for readers that know no display mode.
    void encode(Platform::Encoder&) const;
};

}

namespace Platform {
/// The display mode on its own codes as its raw value; decoding an unknown text is a dataCorrupted error.
template <>
struct Coding<TNZelvoIL::NodeDisplayMode> {
    static TNZelvoIL::NodeDisplayMode decode(const Decoder&);
    static void encode(Encoder&, TNZelvoIL::NodeDisplayMode);
};
}
