#pragma once

namespace Platform {

/// The urgency class of queued work, with the platform's raw values. Kept as data: this machine runs all
/// classes alike.
enum class QualityOfService : int {
    userInteractive = 0x21,
    userInitiated = 0x19,
    utility = 0x11,
    background = 0x09,
    defaultClass = -1,
};

}
