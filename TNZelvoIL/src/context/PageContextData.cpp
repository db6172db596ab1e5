/*
 * Turns theme, node, component and system records into dictionaries whose keys are the property
 * names scripts read, and builds a fixed page context for dropzone calculation. Each dictionary is
 * built anew per call, so it shows the fields as they stand then.
 */
#include "TNZelvoIL/PageContextData.h"

namespace TNZelvoIL {

using Platform::AnyValue;

// The names array keeps the order of the breakpoints, while screens maps each name to its width.
AnyValue::Dictionary PageContextData::Theme::jsDict() const
{
    AnyValue::Array names;
    names.reserve(breakpoints.names.size());
    for (const auto& name : breakpoints.names)
        names.emplace_back(name);
    AnyValue::Dictionary screens;
    for (const auto& [name, width] : breakpoints.screens)
        screens.emplace(name, width);
    return { { "breakpoints", AnyValue::Dictionary { { "names", std::move(names) }, { "screens", std::move(screens) } } } };
}

// Fills just project and the theme's breakpoints; the other fields keep their defaults. The names
// and the keys of screens list the same five breakpoints and have to be changed together.
PageContextData PageContextData::forDropzoneCalculation()
{
    PageContextData data;
    data.project = {
        { "logo", AnyValue::Dictionary { { "url", "" }, { "alt", "" } } },
        { "title", "" },
        { "mode", "edit" },
    };
    data.theme.breakpoints.names = { "sm", "md", "lg", "xl", "2xl" };
    data.theme.breakpoints.screens = { { "sm", 640 }, { "md", 768 }, { "lg", 1024 }, { "xl", 1280 }, { "2xl", 1536 } };
    return data;
}

AnyValue::Dictionary NodeContextData::Node::jsDict() const
{
    return {
        { "id", id },
        { "title", title },
        { "backendPath", backendPath },
        { "parent", AnyValue::Dictionary { { "id", parent.id }, { "container", parent.container } } },
    };
}

AnyValue::Dictionary NodeContextData::Component::jsDict() const
{
    return {
        { "id", id },
        { "group", group },
        { "title", title },
        { "version", version },
        { "build", build },
        { "assetPath", assetPath },
        { "siteAssetPath", siteAssetPath },
        { "sharedAssetPath", sharedAssetPath },
    };
}

AnyValue::Dictionary System::jsDict() const
{
    return { { "version", version }, { "build", build } };
}

}
