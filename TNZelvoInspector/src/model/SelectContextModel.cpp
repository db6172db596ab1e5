/*
 * Backs the rows that choose one string from a list of options, as a select or as a segmented
 * control. setUp has to run first, since it takes the key from the property's kind and hands it to
 * setUpHandlers, while value and setValue go straight to responsiveHandler. Both read and write at
 * the handler's current prefix, so the same row edits a different entry when the prefix changes.
 */
#include "TNZelvoInspector/SelectContextModel.h"

#include "TNZelvoInspector/ResponsivePropertyHandler.h"

#include <TNElement/PropertyKindProtocols.h>
#include <TNElement/PropertyProtocols.h>

#include <cassert>

namespace TNZelvoInspector {

void SelectContextModel::setUp()
{
    KindContextModel::setUp();
    auto kind = property->select();
    assert(kind && "a select row is made for a select property only");
    setUpHandlers(kind->propertyName());
}

std::string SelectContextModel::value() const { return responsiveHandler->stringValue(responsiveHandler->prefix); }

void SelectContextModel::setValue(std::string value, TNZelvoExtensions::EditPhase phase)
{
    responsiveHandler->setString(responsiveHandler->prefix, std::move(value), phase);
}

// The list is rebuilt from the property on each call, in the property's order. The title comes
// first and the stored string second, and it is the second that setValue expects.
std::vector<SelectOption> SelectContextModel::items() const
{
    std::vector<SelectOption> options;
    for (const auto& item : property->select()->items())
        options.push_back({ item->title(), item->value() });
    return options;
}

void SegmentedContextModel::setUp()
{
    KindContextModel::setUp();
    auto kind = property->segmented();
    assert(kind && "a segmented row is made for a segmented property only");
    setUpHandlers(kind->propertyName());
}

std::string SegmentedContextModel::value() const { return responsiveHandler->stringValue(responsiveHandler->prefix); }

void SegmentedContextModel::setValue(std::string value, TNZelvoExtensions::EditPhase phase)
{
    responsiveHandler->setString(responsiveHandler->prefix, std::move(value), phase);
}

std::vector<SegmentedOption> SegmentedContextModel::items() const
{
    std::vector<SegmentedOption> options;
    // The aggregate is filled by position: icon, title, then the stored value.
    for (const auto& item : property->segmented()->items())
        options.push_back({ item->icon(), item->title(), item->value() });
    return options;
}

}
