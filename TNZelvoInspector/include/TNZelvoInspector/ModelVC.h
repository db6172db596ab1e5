#pragma once

#include <Platform/PassthroughSubject.h>

#include <string>
#include <vector>

namespace TNZelvoInspector {

/// How the inspector handles every row model.
class ModelVC {
public:
    virtual ~ModelVC() = default;
    /// The identifier of the row kind that shows the model ("GroupVC", "ButtonsVC", ...).
    virtual std::string itemIdentifier() const = 0;
    /// Whether the row shows for the screen prefixes; may remember them.
    virtual bool isVisible(const std::vector<std::string>& prefixes) = 0;
    /// The context keys the visibility depends on.
    virtual std::vector<std::string> visibilityPropertyNames() const = 0;
};

/// How the list sizes a row.
class VariableItemSizing {
public:
    virtual ~VariableItemSizing() = default;
    /// The content height at the width, paddings excluded.
    virtual double height(double forWidth) const = 0;
    double topPadding = 0;
    double bottomPadding = 0;
    /// Fires when the row's height changes; none for rows of a fixed height.
    virtual Platform::PassthroughSubject<void>* heightChangedSubject() { return nullptr; }
};

}
