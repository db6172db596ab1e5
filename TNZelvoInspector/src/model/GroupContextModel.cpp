/*
 * Models one group of properties: whether it is expanded, which colour its title takes, and how it
 * is reset. The expansion state lives in the context under the group's own property name.
 * observeGroupChanges turns a change to any property of the group into titleColorChanged on the
 * main thread, and titleColor works out the answer afresh on each call by comparing the context
 * with the default context.
 */
#include "TNZelvoInspector/GroupContextModel.h"

#include "MainDelivery.h"
#include "TNZelvoInspector/ModificationTest.h"

#include <Platform/UserDefaults.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoIL/Context.h>

namespace TNZelvoInspector {

std::shared_ptr<GroupContextModel> GroupContextModel::make(const VCModelParams& params,
    std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> group, std::shared_ptr<TNZelvoIL::Context> defaultContext,
    std::shared_ptr<Platform::UserDefaults> settings)
{
    return makeModel<GroupContextModel>(params, std::move(group), std::move(defaultContext), std::move(settings));
}

// The group parameter has been moved from by the time properties_ is initialized, hence
// this->group there. That in turn needs group to be declared before properties_ in the class.
GroupContextModel::GroupContextModel(const VCModelParams& params, std::shared_ptr<const TNElement::TNElementPropertyGroupProtocol> group,
    std::shared_ptr<TNZelvoIL::Context> defaultContext, std::shared_ptr<Platform::UserDefaults> settings)
    : BaseContextModel(params)
    , group(std::move(group))
    , defaultContext(std::move(defaultContext))
    , settings(std::move(settings))
    , properties_(this->group->properties())
{
}

std::string GroupContextModel::title() const
{
    return group->title();
}

std::string GroupContextModel::icon() const
{
    return group->icon();
}

bool GroupContextModel::expanded() const
{
    if (!context)
        return false;
    // A group with no stored state counts as expanded; only a stored false collapses it.
    auto state = context->value<std::optional<TNZelvoIL::ContextValue>>(group->groupPropertyName());
    return !state || state->boolValue();
}

void GroupContextModel::setExpanded(bool expanded)
{
    if (!context)
        return;
    // Called before the write, so a listener that asks expanded() still gets the old state.
    // groupDidExpand comes after it and only when opening.
    if (expansionWillChange)
        expansionWillChange(expanded);
    // Written straight into the context, unlike property values, which go through the page.
    context->setValue<bool>(group->groupPropertyName(), expanded);
    if (expanded && groupDidExpand)
        groupDidExpand(std::static_pointer_cast<GroupContextModel>(shared_from_this()));
}

LabelColorRole GroupContextModel::titleColor() const
{
    if (!context || !defaultContext)
        return LabelColorRole::secondary;
    std::optional<std::vector<std::string>> prefixes;
    // An empty list is handed on as no prefixes at all, not as a list without entries.
    if (!screenPrefixes.empty())
        prefixes = screenPrefixes;
    for (const auto& property : properties_) {
        // Hidden properties do not colour the title. The first property that is both visible and
        // modified settles the result, since every path below returns.
        if (!property->isVisible(*context, prefixes) || !isPropertyModified(*context, *defaultContext, *property))
            continue;
        auto store = settings ? settings : Platform::UserDefaults::standard();
        auto mode = store->object(modifiedHighlightModeKey);
        // A value of another type reads as unset.
        if (!mode || !mode->is_number_integer())
            return LabelColorRole::accent;
        // Mode 0 gives the same colour as an unmodified group, so the highlight disappears; any
        // number other than 0 and 2 means accent.
        switch (mode->get<std::int64_t>()) {
        case 0:
            return LabelColorRole::secondary;
        case 2:
            return LabelColorRole::text;
        default:
            return LabelColorRole::accent;
        }
    }
    return LabelColorRole::secondary;
}

void GroupContextModel::devAddGroup(const std::string& name)
{
    if (devAddNewGroup)
        devAddNewGroup(name);
}

void GroupContextModel::observeGroupChanges()
{
    if (!context)
        return;
    // The new subscriptions are collected first and then replace the old set in one assignment, so
    // a repeated call does not double the signals.
    std::vector<Platform::AnyCancellable> newSubs;
    auto weak = weakSelf<GroupContextModel>();
    for (const auto& property : properties_) {
        for (const auto& name : propertyNames(*property)) {
            newSubs.push_back(context->valueChangedPublisher(name).sink([weak](const TNZelvoIL::Context::ValueChange&) {
                // The model may be gone by the time the main thread runs this, so the weak
                // reference is locked only there, and a waiting delivery does not prolong the
                // model's life.
                deliverOnMain([weak] {
                    if (auto self = weak.lock()) {
                        assertOnMainThread();
                        self->titleColorChanged.send();
                    }
                });
            }));
        }
    }
    propertyChangeSubs = std::move(newSubs);
}

void GroupContextModel::resetGroupToDefaults()
{
    if (!context || !defaultContext || !page)
        return;
    const std::string groupTitle = group->title();
    for (const auto& property : properties_) {
        for (const auto& name : propertyNames(*property)) {
            // Read as an optional, so a property without a default is passed to the page as empty
            // instead of as some substitute value. Each name is sent as its own committed edit,
            // under the group's title.
            page->updateProperty(defaultContext->value<std::optional<TNZelvoIL::ContextValue>>(name), name, groupTitle, nodes, std::nullopt,
                std::nullopt, TNZelvoExtensions::EditPhase::committed);
        }
    }
}

}
