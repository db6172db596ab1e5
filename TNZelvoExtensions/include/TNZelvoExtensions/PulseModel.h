#pragma once

#include "TNZelvoExtensions/Geometry.h"

#include "Platform/Published.h"

#include <string>
#include <vector>

namespace TNZelvoExtensions {

/// One ripple: a fresh UUID string identifies it in the list of its view; the point is in the view's own
/// coordinates.
struct PulseLocation {
    std::string id;
    Point point;
    friend bool operator==(const PulseLocation&, const PulseLocation&) = default;
};

/// Ripples a view shows at points its owner chooses. The view reports each ripple whose animation has
/// finished, and the model drops it, so a long-lived row keeps only the ripples still playing.
/// Main thread only, like the view that observes it.
class PulseModel : public Platform::ObservableObject {
public:
    /// Newest first; empty when created.
    Platform::Published<std::vector<PulseLocation>> pulses { *this, {} };

    /// Puts a ripple at `point` in front of the list and returns its identifier.
    std::string pulse(Point point);
    /// Drops the ripple with this identifier; an identifier not in the list changes nothing.
    void finished(const std::string& id);
};

}
