/*
 * Keeps a list of running pulses, newest first. pulse() adds one and returns the id that
 * finished() later needs to remove it.
 */
#include "TNZelvoExtensions/PulseModel.h"

#include "Platform/UUID.h"

#include <algorithm>

namespace TNZelvoExtensions {

std::string PulseModel::pulse(Point point)
{
    PulseLocation location { Platform::UUID::random().uuidString(), point };
    auto list = pulses.value();
    list.insert(list.begin(), location);
    pulses = std::move(list);
    return location.id;
}

void PulseModel::finished(const std::string& id)
{
    auto list = pulses.value();
    auto found = std::find_if(list.begin(), list.end(), [&](const PulseLocation& pulse) { return pulse.id == id; });
    // An unknown or already removed id leaves the list unassigned.
    if (found == list.end())
        return;
    list.erase(found);
    pulses = std::move(list);
}

}
