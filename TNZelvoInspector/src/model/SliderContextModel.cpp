/*
 * Drives a slider that either edits a plain number or picks one of a list of named stops. With
 * stops, the slider position is an index: titles supply the range, ticks and text, while values
 * supply the strings that are stored, so the two lists have to line up by position. Without them,
 * range, rounding and ticks come from the property and the float is stored as it is. setUp has to
 * run before value or setValue, which go through responsiveHandler.
 */
#include "TNZelvoInspector/SliderContextModel.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>
#include <TNZelvoExtensions/IntegerConversion.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

namespace TNZelvoInspector {

namespace {

/// Stops up to this many are each a tick mark.
constexpr std::size_t maximumStopTicks = 20;

}

void SliderContextModel::setUp()
{
    KindContextModel::setUp();
    auto kind = property->slider();
    assert(kind && "a slider row is made for a slider property only");
    setUpHandlers(kind->propertyName());
}

std::optional<std::vector<std::string>> SliderContextModel::titles() const { return property->slider()->contentTitles(); }
std::optional<std::vector<std::string>> SliderContextModel::values() const { return property->slider()->contentValues(); }

// With titles the property's own minimum is ignored, because positions are indexes that start at
// 0.
float SliderContextModel::min() const { return titles() ? 0.0f : property->slider()->min(); }

float SliderContextModel::max() const
{
    // The last index, not the count: three titles give a range of 0 to 2.
    if (auto stops = titles())
        return float(stops->size()) - 1;
    return property->slider()->max();
}

bool SliderContextModel::round() const { return titles() ? true : property->slider()->round(); }
bool SliderContextModel::snap() const { return titles() ? true : property->slider()->snap(); }

float SliderContextModel::ticks() const
{
    // One tick per stop up to the limit. 20 titles give 20 ticks, while 21 fall through to the
    // property's own tick count.
    if (auto stops = titles(); stops && stops->size() <= maximumStopTicks)
        return float(stops->size());
    return property->slider()->ticks();
}

std::string SliderContextModel::units() const { return property->slider()->units(); }

float SliderContextModel::value() const
{
    if (auto stops = values()) {
        const std::string stored = responsiveHandler->stringValue(responsiveHandler->prefix);
        auto found = std::find(stops->begin(), stops->end(), stored);
        // A stored string that matches no stop, such as one since removed from the list, shows as
        // the first position. With stops "a", "b", "c" and "c" stored, the result is 2.
        return found == stops->end() ? 0.0f : float(found - stops->begin());
    }
    return responsiveHandler->floatValue(responsiveHandler->prefix);
}

void SliderContextModel::setValue(float newValue, TNZelvoExtensions::EditPhase phase)
{
    if (auto stops = values()) {
        // NaN and infinity have no index, so they are dropped before the conversion to an integer.
        if (!std::isfinite(newValue))
            return;
        const std::int64_t index = TNZelvoExtensions::truncatedInt64(newValue);
        // Positions outside the list are ignored rather than clamped, so the stored string stays
        // as it was.
        if (index < 0 || index >= std::int64_t(stops->size()))
            return;
        responsiveHandler->setString(responsiveHandler->prefix, (*stops)[std::size_t(index)], phase);
        return;
    }
    responsiveHandler->setFloat(responsiveHandler->prefix, newValue, phase);
}

std::string SliderContextModel::displayValue() const { return displayText(value()); }

// Takes the number as a parameter so that text can be made for a position that is not stored yet;
// displayValue passes the stored one.
std::string SliderContextModel::displayText(float current) const
{
    if (!std::isfinite(current))
        return "";
    if (auto stops = titles()) {
        // Rounds to the nearest stop first, so 1.6 shows the third title.
        const std::int64_t index = TNZelvoExtensions::truncatedInt64(std::round(double(current)));
        if (index >= 0 && index < std::int64_t(stops->size()))
            return (*stops)[std::size_t(index)];
    }
    // An index outside the titles also lands here. round() is true whenever titles exist, so
    // position 5 with three titles shows "5".
    if (round()) {
        const std::int64_t whole = TNZelvoExtensions::truncatedInt64(std::round(double(current)));
        return std::to_string(whole);
    }
    // Ample for any finite float: the largest has 39 digits before the point, and sign, point, two
    // decimals and terminator bring it to 44.
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", double(current));
    return text;
}

// Gives 0 for a tick count that is zero, negative or not finite. Otherwise the cap wins when it is
// smaller: 12 ticks with a cap of 10 give 10, and a negative cap counts as 0.
std::int64_t sliderTickMarkCount(float ticks, std::int64_t cap)
{
    if (!std::isfinite(ticks) || ticks <= 0)
        return 0;
    return std::min(TNZelvoExtensions::truncatedInt64(ticks), std::max<std::int64_t>(cap, 0));
}

}
