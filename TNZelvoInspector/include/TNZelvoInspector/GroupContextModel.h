#pragma once

#include "TNZelvoInspector/BaseContextModel.h"
#include "TNZelvoInspector/Forward.h"

#include <functional>
#include <string>
#include <vector>

namespace Platform {
class UserDefaults;
}

namespace TNZelvoInspector {

/// The colour role of a label: the accent colour, the text colour or the secondary label colour. Views map
/// roles to the colours of their toolkit.
enum class LabelColorRole { accent, text, secondary };

/// The user-default key of the modified highlight mode: an integer, 0 none, 1 standard, 2 subtle.
inline constexpr const char* modifiedHighlightModeKey = "TNInspectorModifiedHighlightMode";

/// The model of a group's header row: title and icon, the expanded state kept in the element instance's
/// context, a title colour that marks a modified group, and the group's reset.
class GroupContextModel : public BaseContextModel {
public:
    /// Made by the inspector with a record carrying its page, nodes and context; it then calls
    /// observeGroupChanges() once. Without `settings` the standard user defaults are read.
    static std::shared_ptr<GroupContextModel> make(const VCModelParams& params,
        std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> group, std::shared_ptr<TNZelvoIL::Context> defaultContext,
        std::shared_ptr<Platform::UserDefaults> settings = nullptr);

    std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> group;
    std::shared_ptr<TNZelvoIL::Context> defaultContext;
    /// The prefixes of the screen being edited.
    std::vector<std::string> screenPrefixes;
    std::function<void(const std::string&)> devAddNewGroup;
    std::function<void(const std::shared_ptr<GroupContextModel>&)> groupDidExpand;
    /// Called before the state is stored, with the new state (the inspector holds back its own visibility update
    /// until groupDidExpand).
    std::function<void(bool)> expansionWillChange;
    std::vector<Platform::AnyCancellable> propertyChangeSubs;
    std::shared_ptr<Platform::UserDefaults> settings;
    /// The title colour may have changed; delivered on the main executor after value changes.
    Platform::PassthroughSubject<void> titleColorChanged;

    std::string title() const;
    std::string icon() const;
    /// True until the group is collapsed once; false without a context.
    bool expanded() const;
    /// Stores the state straight into the context (not through the page).
    void setExpanded(bool expanded);
    /// Marks the group when one of its visible properties differs from its default, by highlight mode.
    LabelColorRole titleColor() const;
    void devAddGroup(const std::string& name);

    virtual void observeGroupChanges();
    /// Sends every key's default value (nothing where the default has none) with the group's title.
    virtual void resetGroupToDefaults();

    std::string itemIdentifier() const override { return "GroupVC"; }
    bool isVisible(const std::vector<std::string>&) override { return true; }
    std::vector<std::string> visibilityPropertyNames() const override { return {}; }
    double height(double) const override { return 30; }

    /// The group's properties, asked once.
    const std::vector<std::shared_ptr<const TNElement::TNElementPropertyProtocol>>& properties() const { return properties_; }

private:
    GroupContextModel(const VCModelParams& params, std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> group,
        std::shared_ptr<TNZelvoIL::Context> defaultContext, std::shared_ptr<Platform::UserDefaults> settings);
    template <class T, class... Args>
    friend std::shared_ptr<T> makeModel(Args&&... args);

    std::vector<std::shared_ptr<const TNElement::TNElementPropertyProtocol>> properties_;
};

}
