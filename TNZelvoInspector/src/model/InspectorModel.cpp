/*
 * Builds the inspector's rows from the property groups and keeps the shown ones in step with the
 * screen, the context values and the open groups. allInspectorItems holds the built rows in order,
 * a group header followed by its items; inspectorItems is the visible part handed to the view
 * callbacks. rebuildInspector replaces both lists and the subscriptions, while later events filter
 * again through updateVisibility or, for heights, only lay out again. disableVisibilityProperties,
 * batchDepth_ and rebuilding_ hold updates back so that a series of changes reaches the view as
 * one.
 */
#include "TNZelvoInspector/InspectorModel.h"

#include "TNZelvoInspector/GroupContextModel.h"
#include "TNZelvoInspector/ItemContextModel.h"
#include "TNZelvoInspector/ModelFactory.h"
#include "TNZelvoInspector/ModificationTest.h"

#include <Platform/UserDefaults.h>
#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNTailwind/ZelvoTheme.h>
#include <TNZelvoExtensions/TNResponsiveAppearancePublishers.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/DataCollection.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <tuple>

namespace TNZelvoInspector {

namespace {

// The unsigned char parameter matters, since std::tolower is undefined for negative values. Text
// is changed byte by byte, so in the default C locale letters outside ASCII keep their case.
std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::shared_ptr<GroupContextModel> asGroup(const RowModel& model) { return std::dynamic_pointer_cast<GroupContextModel>(model); }

}

std::shared_ptr<InspectorModel> InspectorModel::make() { return std::shared_ptr<InspectorModel>(new InspectorModel()); }

std::shared_ptr<Platform::UserDefaults> InspectorModel::store() const { return settings ? settings : Platform::UserDefaults::standard(); }

// A missing value, or one that isn't a boolean, counts as on.
bool InspectorModel::singleGroupMode() const
{
    auto value = store()->object(singleGroupModeKey);
    return value && value->is_boolean() ? value->get<bool>() : true;
}

// The fallback 1 is the tag of "Standard" in the context menu.
int InspectorModel::highlightMode() const
{
    auto value = store()->object(modifiedHighlightModeKey);
    return value && value->is_number_integer() ? int(value->get<std::int64_t>()) : 1;
}

// Every early return leaves the rows, the subscriptions and the view as they were.
InspectorModel::RebuildOutcome InspectorModel::rebuildInspector()
{
    if (!context || !page)
        return RebuildOutcome::noContextOrPage;
    const auto nodes = items.value_or(TNZelvoExtensions::TNInspectorNodes {});
    const auto groupList = groups.value_or(std::vector<std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>> {});

    // Both answers come before the pools are recycled: a rebuild that stops here keeps the rows on screen, and
    // their children must not count as free.
    auto theme = themeAnswer(hook(InspectorHook::ZelvoTheme {}));
    if (!theme)
        return RebuildOutcome::noThemeOrPublishers;
    auto publishers = appearancePublishersAnswer(hook(InspectorHook::CurrentResponsiveScreenPublisher {}));
    if (!publishers)
        return RebuildOutcome::noThemeOrPublishers;
    if (recycleSubItems)
        recycleSubItems();

    const bool single = singleGroupMode();
    // Shared by all buildGroup calls, so that in single group mode only the first open group of
    // the whole list stays open.
    bool openGroupSeen = false;
    RowModels all;
    for (const auto& group : groupList) {
        auto block = buildGroup(group, nodes, single, openGroupSeen, theme, *publishers);
        all.insert(all.end(), block.begin(), block.end());
    }

    std::weak_ptr<InspectorModel> weak = weak_from_this();
    // The current screen arrives at once: the prefixes are known before the shown rows are chosen.
    allInspectorItems = all;
    // The sink delivers during this call, and allInspectorItems is already set so that the new
    // headers receive the prefixes. The flag keeps responsiveScreenChanged from filtering and
    // animating a list that is about to be reloaded below.
    rebuilding_ = true;
    responsiveScreenChangedSub = publishers->screenId.sink([weak, theme](const std::optional<std::string>& screenId) {
        if (auto self = weak.lock())
            self->responsiveScreenChanged(screenId, theme);
    });
    rebuilding_ = false;

    // One property can govern several rows. Without the set, a single change of it would filter
    // and animate the list once per row that names it.
    std::vector<std::string> names;
    std::set<std::string> seen;
    auto addName = [&](const std::string& name) {
        if (seen.insert(name).second)
            names.push_back(name);
    };
    // Group names are watched too, because an item row hides when its group's value is false.
    for (const auto& group : groupList)
        addName(group->groupPropertyName());
    for (const auto& model : all) {
        for (const auto& name : model->visibilityPropertyNames())
            addName(name);
    }
    std::vector<Platform::AnyCancellable> visible;
    for (const auto& name : names) {
        visible.push_back(context->valueChangedPublisher(name).sink([weak](const TNZelvoIL::Context::ValueChange&) {
            if (auto self = weak.lock())
                self->visibilityInputsChanged();
        }));
    }
    // The assignment replaces the watchers of the previous rows as a whole.
    visibleWatchers = std::move(visible);

    std::vector<Platform::AnyCancellable> heights;
    for (const auto& model : all) {
        // A row without a subject has no height changes to report and gets no watcher.
        if (auto* subject = model->heightChangedSubject()) {
            heights.push_back(subject->sink([weak] {
                if (auto self = weak.lock())
                    self->itemHeightChanged();
            }));
        }
    }
    heightWatchers = std::move(heights);

    // This comes after the screen subscription, which sets currentScreenPrefixes; filtering
    // earlier would use the prefixes of the previous screen.
    RowModels shown;
    for (const auto& model : all) {
        if (model->isVisible(currentScreenPrefixes))
            shown.push_back(model);
    }
    inspectorItems = std::move(shown);
    updatePaddings();
    // The rows are new objects, so the view reloads instead of receiving a snapshot through apply.
    if (reload)
        reload(*inspectorItems);
    helpItemsDidChange.send();
    return RebuildOutcome::built;
}

// Returns the header followed by its item rows, hidden ones included. openGroupSeen is both read
// and written, so the groups must be built in display order.
RowModels InspectorModel::buildGroup(const std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol>& group,
    const TNZelvoExtensions::TNInspectorNodes& nodes, bool single, bool& openGroupSeen, const std::shared_ptr<TNTailwind::ZelvoTheme>& theme,
    const TNZelvoExtensions::TNResponsiveAppearancePublishers& publishers)
{
    VCModelParams headerParams;
    headerParams.page = page;
    headerParams.nodes = nodes;
    headerParams.context = context;
    auto header = GroupContextModel::make(headerParams, group, defaultContext, settings);
    header->screenPrefixes = currentScreenPrefixes;
    header->observeGroupChanges();
    // With groups A, B and C all expanded, A sets openGroupSeen and B and C are closed. This
    // happens before the callbacks below are attached, so closing them doesn't run groupExpanded
    // in the middle of a rebuild.
    if (single) {
        if (openGroupSeen) {
            if (header->expanded())
                header->setExpanded(false);
        } else if (header->expanded()) {
            openGroupSeen = true;
        }
    }
    std::weak_ptr<InspectorModel> weak = weak_from_this();
    header->devAddNewGroup = [weak](const std::string& name) {
        if (auto self = weak.lock())
            self->addDevGroup(name);
    };
    header->groupDidExpand = [weak](const std::shared_ptr<GroupContextModel>& expanded) {
        if (auto self = weak.lock())
            self->groupExpanded(expanded);
    };
    // An expansion is one update: the one groupExpanded makes once the other groups are closed.
    header->expansionWillChange = [weak](bool expanding) {
        // Only an expansion sets the flag. It stays set until groupExpanded or setGroupsExpanded
        // clears it, and until then changes of watched values don't filter the list.
        auto self = weak.lock();
        if (self && expanding)
            self->disableVisibilityProperties = true;
    };

    // A registry set on this inspector takes the place of the shared one; the two aren't merged.
    const ModelRegistry& factory = registry ? *registry : ModelRegistry::shared();
    auto paramsFor = [&](std::shared_ptr<const TNElement::TNElementPropertyProtocol> property) {
        VCModelParams params;
        params.page = page;
        params.nodes = nodes;
        params.context = context;
        params.defaultContext = defaultContext;
        params.property = std::move(property);
        params.group = group->groupPropertyName();
        params.hook = hook;
        params.asyncHook = asyncHook;
        params.theme = theme;
        params.screenChangedPublisher = publishers;
        return params;
    };

    RowModels block { header };
    for (const auto& property : header->properties()) {
        auto model = makeItemModel(paramsFor(property), factory);
        // A property the factory has no model for gets no row, and its collection's items are
        // skipped along with it.
        if (!model)
            continue;
        block.push_back(model);
        // A collection property is followed by rows for the properties of its items. Their
        // description comes from the first group listed under the data's identifier; further
        // groups under it aren't used.
        auto collection = property->collection();
        if (!collection || !model->context || !collectionGroups)
            continue;
        auto data = model->context->dataCollection(collection->identifier());
        auto entry = collectionGroups->find(data->identifier);
        if (entry == collectionGroups->end() || entry->second.empty())
            continue;
        for (const auto& itemProperty : entry->second.front()->properties()) {
            // The item's params are the usual ones plus the data collection, which ties the row to
            // that data.
            auto params = paramsFor(itemProperty);
            params.dataCollection = data;
            if (auto itemModel = makeItemModel(params, factory))
                block.push_back(itemModel);
        }
    }
    return block;
}

// The gap between two items comes from the upper one's bottom padding alone. For header, A, B,
// header, C the top paddings are 0, 10, 0, 0, 10 and the bottom ones 0, 10, 10, 0, 10. It depends
// on which rows are shown, so it must run after each filtering.
void InspectorModel::updatePaddings()
{
    if (!inspectorItems)
        return;
    double pendingTop = 10;
    for (const auto& model : *inspectorItems) {
        if (asGroup(model)) {
            model->topPadding = 0;
            model->bottomPadding = 0;
            pendingTop = 10;
        } else {
            model->topPadding = pendingTop;
            model->bottomPadding = 10;
            pendingTop = 0;
        }
    }
}

// Filters the full list anew, so hidden rows return at their old place. Before the first rebuild
// it sets inspectorItems to an empty list, no longer an unset one.
void InspectorModel::updateVisibility(bool animated)
{
    RowModels shown;
    if (allInspectorItems) {
        for (const auto& model : *allInspectorItems) {
            // The call is more than a question: an item row stores the prefixes it is given and
            // later uses them to tell whether it is enabled. Hidden rows must therefore be asked
            // as well.
            if (model->isVisible(currentScreenPrefixes))
                shown.push_back(model);
        }
    }
    inspectorItems = std::move(shown);
    applySnapshot(animated);
}

void InspectorModel::applySnapshot(bool animated)
{
    // The paddings are set first, because the view receives these same row objects.
    updatePaddings();
    if (!inspectorItems)
        return;
    if (apply)
        apply(*inspectorItems, animated);
    helpItemsDidChange.send();
}

void InspectorModel::responsiveScreenChanged(const std::optional<std::string>& screenId, const std::shared_ptr<TNTailwind::ZelvoTheme>& theme)
{
    // A missing or unknown screen leaves the prefixes and the shown rows unchanged.
    if (!screenId || !theme)
        return;
    auto screen = theme->screen(*screenId);
    if (!screen)
        return;
    currentScreenPrefixes = theme->responsivePrefixes(*screen);
    if (allInspectorItems) {
        for (const auto& model : *allInspectorItems) {
            // Headers get the prefixes here; item rows take them from isVisible when the list is
            // filtered.
            if (auto group = asGroup(model)) {
                group->screenPrefixes = currentScreenPrefixes;
                group->titleColorChanged.send();
            }
        }
    }
    if (!rebuilding_)
        updateVisibility(true);
}

void InspectorModel::visibilityInputsChanged()
{
    if (!disableVisibilityProperties)
        updateVisibility(true);
}

// A height change doesn't alter which rows are shown, so the list isn't filtered again, and the
// snapshot goes out without animation.
void InspectorModel::itemHeightChanged()
{
    if (invalidateLayout)
        invalidateLayout();
    applySnapshot(false);
}

void InspectorModel::groupExpanded(const std::shared_ptr<GroupContextModel>& expanded)
{
    // setGroupsExpanded opens groups one after another. Without this return, in single group mode
    // each opened group would close the one before it.
    if (batchDepth_ > 0)
        return;
    // Closing the other groups changes watched values. An update from a watcher would replace
    // inspectorItems while the loop below walks it, so the watchers are held back and one update
    // follows the loop.
    disableVisibilityProperties = true;
    if (singleGroupMode() && inspectorItems) {
        for (const auto& model : *inspectorItems) {
            auto group = asGroup(model);
            if (group && group != expanded && group->expanded())
                group->setExpanded(false);
        }
    }
    disableVisibilityProperties = false;
    updateVisibility(true);
}

// Needs inspectorItems to be set, which both callers check. With onlyExpanded, groups already
// closed aren't touched.
void InspectorModel::setGroupsExpanded(bool expanded, bool onlyExpanded)
{
    // The depth stops groupExpanded and the flag stops the value watchers. Either could otherwise
    // call updateVisibility and replace the list that the loop is walking.
    ++batchDepth_;
    disableVisibilityProperties = true;
    for (const auto& model : *inspectorItems) {
        auto group = asGroup(model);
        if (group && (!onlyExpanded || group->expanded()))
            group->setExpanded(expanded);
    }
    disableVisibilityProperties = false;
    --batchDepth_;
    updateVisibility(true);
}

void InspectorModel::collapseAllSections()
{
    if (inspectorItems)
        setGroupsExpanded(false, true);
}

void InspectorModel::expandAllSections()
{
    if (inspectorItems)
        setGroupsExpanded(true, false);
}

// Turning the mode off leaves the open groups as they are. Turning it on closes them all and opens
// the first shown one.
void InspectorModel::toggleSingleGroupMode()
{
    if (!inspectorItems)
        return;
    const bool on = !singleGroupMode();
    store()->set(singleGroupModeKey, on);
    if (!on)
        return;
    // This replaces inspectorItems, so the loop below must start afterwards, on the new list.
    collapseAllSections();
    for (const auto& model : *inspectorItems) {
        if (auto group = asGroup(model)) {
            group->setExpanded(true);
            // Opening the group leads to groupExpanded, which replaces the list being walked; the
            // loop must end here and not step on.
            break;
        }
    }
}

void InspectorModel::setHighlightMode(int mode)
{
    // The mode is stored before the headers are told, so a listener that reads it on the signal
    // gets the new one.
    store()->set(modifiedHighlightModeKey, mode);
    if (!inspectorItems)
        return;
    for (const auto& model : *inspectorItems) {
        if (auto group = asGroup(model))
            group->titleColorChanged.send();
    }
}

// The menu holds its group weakly. If a rebuild has dropped the group in the meantime, nothing
// happens.
void InspectorModel::resetGroupToDefaults(const std::weak_ptr<BaseContextModel>& represented)
{
    if (auto group = asGroup(represented.lock()))
        group->resetGroupToDefaults();
}

void InspectorModel::addDevGroup(const std::string& name) { hook(InspectorHook::DevAddGroup { name }); }

// Only group headers have a menu; an item row or an index past the end gives nullopt.
std::optional<std::vector<InspectorMenuItem>> InspectorModel::contextMenu(std::size_t index) const
{
    if (!inspectorItems || index >= inspectorItems->size())
        return std::nullopt;
    auto group = asGroup((*inspectorItems)[index]);
    if (!group)
        return std::nullopt;
    using Action = InspectorMenuItem::Action;
    std::vector<InspectorMenuItem> menu;
    if (group->context && group->defaultContext) {
        // Empty prefixes are passed on as nullopt, so the visibility check gets no prefix list at
        // all.
        std::optional<std::vector<std::string>> prefixes;
        if (!group->screenPrefixes.empty())
            prefixes = group->screenPrefixes;
        // The first property that is both visible and modified settles it. A modified but hidden
        // property doesn't bring the reset entry on its own.
        for (const auto& property : group->properties()) {
            if (property->isVisible(*group->context, prefixes) && isPropertyModified(*group->context, *group->defaultContext, *property)) {
                InspectorMenuItem reset { "Reset Group to Defaults", Action::resetGroupToDefaults };
                reset.representedObject = group;
                menu.push_back(std::move(reset));
                break;
            }
        }
    }
    const int mode = highlightMode();
    InspectorMenuItem highlight { "Highlight Changes" };
    // The tags follow the order of the titles: a stored mode of 1 checks "Standard", and a stored
    // 7 checks none of them.
    int tag = 0;
    for (const char* title : { "None", "Standard", "Subtle" }) {
        InspectorMenuItem item { title, Action::setHighlightMode, tag };
        item.checked = tag == mode;
        highlight.submenu.push_back(std::move(item));
        ++tag;
    }
    menu.push_back(std::move(highlight));
    InspectorMenuItem separator;
    separator.separator = true;
    menu.push_back(separator);
    const bool single = singleGroupMode();
    // Opening all groups contradicts single group mode, so both entries and their separator appear
    // only when it is off.
    if (!single) {
        menu.push_back({ "Expand all", Action::expandAllSections });
        menu.push_back({ "Collapse all", Action::collapseAllSections });
        menu.push_back(separator);
    }
    InspectorMenuItem singleItem { "Single Group Mode", Action::toggleSingleGroupMode };
    singleItem.checked = single;
    menu.push_back(std::move(singleItem));
    return menu;
}

void InspectorModel::perform(const InspectorMenuItem& item)
{
    using Action = InspectorMenuItem::Action;
    switch (item.action) {
    case Action::none:
        break;
    case Action::resetGroupToDefaults:
        resetGroupToDefaults(item.representedObject);
        break;
    case Action::setHighlightMode:
        setHighlightMode(item.tag);
        break;
    case Action::expandAllSections:
        expandAllSections();
        break;
    case Action::collapseAllSections:
        collapseAllSections();
        break;
    case Action::toggleSingleGroupMode:
        toggleSingleGroupMode();
        break;
    }
}

// Gives one entry per property name, so a row with two names appears twice under one title. Hidden
// rows are listed too and marked as not shown.
std::vector<InspectorHelpTargetEntry> InspectorModel::helpTargetEntries() const
{
    std::vector<InspectorHelpTargetEntry> entries;
    if (!allInspectorItems)
        return entries;
    // The raw pointers serve only for comparison; inspectorItems keeps the rows alive meanwhile.
    std::set<const BaseContextModel*> shown;
    if (inspectorItems) {
        for (const auto& model : *inspectorItems)
            shown.insert(model.get());
    }
    std::optional<std::string> groupTitle;
    for (const auto& model : *allInspectorItems) {
        if (auto group = asGroup(model)) {
            groupTitle = group->title();
            continue;
        }
        auto item = std::dynamic_pointer_cast<ItemContextModel>(model);
        if (!item)
            continue;
        const std::string title = item->property->title().value_or("");
        for (const auto& name : propertyNames(*item->property))
            entries.push_back({ name, title, groupTitle, shown.count(model.get()) > 0, item->enabled() });
    }
    return entries;
}

// Returns a position in inspectorItems, opening the target's group first if that is what hides it.
std::optional<std::size_t> InspectorModel::locateHelpTarget(const std::string& propertyNameOrTitle)
{
    if (!allInspectorItems)
        return std::nullopt;
    // Walks the full list in order and returns the first match with the last header seen before
    // it. The header is null if none came before.
    auto search = [&](auto matches) -> std::pair<std::shared_ptr<ItemContextModel>, std::shared_ptr<GroupContextModel>> {
        std::shared_ptr<GroupContextModel> header;
        for (const auto& model : *allInspectorItems) {
            if (auto group = asGroup(model)) {
                header = group;
                continue;
            }
            auto item = std::dynamic_pointer_cast<ItemContextModel>(model);
            if (item && matches(*item))
                return { item, header };
        }
        return {};
    };
    auto [target, header] = search([&](const ItemContextModel& item) {
        auto names = propertyNames(*item.property);
        return std::find(names.begin(), names.end(), propertyNameOrTitle) != names.end();
    });
    // Titles are tried only after no row matched by property name, so an earlier row's title can't
    // win over a later row's name. Names must match exactly, titles regardless of case.
    if (!target) {
        const std::string wanted = lowercased(propertyNameOrTitle);
        std::tie(target, header) = search([&](const ItemContextModel& item) {
            // A row without property names can't be found by its title either.
            return !propertyNames(*item.property).empty() && lowercased(item.property->title().value_or("")) == wanted;
        });
    }
    if (!target)
        return std::nullopt;
    // The group is opened only if its stored value is false, since a missing value doesn't hide
    // the row. The position is looked up afterwards because opening the group changes the shown
    // rows.
    if (target->groupPropertyName && target->groupContext && header && !header->expanded()) {
        auto state = target->groupContext->value<std::optional<TNZelvoIL::ContextValue>>(*target->groupPropertyName);
        if (state && !state->boolValue())
            header->setExpanded(true);
    }
    if (!inspectorItems)
        return std::nullopt;
    // A target that its own visibility rule still hides isn't in this list, so the result is
    // nullopt even though the row was found.
    for (std::size_t i = 0; i < inspectorItems->size(); ++i) {
        if ((*inspectorItems)[i] == target)
            return i;
    }
    return std::nullopt;
}

}
