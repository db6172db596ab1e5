#pragma once

#include <string_view>

namespace TNZelvoExtensions {

/// The system's own pasteboard types, matched exactly, case included.
struct PasteboardType {
    static constexpr std::string_view tnPage = "com.dizadivevazezor.tavrin.page.identifier";
    static constexpr std::string_view tnProjectPage = "com.dizadivevazezor.tavrin.projectpage.identifier";
    static constexpr std::string_view tnSiteResource = "com.dizadivevazezor.tavrin.resource.identifier";
    static constexpr std::string_view tnPrefab = "com.dizadivevazezor.tavrin.prefab";
    static constexpr std::string_view tnSlateFragment = "com.dizadivevazezor.tavrin.slateFragment";
    /// The archived styled text of the older application.
    static constexpr std::string_view tnStyledText = "kTNStyledTextPasteBoardType";
};

}
