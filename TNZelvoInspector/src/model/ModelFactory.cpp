/*
 * Turns a property description into a row model that is ready for use. itemIdentifier maps the
 * property's kind to a string key, makeContextModel runs the creator registered under that key,
 * and makeItemModel adds the group name, the hover callback and, for models that take them, the
 * image or link callbacks. Those callbacks wrap the hooks from the params: they pack their
 * arguments into an InspectorHook request and unpack the answer where one is expected. A property
 * of no listed kind, or one without a creator, gives a null model, so callers must check the
 * result.
 */
#include "TNZelvoInspector/ModelFactory.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoExtensions/ResourceAcceptRule.h>
#include <TNZelvoExtensions/TNResource.h>

namespace TNZelvoInspector {

ModelRegistry& ModelRegistry::shared()
{
    // Built on the first call and then shared; the language guards this construction against two
    // first calls at once.
    static ModelRegistry registry;
    return registry;
}

void ModelRegistry::registerCreator(std::string identifier, ModelCreator creator)
{
    // A second registration under the same identifier replaces the first, so the last caller wins.
    creators_.insert_or_assign(std::move(identifier), std::move(creator));
}

void ModelRegistry::removeCreator(std::string_view identifier)
{
    // The lookup goes by string_view and the erase by iterator, so no std::string key has to be
    // built. An unknown identifier is ignored.
    if (auto found = creators_.find(identifier); found != creators_.end())
        creators_.erase(found);
}

const ModelCreator* ModelRegistry::creator(std::string_view identifier) const
{
    // The pointer leads into the map itself: it must not be kept past a removeCreator for the same
    // identifier, and a new registration changes what it points to.
    auto found = creators_.find(identifier);
    return found == creators_.end() ? nullptr : &found->second;
}

std::optional<std::string> itemIdentifier(const TNElement::TNElementPropertyProtocol& property)
{
    using Style = TNElement::TNElementPropertyButtonStyle;
    // The checks run in a fixed order and the first kind present decides, so moving one matters
    // for a property that reports more than one kind. Buttons are split further by style, with
    // radio and button sharing a key.
    if (auto buttons = property.buttons()) {
        switch (buttons->style()) {
        case Style::checkbox:
            return "CheckboxesVC";
        case Style::switch_:
            return "SwitchesVC";
        case Style::radio:
        case Style::button:
            return "ButtonsVC";
        }
    }
    if (property.colors())
        return "ColorsVC";
    if (property.collection())
        return "CollectionVC";
    if (property.detail())
        return "DetailVC";
    if (property.divider())
        return "DividerVC";
    if (property.heading())
        return "HeadingVC";
    if (property.information())
        return "InformationVC";
    if (property.resource())
        return "ImageVC";
    if (property.inputs())
        return "InputsVC";
    if (property.link())
        return "LinkVC";
    if (property.multi())
        return "MultiVC";
    if (property.numbers())
        return "NumbersVC";
    if (property.segmented())
        return "SegmentedVC";
    if (property.select())
        return "SelectVC";
    if (property.slider())
        return "SliderVC";
    if (property.themeColor())
        return "ThemeColorVC";
    if (property.themeFont())
        return "ThemeFontVC";
    if (property.themeTextStyle())
        return "ThemeTextStyleVC";
    if (property.themeTypography())
        return "ThemeTypographyVC";
    // The only kind besides buttons with two keys: the mode "single" selects the one-value row,
    // and other modes the full one.
    if (auto spacing = property.themeSpacing())
        return spacing->mode() == "single" ? "ThemeSpacingSingleVC" : "ThemeSpacingVC";
    if (property.themeShadow())
        return "ThemeShadowVC";
    if (property.themeBorderWidth())
        return "ThemeBorderWidthVC";
    if (property.themeBorderRadius())
        return "ThemeBorderRadiusVC";
    return std::nullopt;
}

std::shared_ptr<ItemContextModel> makeContextModel(const VCModelParams& params, const ModelRegistry& registry)
{
    if (!params.property)
        return nullptr;
    auto identifier = itemIdentifier(*params.property);
    if (!identifier)
        return nullptr;
    const ModelCreator* creator = registry.creator(*identifier);
    // A creator can be registered yet empty, so the stored callable is tested as well as the
    // pointer before it is called.
    return creator && *creator ? (*creator)(params) : nullptr;
}

std::optional<std::string> acceptString(const TNElement::TNElementPropertyProtocol& property)
{
    auto resource = property.resource();
    if (!resource)
        return std::nullopt;
    // No value means no restriction, which covers both a property without a resource and a rule
    // that accepts everything.
    auto rule = resource->acceptRule();
    if (rule.acceptsAll())
        return std::nullopt;
    return rule.acceptString();
}

namespace {

Platform::Task<std::optional<Platform::Image>> asyncImage(AsyncHook asyncHook, std::string id)
{
    // The request goes out through sendOnMain, and its untyped answer is unpacked by imageAnswer,
    // just as in the synchronous imageForId.
    Platform::Task<std::any> answer = sendOnMain(std::move(asyncHook), InspectorHook::Image { std::move(id) });
    co_return imageAnswer(co_await std::move(answer));
}

}

ImageModelCallbacks makeImageCallbacks(const VCModelParams& params, std::optional<std::string> accepts)
{
    namespace Hook = InspectorHook;
    // The closures keep their own copies of the hook and the accept string, since they can outlive
    // the params they were made from. Both are copied into each request, not moved, so a callback
    // can be used again.
    const auto hook = params.hook;
    ImageModelCallbacks callbacks;
    callbacks.acceptImageData = [hook, accepts](std::shared_ptr<Platform::FileWrapper> wrapper, std::string name, ResourceCompletion completion) {
        hook(Hook::AddImage { std::move(wrapper), std::move(name), accepts, std::move(completion) });
    };
    callbacks.acceptFilePromise = [hook, accepts](FilePromiseHandle promise, ResourceCompletion completion) {
        hook(Hook::AddFilePromise { std::move(promise), accepts, std::move(completion) });
    };
    callbacks.acceptURL = [hook, accepts](Platform::URL url, ResourceCompletion completion) {
        hook(Hook::AddResourceURL { std::move(url), accepts, std::move(completion) });
    };
    callbacks.ensureResourceExistsInProject = [hook, accepts](std::string id, ResourceCompletion completion) {
        hook(Hook::EnsureResourceExistsInProject { std::move(id), accepts, std::move(completion) });
    };
    callbacks.imageForId = [hook](const std::string& id) { return imageAnswer(hook(Hook::Image { id })); };
    callbacks.resourceForId = [hook](const std::string& id) { return resourceAnswer(hook(Hook::ResourceForId { id })); };
    callbacks.revealResource = [hook](const std::string& id) { hook(Hook::RevealResource { id }); };
    // The coroutine takes its arguments by value: a lazy task must not refer to the closure that made it.
    callbacks.asyncImageForId = [asyncHook = params.asyncHook](std::string id) { return asyncImage(asyncHook, std::move(id)); };
    return callbacks;
}

LinkModelCallbacks makeLinkCallbacks(const VCModelParams& params)
{
    namespace Hook = InspectorHook;
    const auto hook = params.hook;
    LinkModelCallbacks callbacks;
    callbacks.showLinkPanel = [hook](std::optional<TNZelvoExtensions::TNLinkInfo> link,
                                  std::function<void(const std::optional<TNZelvoExtensions::TNLinkInfo>&)> completion) {
        // The chosen link comes back through the completion, not as the hook's answer, so the
        // panel can stay open after this call returns.
        hook(Hook::ShowLinkPanel { std::move(link), std::move(completion) });
    };
    callbacks.linkDescription = [hook](const std::optional<TNZelvoExtensions::TNLinkInfo>& link) {
        return stringAnswer(hook(Hook::LinkDescription { link }));
    };
    return callbacks;
}

std::shared_ptr<ItemContextModel> makeItemModel(const VCModelParams& params, const ModelRegistry& registry)
{
    // A model exists only if params.property is set, so this early return also covers the
    // dereference of the property for the accept string below.
    auto model = makeContextModel(params, registry);
    if (!model)
        return nullptr;
    model->groupPropertyName = params.group;
    model->updateHoverState = [hook = params.hook](const std::string& name, bool hovering) {
        hook(InspectorHook::ResponsiveHoverPropertyName { name, hovering });
    };
    // Creators return the base type, so the cast finds out at run time whether a model takes these
    // callbacks; one that doesn't is left as it is.
    if (auto image = std::dynamic_pointer_cast<TakesImageCallbacks>(model))
        image->setImageCallbacks(makeImageCallbacks(params, acceptString(*params.property)));
    if (auto link = std::dynamic_pointer_cast<TakesLinkCallbacks>(model))
        link->setLinkCallbacks(makeLinkCallbacks(params));
    return model;
}

}
