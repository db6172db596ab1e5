/*
 * Rows for a theme's spacing, one for four sides and one for a single value. The first reads and
 * writes the whole value through responsiveHandler and skips needless writes, using changeOpen_ to
 * know whether a drag is still open. The second lists the theme's steps and turns a stored value
 * into the matching menu string.
 */
#include "TNZelvoInspector/ThemeSpacingContextModel.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"
#include "TNZelvoInspector/SpacingModel.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>

#include <cassert>

namespace TNZelvoInspector {

using TNZelvoExtensions::EditPhase;

void ThemeSpacingContextModel::setUp()
{
    KindContextModel::setUp();
    auto kind = property->themeSpacing();
    assert(kind && "a theme spacing row is made for a theme spacing property only");
    setUpHandlers(kind->propertyName());
}

// Negative steps make sense for moving an element, so they depend on the mode here; the single row
// asks the property's allowNegative instead.
bool ThemeSpacingContextModel::allowNegatedValues() const { return property->themeSpacing()->mode() == "translate"; }

TNZelvoExtensions::TNThemeSpacingValue ThemeSpacingContextModel::currentSpacingValue() const
{
    return responsiveHandler->spacingValue(responsiveHandler->prefix);
}

void ThemeSpacingContextModel::setCurrentSpacingValue(const TNZelvoExtensions::TNThemeSpacingValue& value, EditPhase phase)
{
    if (!context)
        return;
    // Compared with the entry at the prefix being edited: the key holds a responsive value, never a bare one.
    if (currentSpacingValue() == value) {
        // An equal value is written only when it commits an open drag. After changing writes up to
        // 12, a commit of 12 passes and clears changeOpen_; the same commit once more is dropped.
        if (phase == EditPhase::changing || !changeOpen_)
            return;
    }
    changeOpen_ = phase == EditPhase::changing;
    responsiveHandler->setSpacing(responsiveHandler->prefix, value, phase);
}

bool ThemeSpacingSingleContextModel::allowNegatedValues() const { return property->themeSpacing()->allowNegative(); }

std::vector<SelectOption> ThemeSpacingSingleContextModel::items() const
{
    // A null theme gives an empty list, which spacingSteps takes care of.
    return spacingOptions(spacingSteps(theme.get(), allowNegatedValues()));
}

// Follows the same form as the option values: a missing id reads as "md", and a set flag puts a
// minus in front, so id "lg" negated gives "-lg".
std::string ThemeSpacingSingleContextModel::selectionValue(const TNZelvoExtensions::TNThemeSpacingValue& value)
{
    const std::string id = value.singleId.value_or("md");
    return value.singleSpacingNegated.value_or(false) ? "-" + id : id;
}

}
