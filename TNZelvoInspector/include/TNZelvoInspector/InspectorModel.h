#pragma once

#include "TNZelvoInspector/DataSourceModel.h"
#include "TNZelvoInspector/Forward.h"
#include "TNZelvoInspector/InspectorHookAppKit.h"

#include <Platform/Cancellable.h>
#include <Platform/PassthroughSubject.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {
class UserDefaults;
}
namespace TNTailwind {
class ZelvoTheme;
}

namespace TNZelvoInspector {

/// The user-default key of single-group mode: a Bool, absent meaning on.
inline constexpr const char* singleGroupModeKey = "TNInspectorSingleGroupMode";

/// One row the host's help can point at.
struct InspectorHelpTargetEntry {
    std::string propertyName;
    std::string title;
    std::optional<std::string> groupTitle;
    bool visible = false;
    bool enabled = false;
    friend bool operator==(const InspectorHelpTargetEntry&, const InspectorHelpTargetEntry&) = default;
};

/// One entry of a group header's menu.
struct InspectorMenuItem {
    enum class Action { none, resetGroupToDefaults, setHighlightMode, expandAllSections, collapseAllSections, toggleSingleGroupMode };
    std::string title;
    Action action = Action::none;
    /// The highlight mode of a "Highlight Changes" entry.
    int tag = 0;
    bool checked = false;
    bool separator = false;
    std::vector<InspectorMenuItem> submenu;
    /// The reset's group model, held weakly.
    std::weak_ptr<BaseContextModel> representedObject;
};

/// The inspector's rules without any widget: which row models exist (rebuilt on demand from the host's fields),
/// which are shown (group expansion, visibility rules, the current screen), their paddings, the group menu, the
/// settings and the help targets. The view supplies how rows are shown through the callbacks. Main thread only;
/// every closure it hands out holds it weakly.
class InspectorModel : public std::enable_shared_from_this<InspectorModel> {
public:
    static std::shared_ptr<InspectorModel> make();
    InspectorModel(const InspectorModel&) = delete;
    InspectorModel& operator=(const InspectorModel&) = delete;

    // Set by the host; used at the next rebuild.
    Hook hook = defaultHook();
    AsyncHook asyncHook = defaultAsyncHook();
    std::shared_ptr<TNZelvoExtensions::TNInspectorPageProtocol> page;
    std::optional<TNZelvoExtensions::TNInspectorNodes> items;
    std::optional<std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>>> groups;
    std::optional<std::map<std::string, std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>>>> collectionGroups;
    std::shared_ptr<TNZelvoIL::Context> context;
    std::shared_ptr<TNZelvoIL::Context> defaultContext;

    /// The row models shown, in order; none before the first rebuild.
    std::optional<RowModels> inspectorItems;
    /// Every model of the last rebuild.
    std::optional<RowModels> allInspectorItems;
    std::vector<std::string> currentScreenPrefixes;
    std::vector<Platform::AnyCancellable> visibleWatchers;
    std::vector<Platform::AnyCancellable> heightWatchers;
    Platform::AnyCancellable responsiveScreenChangedSub;
    bool disableVisibilityProperties = false;
    Platform::PassthroughSubject<void> helpItemsDidChange;

    /// Where the two settings live; the standard user defaults when none.
    std::shared_ptr<Platform::UserDefaults> settings;
    /// The model factory's registry; the shared one when none.
    const ModelRegistry* registry = nullptr;

    // How the view shows the rows.
    /// Before models are made: the rows' pooled children become free. Called only once the host answered.
    std::function<void()> recycleSubItems;
    std::function<void(const RowModels&)> reload;
    std::function<void(const RowModels&, bool animated)> apply;
    std::function<void()> invalidateLayout;

    enum class RebuildOutcome { noContextOrPage, noThemeOrPublishers, built };
    /// Discards every model and builds them again from the fields.
    RebuildOutcome rebuildInspector();

    void updateVisibility(bool animated);
    void applySnapshot(bool animated);
    void updatePaddings();
    /// A screen the theme does not know (or none) is ignored.
    void responsiveScreenChanged(const std::optional<std::string>& screenId, const std::shared_ptr<TNTailwind::ZelvoTheme>& theme);
    void visibilityInputsChanged();
    void itemHeightChanged();
    void groupExpanded(const std::shared_ptr<GroupContextModel>& group);

    void collapseAllSections();
    void expandAllSections();
    void toggleSingleGroupMode();
    void setHighlightMode(int mode);
    /// The group model's reset; nothing when `represented` is gone or no group model.
    static void resetGroupToDefaults(const std::weak_ptr<BaseContextModel>& represented);
    void addDevGroup(const std::string& name);

    /// Absent counts as on; a value of another type as absent.
    bool singleGroupMode() const;
    /// 0 none, 1 standard, 2 subtle; absent or of another type counts as 1.
    int highlightMode() const;

    /// The menu of the shown row at `index`: none for a property row or an index outside the list.
    std::optional<std::vector<InspectorMenuItem>> contextMenu(std::size_t index) const;
    /// Runs a menu item's action.
    void perform(const InspectorMenuItem& item);

    std::vector<InspectorHelpTargetEntry> helpTargetEntries() const;
    /// The row a key (exactly) or else a title (without case) names, after expanding its collapsed group; its
    /// index among the shown rows. None when not shown.
    std::optional<std::size_t> locateHelpTarget(const std::string& propertyNameOrTitle);

private:
    InspectorModel() = default;
    std::shared_ptr<Platform::UserDefaults> store() const;
    RowModels buildGroup(const std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>& group,
        const TNZelvoExtensions::TNInspectorNodes& nodes, bool singleGroupMode, bool& openGroupSeen,
        const std::shared_ptr<TNTailwind::ZelvoTheme>& theme, const TNZelvoExtensions::TNResponsiveAppearancePublishers& publishers);
    void setGroupsExpanded(bool expanded, bool onlyExpanded);

    /// While a rebuild subscribes to the screen: the prefixes are taken, the list is shown by the rebuild.
    bool rebuilding_ = false;
    /// Inside a change of several groups: their expansions make no update of their own.
    int batchDepth_ = 0;
};

}
