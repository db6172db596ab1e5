/*
 * Edits a theme shadow and keeps the row's height in step with it, since a named shadow and a
 * custom one need different heights. Both reading and writing the value go through setViewHeight,
 * which signals viewHeightSubject when the height really changes.
 */
#include "TNZelvoInspector/ThemeShadowContextModel.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>

#include <cassert>

namespace TNZelvoInspector {

void ThemeShadowContextModel::setUp()
{
    KindContextModel::setUp();
    auto kind = property->themeShadow();
    assert(kind && "a theme shadow row is made for a theme shadow property only");
    setUpHandlers(kind->propertyName());
    // Called for its side effect: it sets the first height from the stored shadow. It needs the
    // handler, so it follows setUpHandlers.
    currentShadowValue();
}

TNZelvoExtensions::TNThemeShadowValue ThemeShadowContextModel::currentShadowValue()
{
    auto value = responsiveHandler->shadowValue(responsiveHandler->prefix);
    setViewHeight(value);
    return value;
}

void ThemeShadowContextModel::setCurrentShadowValue(const TNZelvoExtensions::TNThemeShadowValue& value, TNZelvoExtensions::EditPhase phase)
{
    // An equal value is dropped whatever its phase, so neither a write nor a height signal
    // follows.
    if (value == responsiveHandler->shadowValue(responsiveHandler->prefix))
        return;
    responsiveHandler->setShadow(responsiveHandler->prefix, value, phase);
    setViewHeight(value);
}

void ThemeShadowContextModel::setViewHeight(const TNZelvoExtensions::TNThemeShadowValue& value)
{
    const double height = value.themeShadowName ? namedHeight : customHeight;
    if (height == viewHeight_)
        return;
    // Stored before the signal so that listeners read the new height.
    viewHeight_ = height;
    viewHeightSubject.send();
}

}
