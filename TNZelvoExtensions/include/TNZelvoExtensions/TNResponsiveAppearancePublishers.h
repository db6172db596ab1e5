#pragma once

#include "Platform/Publisher.h"

#include <optional>
#include <string>

namespace TNZelvoExtensions {

/// What the host tells the property inspector about the page being edited: the identifier of the responsive
/// screen (or none) and whether the page shows in dark mode. Neither publisher fails.
struct TNResponsiveAppearancePublishers {
    Platform::AnyPublisher<std::optional<std::string>> screenId;
    Platform::AnyPublisher<bool> darkMode;
};

}
