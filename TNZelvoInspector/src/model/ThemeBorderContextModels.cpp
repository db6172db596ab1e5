/*
 * Two rows that edit a theme's border width and border radius, sharing one rule on which writes go
 * through. Each setter compares the new value with the stored one and asks admitsWrite, which
 * refuses needless writes but lets a drag be closed. changeOpen_ remembers between calls whether
 * the last admitted write was a changing one.
 */
#include "TNZelvoInspector/ThemeBorderContextModels.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>

#include <cassert>

namespace TNZelvoInspector {

using TNZelvoExtensions::EditPhase;

// Dragging from 1 to 3 writes changing values and leaves changeOpen_ set. The release then commits
// 3, equal to what is stored, and is still admitted. A second commit of 3 is refused, because the
// first one cleared the flag.
bool ThemeBorderContextModel::admitsWrite(bool equalsStored, EditPhase phase)
{
    if (!context)
        return false;
    // An equal committed value still closes a drag whose changing steps were written: one undo step.
    if (equalsStored && (phase == EditPhase::changing || !changeOpen_))
        return false;
    // Updated for admitted writes only, so a refused repeat during a drag does not close it.
    changeOpen_ = phase == EditPhase::changing;
    return true;
}

void ThemeBorderWidthContextModel::setUp()
{
    ThemeBorderContextModel::setUp();
    auto kind = property->themeBorderWidth();
    assert(kind && "a border width row is made for a theme border width property only");
    setUpHandlers(kind->propertyName());
}

TNZelvoExtensions::TNThemeBorderWidthValue ThemeBorderWidthContextModel::themeBorderWidthValue() const
{
    return responsiveHandler->borderWidthValue(responsiveHandler->prefix);
}

void ThemeBorderWidthContextModel::setThemeBorderWidthValue(const TNZelvoExtensions::TNThemeBorderWidthValue& value, EditPhase phase)
{
    // The test of context comes first so that nothing is read without one; admitsWrite then turns
    // the write down whatever the comparison gave.
    if (admitsWrite(context && themeBorderWidthValue() == value, phase))
        responsiveHandler->setBorderWidth(responsiveHandler->prefix, value, phase);
}

void ThemeBorderRadiusContextModel::setUp()
{
    ThemeBorderContextModel::setUp();
    auto kind = property->themeBorderRadius();
    assert(kind && "a border radius row is made for a theme border radius property only");
    setUpHandlers(kind->propertyName());
}

TNZelvoExtensions::TNThemeBorderRadiusValue ThemeBorderRadiusContextModel::themeBorderRadiusValue() const
{
    return responsiveHandler->borderRadiusValue(responsiveHandler->prefix);
}

void ThemeBorderRadiusContextModel::setThemeBorderRadiusValue(const TNZelvoExtensions::TNThemeBorderRadiusValue& value, EditPhase phase)
{
    // Same order as for the width: no read without a context, then the shared check.
    if (admitsWrite(context && themeBorderRadiusValue() == value, phase))
        responsiveHandler->setBorderRadius(responsiveHandler->prefix, value, phase);
}

}
