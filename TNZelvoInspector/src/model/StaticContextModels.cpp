/*
 * Small models for rows with little or no state of their own: headings, information text and a
 * detail switch. The first two read their text from the property's title, and the information row
 * also works out its height for a given width. The switch reads from the context but writes to
 * each selected node, then asks the host to redraw those nodes.
 */
#include "TNZelvoInspector/StaticContextModels.h"

#include "TNZelvoInspector/InspectorHookAppKit.h"

#include <Platform/MainExecutor.h>
#include <Platform/TaskHandle.h>
#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoExtensions/TNInspectorProtocols.h>
#include <TNZelvoIL/Context.h>

#include <algorithm>

namespace TNZelvoInspector {

std::string HeadingContextModel::title() const { return property->title().value_or(""); }

std::string InformationContextModel::value() const { return property->title().value_or(""); }

double InformationContextModel::height(double forWidth) const
{
    // Without a measurer the height is 0. Otherwise the reserved width is taken off first, and a
    // row narrower than that is measured at width 0 rather than at a negative one.
    if (!textMeasurer)
        return 0;
    return textMeasurer(value(), std::max(0.0, forWidth - reservedWidth));
}

bool DetailContextModel::value() const
{
    auto kind = property->detail();
    if (!context || !kind)
        return false;
    auto stored = context->value<std::optional<TNZelvoIL::ContextValue>>(kind->propertyName());
    // A key that was never stored counts as on, unlike a missing context or kind, which reads as
    // off.
    return stored ? stored->boolValue() : true;
}

void DetailContextModel::setValue(bool newValue)
{
    auto kind = property->detail();
    if (!kind)
        return;
    for (const auto& node : nodes) {
        if (node)
            node->setValue(TNZelvoIL::ContextValue::bool_(newValue), kind->propertyName());
    }
    if (!asyncHook)
        return;
    // Sent after the writes so that the redraw picks up the new value. It runs on the main
    // executor when one is installed, else wherever spawn puts it by default.
    auto request = sendOnMainIgnoringErrors(asyncHook, InspectorHook::InvalidateNodes { nodes });
    if (auto main = Platform::installedMainExecutor())
        (void)Platform::spawn(std::move(request), *main);
    else
        (void)Platform::spawn(std::move(request));
}

}
