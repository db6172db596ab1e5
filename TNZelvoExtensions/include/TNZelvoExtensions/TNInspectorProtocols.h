#pragma once

// How the property inspector reaches the host: the page that stores every edit and the selected element
// instances. The host implements both; the inspector never writes a property value into a context itself.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoIL {
class ContextValue;
}

namespace TNZelvoExtensions {

struct UpdateCollectionOperation;

/// Where an edit stands: a drag or a run of keystrokes sends `changing` writes closed by one `committed`
/// write, so the host makes one undo step of them.
enum class EditPhase { changing, committed };

/// A selected element instance.
class TNInspectorProtocol {
public:
    virtual ~TNInspectorProtocol() = default;
    /// Stores the value (nothing removes it) under the property name on the node.
    virtual void setValue(const std::optional<TNZelvoIL::ContextValue>& value, const std::string& propertyName) = 0;
    /// The node's value of a button that controls a global override.
    virtual bool globalOverrideValue(const std::string& propertyName) const = 0;
};

using TNInspectorNodes = std::vector<std::shared_ptr<TNInspectorProtocol>>;

/// The page of the edited document; the inspector's only way to change element instances. Its operations
/// report nothing back: the host stores what it receives, and the contexts' publishers tell the inspector.
class TNInspectorPageProtocol {
public:
    virtual ~TNInspectorPageProtocol() = default;
    /// Stores the value (nothing clears the key) in the nodes' contexts, in the data collection's current item
    /// when both ids are given. `title` names the change.
    virtual void updateProperty(const std::optional<TNZelvoIL::ContextValue>& value, const std::string& propertyName,
        const std::string& title, const TNInspectorNodes& nodes, const std::optional<std::string>& dataCollectionId,
        const std::optional<std::string>& dataCollectionItemId, EditPhase phase = EditPhase::committed)
        = 0;
    /// Switches the nodes' global override of the property on or off.
    virtual void setGlobalOverride(const std::string& propertyName, bool overridden, const std::string& title,
        const TNInspectorNodes& nodes)
        = 0;
    /// Stores the Bool of a button that controls a global override.
    virtual void updateGlobalOverrideProperty(const std::string& propertyName, bool value, const std::string& title,
        const TNInspectorNodes& nodes)
        = 0;
    /// Applies the operation to the nodes' data collection; `actionName` names the change.
    virtual void updateCollection(const UpdateCollectionOperation& operation, const std::string& actionName,
        const TNInspectorNodes& nodes)
        = 0;
};

}
